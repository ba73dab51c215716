/*
 * Lays out the preview strip from a CompiledJob. Build walks the records, noting each one's left
 * edge and any current-row markers, and lays out only the printable ones. AddSegment splits one
 * repetition's copies into CopyRuns whose serial values take the same room, and AddRun measures
 * only one or two sample copies per run through the TextMeasurer. The cursor then advances by
 * repeat × rep_width. RowAt, MoveMarker and ForEachCopy read the finished vectors without
 * measuring again.
 */
#include "layout/preview_layout.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "layout/measure.h"
#include "model/coded_values.h"
#include "model/text_codes.h"
#include "text/bytes.h"

namespace qvprt::layout {
namespace {

// A fixed length is shown at the screen's usual 96 dpi whatever the surface's own.
constexpr int kFixedWidthDpi = 96;
constexpr int kPrinterDpi = 300;

constexpr std::array<int, 6> kFontDots{16, 24, 32, 40, 48, 64};

bool is_space(char c) {
    // Tab, line feed, vertical tab, form feed and carriage return count as space, as does the
    // space character.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && is_space(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

int digits(int v) {
    int n = 1;
    // The sign is ignored, and 0 counts as one digit. For example, −120 gives 3.
    for (v = std::abs(v); v >= 10; v /= 10) {
        ++n;
    }
    return n;
}

// Values with the same class take the same room: the same number of digits and sign, or the same
// letter.
int width_class(SerialKind kind, int v) {
    switch (kind) {
        case SerialKind::Natural:
            // For example, 9 has class 1, while 10 and −5 both have class 2.
            return digits(v) + (v < 0 ? 1 : 0);
        case SerialKind::Padded:
            // Values under three digits are padded by %03d, so they all share class 3.
            return std::max(3, digits(v) + (v < 0 ? 1 : 0));
        case SerialKind::Letter:
        case SerialKind::None:
            break;
    }
    // A letter's class is its own byte, so every letter gets a run of its own.
    return v & 0xFF;
}

}  // namespace

int preview_font_pixels(int font_size, int dpi) {
    if (font_size < 1 || font_size > static_cast<int>(kFontDots.size())) {
        return 0;
    }
    // For example, font_size 6 at 96 dpi gives 64 × 96 / 300 = 20, and font_size 1 gives 5 after
    // integer division.
    return kFontDots[static_cast<std::size_t>(font_size - 1)] * dpi / kPrinterDpi;
}

int preview_band_height(int dpi, double millimetres) {
    // For example, 12 mm at 96 dpi gives 45.35, which truncates to 45.
    return static_cast<int>(dpi * millimetres / 25.4);
}

std::string serial_value_text(SerialKind kind, int value) {
    switch (kind) {
        case SerialKind::Natural:
            return std::to_string(value);
        case SerialKind::Padded: {
            char buf[16];
            // For example, 7 gives "007" and −5 gives "-05".
            std::snprintf(buf, sizeof buf, "%03d", value);
            return buf;
        }
        case SerialKind::Letter:
            return std::string(1, static_cast<char>(value & 0xFF));
        case SerialKind::None:
            break;
    }
    return {};
}

std::string PreviewLayout::CopyText(const PreviewSegment& s, int value) {
    if (s.placeholder < 0) {
        return s.text;
    }
    std::string t = s.text;
    // Only the single code byte is replaced; the value text may be longer than that byte.
    t.replace(static_cast<std::size_t>(s.placeholder), 1, serial_value_text(s.kind, value));
    return t;
}

std::pair<std::string_view, std::string_view> PreviewLayout::SplitLines(std::string_view text) {
    const std::size_t b = text.find(model::CODE_LINE_BREAK);
    if (b == std::string_view::npos) {
        return {text, {}};
    }
    return {text.substr(0, b), text.substr(b + 1)};
}

TextExtent PreviewLayout::MeasureCopy(const PreviewSegment& s, int value,
                                      TextMeasurer& measurer) const {
    const std::string t = CopyText(s, value);
    if (!s.double_line) {
        return measurer.Measure(t, s.font);
    }
    const auto [l1, l2] = SplitLines(t);
    const TextExtent a = measurer.Measure(l1, s.font);
    const TextExtent b = measurer.Measure(l2, s.font);
    // A double-line copy is as wide as its wider line and as tall as its taller line.
    return {std::max(a.width, b.width), std::max(a.height, b.height)};
}

void PreviewLayout::AddRun(PreviewSegment& s, CopyRun run, TextMeasurer& measurer) {
    if (run.count <= 0) {
        return;
    }
    const TextExtent a = MeasureCopy(s, run.value, measurer);
    TextExtent b = a;
    // A plain run uses its first copy's width for every copy, because width_class groups values
    // that take the same room. An alternating run also measures its second value.
    if (run.alternating && run.count > 1) {
        b = MeasureCopy(s, run.value2, measurer);
    }
    // A fixed width replaces the measured width, but the height is still measured.
    run.box_width[0] = s.fixed_width != 0 ? s.fixed_width : a.width;
    run.box_width[1] = s.fixed_width != 0 ? s.fixed_width : b.width;
    run.line_height = std::max(a.height, b.height);
    // For example, with both boxes 30 wide the pitch is 38, so a run of 3 copies advances
    // rep_width from its offset by 76 + 38 = 114.
    run.offset = s.rep_width;
    s.rep_width = run.cursor(run.count);
    runs_.push_back(run);
    ++s.run_count;
}

void PreviewLayout::AddSegment(const model::SegmentNode& n, PreviewFont font, int fixed_width,
                               TextMeasurer& measurer, PreviewSegment s) {
    s.text = std::string(trim(text::field_text(n.text)));
    s.font = font;
    s.double_line = n.double_line != 0;
    s.decoration = n.decoration;
    s.fixed_width = fixed_width;
    s.left = cursor_;
    s.repeat = n.repeat;
    s.first_run = runs_.size();

    std::int64_t count = 1;
    if (n.has_serial != 0) {
        count = n.serial_count;
        // natural takes precedence over padded, and anything else is a letter.
        s.kind = n.serial_natural != 0  ? SerialKind::Natural
                 : n.serial_padded != 0 ? SerialKind::Padded
                                        : SerialKind::Letter;
        // Only the first serial code is the placeholder. With none, every copy prints the same
        // text even though the count is serial_count.
        for (std::size_t i = 0; i < s.text.size(); ++i) {
            const auto b = static_cast<unsigned char>(s.text[i]);
            if (model::is_serial_code(b)) {
                s.placeholder = static_cast<int>(i);
                break;
            }
        }
    }

    if (s.placeholder < 0) {
        // Every copy is the same text.
        CopyRun r;
        r.count = count;
        AddRun(s, r, measurer);
    } else {
        int v = 0, e = 0;
        const std::string_view start = text::field_text(n.serial_start);
        const std::string_view end = text::field_text(n.serial_end);
        if (s.kind == SerialKind::Letter) {
            // A letter range reads the first byte of each end, and an empty end reads as 0.
            v = start.empty() ? 0 : static_cast<unsigned char>(start.front());
            e = end.empty() ? 0 : static_cast<unsigned char>(end.front());
        } else {
            // Casting to int16 turns a wrapped value back into its sign. For example, "-5" reads
            // 65531 and becomes −5.
            v = static_cast<std::int16_t>(ParseSignedDecimal(start));
            e = static_cast<std::int16_t>(ParseSignedDecimal(end));
        }
        // The values step from v toward e; a count beyond the range (only a record from a file can
        // hold one) goes on alternating between e - 1 and e, as the stepping rule makes it.
        const int step = v < e ? 1 : -1;
        // For example, v 8, e 12 and count 7 give span 5: a run of 8 and 9, a run of 10 to 12,
        // then a tail alternating 11 and 12 for 2 copies.
        const std::int64_t span = std::abs(static_cast<std::int64_t>(e) - v) + 1;
        const std::int64_t approach = std::min(count, span);
        CopyRun r;
        r.value = v;
        r.step = step;
        int cls = width_class(s.kind, v);
        for (std::int64_t k = 0; k < approach; ++k) {
            const int value = static_cast<int>(v + k * step);
            const int c = width_class(s.kind, value);
            // A change of width class closes the current run and starts the next one at this
            // value.
            if (c != cls) {
                AddRun(s, r, measurer);
                r = CopyRun{};
                r.value = value;
                r.step = step;
                cls = c;
            }
            ++r.count;
        }
        AddRun(s, r, measurer);
        if (count > approach) {
            CopyRun tail;
            tail.alternating = true;
            tail.value = e - 1;
            tail.value2 = e;
            tail.count = count - approach;
            AddRun(s, tail, measurer);
        }
    }
    // copy_count_ counts every copy, repetitions included, in 64 bits.
    cursor_ += s.repeat * s.rep_width;
    copy_count_ += s.repeat * count;
    segments_.push_back(std::move(s));
}

void PreviewLayout::Build(const CompiledJob& job, int dpi, TextMeasurer& measurer) {
    const model::JobSettings& settings = job.settings;
    segments_.clear();
    runs_.clear();
    markers_.clear();
    record_left_.clear();
    cursor_ = kPreviewFirstCursor;
    copy_count_ = 0;
    // Centred unless the arrangement is left.
    centred_ = settings.arrangement != model::kArrangementLeft;
    // pixels carries over between records, so a size that preview_font_pixels maps to 0 keeps the
    // previous record's font.
    int pixels = kPreviewFirstFontPx;
    for (const model::SegmentNode& record : job.records) {
        const model::SegmentNode* n = &record;
        // Every record gets an entry, printable or not, so the entries keep list positions for
        // s.row and MoveMarker.
        record_left_.push_back(cursor_);
        if (n->is_current != 0) {
            markers_.push_back(cursor_);
        }
        if (!model::is_printable(*n)) {
            continue;
        }
        if (const int p = preview_font_pixels(n->font_size, dpi); p != 0) {
            pixels = p;
        }
        const PreviewFont font{pixels, model::is_vertical(n->direction)};
        // A fixed length in 300-dpi printer dots is shown at 96 dpi. For example, a feed of 300
        // dots becomes 96 pixels.
        const int fixed = n->auto_length == 1 ? 0 : n->feed_dots * kFixedWidthDpi / kPrinterDpi;
        PreviewSegment s;
        s.row = static_cast<int>(record_left_.size()) - 1;
        s.overflows = record_overflows(*n, settings);
        AddSegment(*n, font, fixed, measurer, std::move(s));
    }
    // An empty job gives 10 + 10 = 20.
    content_width_ = cursor_ + kPreviewEndMargin;
}

int PreviewLayout::RowAt(std::int64_t x) const {
    // Segments lie left to right without overlapping: the first whose right end passes x.
    const auto it =
        std::upper_bound(segments_.begin(), segments_.end(), x,
                         [](std::int64_t v, const PreviewSegment& s) { return v < s.right(); });
    // Segments are laid end to end from kPreviewFirstCursor, so an x left of the first segment or
    // past the last one gives −1.
    return it != segments_.end() && it->left <= x ? it->row : -1;
}

void PreviewLayout::MoveMarker(int row) {
    markers_.clear();
    // A row outside the recorded list leaves no marker, and has_mark then answers false.
    if (row >= 0 && static_cast<std::size_t>(row) < record_left_.size()) {
        markers_.push_back(record_left_[static_cast<std::size_t>(row)]);
    }
}

}  // namespace qvprt::layout

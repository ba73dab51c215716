/*
 * Lays out every printed copy of a compiled job along the tube, and paints single copies of it.
 * StripIndex::Build lays the job out once without measuring text, then gives each printable record
 * one Entry whose copies all share a length, so RowAt, ForEach and Copy find a copy by binary
 * search and division rather than by walking copies. Copy turns an entry and a copy number into a
 * StripCopy by finding its serial value in the segment's runs. First and strip_copies list copies
 * in print order, and DrawCopy paints one in dots under the caller's transform. Build must come
 * before any other call.
 */
#include "proof/proof_strip.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>

#include "layout/measure.h"
#include "layout/preview_layout.h"
#include "model/coded_values.h"
#include "model/text_codes.h"
#include "text/gbk.h"
#include "ui/symbol_font.h"

namespace qvprt::proof {
namespace {

constexpr std::array<int, 6> kFontDots{16, 24, 32, 40, 48, 64};
constexpr int kFirstFontDots = 24;
// Room beside the text of a left-aligned segment: half the margin a length leaves for its text.
constexpr int kLeftInset = 24;
constexpr int kMarkOutside = 12;  // a boundary without a cut is marked 1 mm past the band

const QColor kBand(255, 255, 170);
const QColor kHalfCut(200, 0, 0);

// The copies' texts are the preview's, so both show the same values; widths are not needed.
class NoMeasure : public layout::TextMeasurer {
  public:
    // Every text measures 1 by 1 dot; the layout built with this is read only for its runs and
    // texts.
    layout::TextExtent Measure(std::string_view, const layout::PreviewFont&) override {
        return {1, 1};
    }
};

// Bytes that do not decode become U+FFFD, by way of gbk_to_utf16.
QString Qs(std::string_view gbk) {
    return QString::fromStdU16String(text::gbk_to_utf16(gbk));
}

// One line of text, `width` dots long when the record measured it, centred or from the left of
// [left, left + room), its top at `top`.
void DrawLine(QPainter& p, const QString& s, const QFont& font, bool vertical, int width,
              double left, double room, double top, bool centred) {
    if (s.isEmpty()) {
        return;
    }
    const QFontMetricsF m(font);
    const double height = m.height();
    // A vertical line counts each character as one pixelSize square, since every glyph is turned;
    // a horizontal one uses the font's advance.
    const double natural =
        vertical ? static_cast<double>(s.size()) * font.pixelSize() : m.horizontalAdvance(s);
    const double target = width > 0 ? width : natural;
    // The line is stretched across to the recorded width, within a factor of 0.25 to 4: natural
    // 100 and width 150 give 1.5, while width 600 would give 6 and is held at 4. A line with no
    // natural width is left unscaled.
    const double sx = natural > 0 ? std::clamp(target / natural, 0.25, 4.0) : 1.0;
    // Left alignment starts kLeftInset dots in, whatever the room; centring places the target
    // width in the middle of the room.
    const double x = centred ? left + (room - target) / 2 : left + kLeftInset;
    p.save();
    p.setFont(font);
    p.translate(x, top);
    p.scale(sx, 1.0);
    if (!vertical) {
        // The baseline is chosen so the font's line height is centred in a box pixelSize tall
        // whose top is at `top`.
        p.drawText(QPointF(0, m.ascent() + (font.pixelSize() - height) / 2), s);
    } else {
        // Every glyph turned a quarter turn, the line still running left to right.
        double cx = 0;
        for (const QChar c : s) {
            p.save();
            // Shifting by pixelSize and then turning 90 degrees clockwise keeps each turned glyph
            // inside its own cell [cx, cx + pixelSize).
            p.translate(cx + font.pixelSize(), 0);
            p.rotate(90);
            p.drawText(QPointF(0, m.ascent()), QString(c));
            p.restore();
            cx += font.pixelSize();
        }
    }
    p.restore();
}

}  // namespace

int band_dots(const model::JobSettings& settings) {
    const model::Material& m = model::material_or_tube(settings.material_index);
    const model::MaterialParam* param = m.param_at(settings.material_param_index);
    // A parameter index that param_at does not resolve falls back to the material's first
    // parameter.
    const double mm = param != nullptr ? param->preview_mm : m.params[0].preview_mm;
    // Adding 0.5 before truncating rounds a non-negative length to the nearest dot.
    return static_cast<int>(mm * model::dots_per_mm + 0.5);
}

void StripIndex::Build(const layout::CompiledJob& job) {
    // The job is copied first, so that the records the copies point at live as long as the index.
    job_ = job;
    NoMeasure measure;
    layout_.Build(job_, 96, measure);
    entries_.clear();
    row_left_.clear();
    length_ = 0;
    copies_ = 0;
    max_length_ = 0;
    band_ = proof::band_dots(job_.settings);
    // si walks the layout's segments in step with the printable records; when the segments run
    // out, the walk stops.
    std::size_t si = 0;
    int font = kFirstFontDots;
    for (std::size_t r = 0; r < job_.records.size(); ++r) {
        const model::SegmentNode& n = job_.records[r];
        // Every record gets a left end, printable or not, so a record that prints nothing shares
        // the left end of the next record that does.
        row_left_.push_back(length_);
        if (!model::is_printable(n)) {
            continue;
        }
        // A font_size of 1 to 6 picks a height from kFontDots; any other value keeps the previous
        // printable record's height.
        if (n.font_size >= 1 && n.font_size <= kFontDots.size()) {
            font = kFontDots[n.font_size - 1u];
        }
        if (si >= layout_.segments().size()) {
            break;
        }
        const layout::PreviewSegment& s = layout_.segments()[si];
        Entry e;
        e.left = length_;
        e.row = static_cast<int>(r);
        e.font_dots = font;
        e.segment = si++;
        // A copy always takes some tube, so every copy has a place of its own.
        e.length = std::max<int>(1, n.feed_dots != 0 ? n.feed_dots : n.length_dots);
        e.overflows = layout::record_overflows(n, job_.settings);
        for (std::size_t ri = 0; ri < s.run_count; ++ri) {
            e.count += layout_.runs()[s.first_run + ri].count;
        }
        // Runs of 5 and 3 values with repeat 2 give 16 copies.
        e.count *= s.repeat;
        if (e.count <= 0) {
            // An entry with no copies takes no room and is left out, although its segment has been
            // used.
            continue;
        }
        // Each entry starts where the previous one ends, so entries_ stays sorted by left end,
        // which the binary searches need.
        length_ = e.right();
        copies_ += e.count;
        max_length_ = std::max(max_length_, e.length);
        entries_.push_back(e);
    }
}

StripCopy StripIndex::Copy(const Entry& e, std::int64_t k) const {
    const layout::PreviewSegment& s = layout_.segments()[e.segment];
    const std::int64_t per_rep = e.count / std::max<std::int64_t>(1, s.repeat);
    // Repetitions cycle through all the values: with runs of 5 and 3 and repeat 2, per_rep is 8
    // and k = 14 gives j = 6.
    std::int64_t j = per_rep > 0 ? k % per_rep : 0;
    int value = 0;
    for (std::size_t ri = 0; ri < s.run_count; ++ri) {
        const layout::CopyRun& run = layout_.runs()[s.first_run + ri];
        // Continuing that example, j = 6 passes the first run (5), leaving 1, and takes the second
        // run's value at 1.
        if (j < run.count) {
            value = run.value_at(j);
            break;
        }
        j -= run.count;
    }
    StripCopy c;
    // Copies number their row from 1; the entry keeps the list position from 0.
    c.row = e.row + 1;
    c.record = &job_.records[static_cast<std::size_t>(e.row)];
    c.text = layout::PreviewLayout::CopyText(s, value);
    c.length_dots = e.length;
    c.font_dots = e.font_dots;
    c.overflows = e.overflows;
    return c;
}

std::int64_t StripIndex::RowLeft(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < row_left_.size()
               ? row_left_[static_cast<std::size_t>(row)]
               : -1;
}

int StripIndex::RowAt(std::int64_t x) const {
    // upper_bound finds the first entry whose right end lies past x; x is inside that entry only
    // if it also lies at or after its left end.
    const auto it = std::upper_bound(entries_.begin(), entries_.end(), x,
                                     [](std::int64_t v, const Entry& e) { return v < e.right(); });
    return it != entries_.end() && it->left <= x ? it->row : -1;
}

std::vector<StripCopy> StripIndex::First(std::int64_t limit, bool* more) const {
    std::vector<StripCopy> out;
    // A negative limit yields no copies; `*more` still compares the full count with the limit.
    const std::int64_t n = std::min(limit, copies_);
    out.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, n)));
    for (const Entry& e : entries_) {
        for (std::int64_t k = 0; k < e.count && static_cast<std::int64_t>(out.size()) < n; ++k) {
            out.push_back(Copy(e, k));
        }
    }
    if (more != nullptr) {
        *more = copies_ > limit;
    }
    return out;
}

std::vector<StripCopy> strip_copies(const layout::CompiledJob& job, std::int64_t limit,
                                    bool* more) {
    StripIndex index;
    index.Build(job);
    std::vector<StripCopy> copies = index.First(limit, more);
    // The index goes; the copies read the caller's job.
    for (StripCopy& c : copies) {
        c.record = &job.records[static_cast<std::size_t>(c.row - 1)];
    }
    return copies;
}

void DrawCopy(QPainter& p, const StripCopy& copy, const model::JobSettings& settings, double x,
              double y, int band) {
    const double len = copy.length_dots;
    // A mark is never thinner than a device pixel, so a small zoom on the screen still shows it.
    const double m11 = std::abs(p.transform().m11());
    // m11 is the horizontal scale: at 0.25 device pixels per dot, a 1.5 dot pen widens to 4 dots.
    const auto pen = [m11](double dots) { return m11 > 0 ? std::max(dots, 1.0 / m11) : dots; };
    p.save();
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(x, y, len, band), kBand);

    const model::SegmentNode& n = *copy.record;
    QFont font = ui::SegmentTextFont(copy.font_dots);
    font.setStyleStrategy(QFont::PreferAntialias);
    const bool vertical = model::is_vertical(n.direction);
    const bool centred = settings.arrangement != model::kArrangementLeft;
    const double line = copy.font_dots;
    const auto [l1, l2] = layout::PreviewLayout::SplitLines(copy.text);
    const bool two =
        n.double_line != 0 && copy.text.find(model::CODE_LINE_BREAK) != std::string::npos;
    // The block of one or two lines is centred vertically in the band.
    const double top = y + (band - (two ? 2 * line : line)) / 2;
    p.setPen(Qt::black);
    DrawLine(p, Qs(two ? l1 : std::string_view(copy.text)), font, vertical, n.content_dots, x, len,
             top, centred);
    if (two) {
        DrawLine(p, Qs(l2), font, vertical, n.content_dots2, x, len, top + line, centred);
    }
    if (n.decoration == model::kDecorationBorder || n.decoration == model::kDecorationUnderline) {
        const int widest = two ? std::max(n.content_dots, n.content_dots2) : n.content_dots;
        // The box is 4 dots wider than the recorded text on each side; when left-aligned it starts
        // 4 dots before the text.
        const double w = widest + 8.0;
        const double bx = centred ? x + (len - w) / 2 : x + kLeftInset - 4;
        const double bh = (two ? 2 * line : line) + 4;
        p.setPen(QPen(Qt::black, pen(1.5)));
        p.setBrush(Qt::NoBrush);
        if (n.decoration == model::kDecorationBorder) {
            p.drawRect(QRectF(bx, top - 2, w, bh));
        } else {
            p.drawLine(QPointF(bx, top - 2 + bh), QPointF(bx + w, top - 2 + bh));
        }
    }

    // The ends of the copy: where the printer cuts half through, prints its line, or only stops.
    for (const double ex : {x, x + len}) {
        // Half cuts are dashed red lines across the band, line cuts solid black ones; any other
        // mode only marks the boundary outside the band, above and below.
        switch (settings.cut_mode) {
            case model::kCutHalf: {
                p.setPen(QPen(kHalfCut, pen(2.5), Qt::DashLine));
                p.drawLine(QPointF(ex, y), QPointF(ex, y + band));
                break;
            }
            case model::kCutLine:
                p.setPen(QPen(Qt::black, pen(3.0)));
                p.drawLine(QPointF(ex, y), QPointF(ex, y + band));
                break;
            default:
                p.setPen(QPen(Qt::gray, pen(1.5)));
                p.drawLine(QPointF(ex, y - kMarkOutside), QPointF(ex, y));
                p.drawLine(QPointF(ex, y + band), QPointF(ex, y + band + kMarkOutside));
                break;
        }
    }
    // The band's top and bottom edges are drawn last, over the fill and the marks.
    p.setPen(QPen(Qt::darkGray, pen(1.0)));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(x, y), QPointF(x + len, y));
    p.drawLine(QPointF(x, y + band), QPointF(x + len, y + band));
    p.restore();
}

}  // namespace qvprt::proof

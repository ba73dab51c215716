/*
 * Checks PreviewLayout, which takes a stored copy of a job and lays its copies out as a row of
 * boxes at a given dpi. It measures text through a TextMeasurer and later answers window queries,
 * marker positions and copy texts. The fake measurer makes every width a simple product, so each
 * expected pixel can be worked out by hand. The geometry the tests rely on is a 10 px margin at
 * each end and, for each copy, 4 px from its cursor to the box and 4 px from the box to its tick.
 * The next copy's cursor starts at that tick. Repeats and serial values expand into separate
 * copies, and positions are 64-bit, so jobs wider than 32 bits still place correctly.
 */
#include "layout/preview_layout.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "layout/measure.h"
#include "text/bytes.h"

namespace qvprt::layout {
namespace {

// Every byte is one font pixel size wide (half that in the vertical face); lines are as high as
// the font.
class FakeMeasurer : public TextMeasurer {
  public:
    // Width is byte count × pixel size, halved for the vertical face, and height is the pixel
    // size. Each call is counted and its font recorded, so tests can check how many measurements a
    // build made and with which fonts.
    TextExtent Measure(std::string_view gbk, const PreviewFont& f) override {
        ++calls;
        fonts.push_back(f);
        const int per_byte = f.vertical ? f.pixel_size / 2 : f.pixel_size;
        return {static_cast<int>(gbk.size()) * per_byte, f.pixel_size};
    }
    int calls = 0;
    std::vector<PreviewFont> fonts;
};

// A job of records linked in order; records are horizontal, enabled, automatic length, size 3.
struct Job {
    model::JobSettings settings;
    model::SegmentList nodes;

    // Appends a record initialised from the job settings, then sets its text, length, font size
    // and automatic length. At 96 dpi the default size 3 gives 10 px per byte. The reference lets
    // a caller change more fields afterwards.
    model::SegmentNode& Add(std::string_view text, int font_size = 3) {
        model::SegmentNode& n = *nodes.push_back(settings);
        text::copy_field(n.text, text);
        n.text_length = static_cast<std::uint8_t>(text.size());
        n.font_size = static_cast<std::uint8_t>(font_size);
        n.auto_length = 1;
        return n;
    }
    const model::SegmentNode* head() const { return nodes.head(); }
};

// The kind letter sets at most one style flag ('n', 'p', 'U' or 'l'). ComputeSerialRange then
// fills in the width and count that the layout reads.
void SetSerial(model::SegmentNode& n, char kind, const char* start, const char* end) {
    n.has_serial = 1;
    n.serial_natural = kind == 'n';
    n.serial_padded = kind == 'p';
    n.serial_upper = kind == 'U';
    n.serial_lower = kind == 'l';
    text::copy_field(n.serial_start, start);
    text::copy_field(n.serial_end, end);
    ComputeSerialRange(n);
}

// Compared with the defaulted == so whole lists of copies can be checked at once.
struct Drawn {
    std::int64_t box_left;
    int box_width;
    std::string text;
    bool operator==(const Drawn&) const = default;
};

// The default window reaches half the 64-bit range either way, which takes in every copy. Copies
// are kept in the order ForEachCopy reports them.
std::vector<Drawn> DrawnCopies(const PreviewLayout& l, std::int64_t x0 = INT64_MIN / 2,
                               std::int64_t x1 = INT64_MAX / 2) {
    std::vector<Drawn> v;
    l.ForEachCopy(x0, x1, [&](const PreviewCopy& c) {
        v.push_back({c.box_left, c.box_width, PreviewLayout::CopyText(*c.segment, c.value)});
    });
    return v;
}

TEST(PreviewGeometry, FontsAndBand) {
    // font_size 1..6: 16, 24, 32, 40, 48, 64 printer dots at 300 dpi.
    const int at96[] = {0, 5, 7, 10, 12, 15, 20, 0};
    for (int size = 0; size <= 7; ++size) {
        EXPECT_EQ(preview_font_pixels(size, 96), at96[size]) << size;
    }
    EXPECT_EQ(preview_font_pixels(6, 300), 64);
    // The expected heights match the second argument as millimetres × 96 / 25.4, truncated: 6.5 →
    // 24.57 → 24.
    EXPECT_EQ(preview_band_height(96, 6.5), 24);
    EXPECT_EQ(preview_band_height(96, 9.0), 34);
    EXPECT_EQ(preview_band_height(96, 12.0), 45);
    EXPECT_EQ(preview_band_height(96, 5.0), 18);
}

TEST(PreviewLayout, EmptyJobNeedsTwentyPixels) {
    Job job;
    FakeMeasurer m;
    PreviewLayout l;
    l.Build(stored_job(job.settings, nullptr), 96, m);
    // With no copies, only the two 10 px margins remain.
    EXPECT_EQ(l.content_width(), 20);
    EXPECT_FALSE(l.has_mark());
    EXPECT_TRUE(DrawnCopies(l).empty());
}

// "A1" is 2 bytes × 10 px = 20 wide. Its box starts at margin 10 + 4 = 14, and its tick falls at
// 38. The marker sits at 10, the cursor where the current record's first copy begins.
TEST(PreviewLayout, OneCopyBoxTickAndWidth) {
    Job job;
    job.Add("A1").is_current = 1;
    FakeMeasurer m;
    PreviewLayout l;
    l.Build(stored_job(job.settings, job.head()), 96, m);
    ASSERT_EQ(m.fonts.size(), 1u);
    EXPECT_EQ(m.fonts[0], (PreviewFont{10, false}));
    std::vector<PreviewCopy> copies;
    l.ForEachCopy(0, 1000, [&](const PreviewCopy& c) { copies.push_back(c); });
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].box_left, 14);
    EXPECT_EQ(copies[0].box_width, 20);
    EXPECT_EQ(copies[0].line_height, 10);
    EXPECT_EQ(copies[0].tick_x(), 14 + 20 + 4);
    EXPECT_EQ(l.content_width(), copies[0].tick_x() + 10);
    ASSERT_EQ(l.markers(), std::vector<std::int64_t>{10});
    EXPECT_EQ(l.mark_x(), -10);
}

// The disabled record draws nothing. C's slot begins at AB's tick (38), so the marker for the
// disabled current record is placed there and C's box at 42.
TEST(PreviewLayout, DisabledCurrentRecordMarksWhereTheNextBegins) {
    Job job;
    job.Add("AB");
    model::SegmentNode& off = job.Add("XYZ");
    off.enabled = 0;
    off.is_current = 1;
    job.Add("C");
    FakeMeasurer m;
    PreviewLayout l;
    l.Build(stored_job(job.settings, job.head()), 96, m);
    const std::vector<Drawn> want{{14, 20, "AB"}, {42, 10, "C"}};
    EXPECT_EQ(DrawnCopies(l), want);
    EXPECT_EQ(l.markers(), std::vector<std::int64_t>{38});
    EXPECT_EQ(l.mark_x(), 18);
}

// A click moves the marker to another row's place without a new layout; a row the list does not
// have shows none.
TEST(PreviewLayout, MarkerMovesToTheRowClicked) {
    // Row 1 is disabled, so moving to it shows the same place as row 2. Rows 3 and -1 are outside
    // the list and leave no marker. The drawn copies never change.
    Job job;
    job.Add("AB").is_current = 1;
    model::SegmentNode& off = job.Add("XYZ");
    off.enabled = 0;
    job.Add("C");
    FakeMeasurer m;
    PreviewLayout l;
    l.Build(stored_job(job.settings, job.head()), 96, m);
    ASSERT_EQ(l.markers(), std::vector<std::int64_t>{10});
    const std::vector<Drawn> before = DrawnCopies(l);
    const std::pair<int, std::vector<std::int64_t>> moves[] = {
        {2, {38}}, {1, {38}}, {0, {10}}, {3, {}}, {-1, {}}};
    for (const auto& [row, markers] : moves) {
        l.MoveMarker(row);
        EXPECT_EQ(l.markers(), markers) << row;
    }
    EXPECT_EQ(DrawnCopies(l), before);
}

// Each case uses the placeholder byte that goes with its serial kind. A serial with no placeholder
// still makes one copy per value, and a repeat runs the whole range again.
TEST(PreviewLayout, RepeatsAndSerialCopies) {
    struct Case {
        const char* name;
        const char* text;
        int repeat;
        char kind;  // 0: no serial
        const char* start;
        const char* end;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"repeat 3", "K1", 3, 0, "", "", {"K1", "K1", "K1"}},
        {"natural 8 to 11", "W\x12-", 1, 'n', "8", "11", {"W8-", "W9-", "W10-", "W11-"}},
        {"padded 5 to 7", "\x14", 1, 'p', "5", "7", {"005", "006", "007"}},
        {"upper C to A", "X\x16", 1, 'U', "C", "A", {"XC", "XB", "XA"}},
        {"lower a to c, repeat 2", "\x18", 2, 'l', "a", "c", {"a", "b", "c", "a", "b", "c"}},
        {"descending natural", "\x12", 1, 'n', "10", "8", {"10", "9", "8"}},
        {"no placeholder: same text, count kept", "NO", 1, 'n', "1", "3", {"NO", "NO", "NO"}},
        {"trimmed, placeholder in the trimmed text", "  A\x12 ", 1, 'n', "1", "2", {"A1", "A2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job;
        model::SegmentNode& n = job.Add(c.text);
        model::set_repeat(n, c.repeat);
        if (c.kind != 0) {
            SetSerial(n, c.kind, c.start, c.end);
        }
        FakeMeasurer m;
        PreviewLayout l;
        l.Build(stored_job(job.settings, job.head()), 96, m);
        const std::vector<Drawn> got = DrawnCopies(l);
        std::vector<std::string> texts;
        // The first cursor is the left margin, and the right margin is added after the last tick.
        std::int64_t cursor = 10;
        for (const Drawn& d : got) {
            texts.push_back(d.text);
            // Each box is as wide as its own text, 8 px after the previous one.
            EXPECT_EQ(d.box_left, cursor + 4);
            EXPECT_EQ(d.box_width, 10 * static_cast<int>(d.text.size()));
            cursor = d.box_left + d.box_width + 4;
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(l.copy_count(), static_cast<std::int64_t>(c.texts.size()));
        EXPECT_EQ(l.content_width(), cursor + 10);
    }
}

// Five copies over the range 1..2 run 1, 2 and then keep alternating from the start.
TEST(PreviewLayout, CountBeyondTheRangeAlternatesAtTheEnd) {
    // Only a file can hold such a record: the range 1..2 with five copies.
    Job job;
    model::SegmentNode& n = job.Add("\x12");
    SetSerial(n, 'n', "1", "2");
    n.serial_count = 5;
    FakeMeasurer m;
    PreviewLayout l;
    l.Build(stored_job(job.settings, job.head()), 96, m);
    std::vector<std::string> texts;
    for (const Drawn& d : DrawnCopies(l)) {
        texts.push_back(d.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "1", "2", "1"}));
}

// A size-0 first record is drawn at 9 px. Later size-0 and size-7 records keep the previous
// record's 15 px, and direction '1','3' switches to the vertical face. A fixed length sets the box
// from feed_dots: 240 × 96 / 300 = 76.8 → 76.
TEST(PreviewLayout, FixedWidthFontCarryAndFace) {
    Job job;
    model::SegmentNode& a = job.Add("ABCDEFGHIJ", 0);  // size 0 first: 9 px
    a.auto_length = 0;
    a.feed_dots = 240;
    job.Add("B", 5);                         // 15 px
    job.Add("C", 0);                         // keeps 15
    job.Add("D", 7).direction = {'1', '3'};  // keeps 15, vertical face
    FakeMeasurer m;
    PreviewLayout l;
    l.Build(stored_job(job.settings, job.head()), 96, m);
    const std::vector<PreviewFont> fonts{{9, false}, {15, false}, {15, false}, {15, true}};
    EXPECT_EQ(m.fonts, fonts);
    const std::vector<Drawn> got = DrawnCopies(l);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].box_width, 76);  // 240 × 96 / 300 whatever the text
    EXPECT_EQ(got[1].box_left, 14 + 76 + 8);
}

// The box is as wide as the wider line, CDE at 30 px. The line height stays that of one line, and
// SplitLines divides the copy text at the 0x1A byte.
TEST(PreviewLayout, DoubleLineTakesTheWiderLine) {
    Job job;
    model::SegmentNode& n = job.Add(
        "AB\x1a"
        "CDE");
    n.double_line = 1;
    FakeMeasurer m;
    PreviewLayout l;
    l.Build(stored_job(job.settings, job.head()), 96, m);
    std::vector<PreviewCopy> copies;
    l.ForEachCopy(0, 100, [&](const PreviewCopy& c) { copies.push_back(c); });
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].box_width, 30);
    EXPECT_EQ(copies[0].line_height, 10);
    const std::string text = PreviewLayout::CopyText(*copies[0].segment, 0);
    const auto [l1, l2] = PreviewLayout::SplitLines(text);
    EXPECT_EQ(l1, "AB");
    EXPECT_EQ(l2, "CDE");
}

// The copies met by a window are exactly those a full walk finds there, wherever it lies.
TEST(PreviewLayout, WindowsFindTheCopiesOfAFullWalk) {
    // This job holds 6 serial values × 3 repeats, nothing for the disabled record, 7 copies with
    // an alternating tail and 2 fixed-length repeats: 27 copies in all.
    Job job;
    model::SegmentNode& a = job.Add("N\x12");
    SetSerial(a, 'n', "7", "12");
    model::set_repeat(a, 3);
    job.Add("off").enabled = 0;
    model::SegmentNode& b = job.Add("\x16");
    SetSerial(b, 'U', "A", "D");
    b.serial_count = 7;  // alternating tail
    model::SegmentNode& c = job.Add("FIX");
    c.auto_length = 0;
    c.feed_dots = 120;
    model::set_repeat(c, 2);
    FakeMeasurer m;
    PreviewLayout l;
    l.Build(stored_job(job.settings, job.head()), 96, m);
    const std::vector<Drawn> all = DrawnCopies(l);
    ASSERT_EQ(all.size(), 18u + 7u + 2u);
    for (std::int64_t x0 = -5; x0 < l.content_width() + 5; x0 += 3) {
        for (const std::int64_t w : {1, 7, 40, 500}) {
            std::vector<Drawn> want;
            for (const Drawn& d : all) {
                const std::int64_t cursor = d.box_left - 4;
                const std::int64_t tick = d.box_left + d.box_width + 4;
                // A copy belongs in a window when its slot, from cursor to tick, starts before the
                // window's end and its tick is at or past the window's start.
                if (cursor < x0 + w && tick >= x0) {
                    want.push_back(d);
                }
            }
            ASSERT_EQ(DrawnCopies(l, x0, x0 + w), want) << x0 << " " << w;
        }
    }
}

// 1000 rows × repeat 100 × 1000 serial values: 10^8 copies, wider than 32 bits, measured once
// per digit count.
TEST(PreviewLayout, HundredMillionCopiesInSixtyFourBits) {
    // Measuring 3000 times means once per row for each digit count: 1000 rows × 3. A value's slot
    // is 10 px per byte plus 8, so "L-" with 1, 2 or 3 digits takes 38, 48 or 58 px.
    Job job;
    for (int i = 0; i < 1000; ++i) {
        model::SegmentNode& n = job.Add("L-\x12");
        SetSerial(n, 'n', "0", "999");
        model::set_repeat(n, 100);
    }
    FakeMeasurer m;
    PreviewLayout l;
    l.Build(stored_job(job.settings, job.head()), 96, m);
    EXPECT_EQ(l.copy_count(), 100'000'000);
    EXPECT_EQ(m.calls, 3000);
    // Per repetition: 10 × 38 + 90 × 48 + 900 × 58 px.
    const std::int64_t per_rep = 10 * 38 + 90 * 48 + 900 * 58;
    EXPECT_EQ(l.content_width(), 10 + 1000 * 100 * per_rep + 10);
    EXPECT_GT(l.content_width(), std::int64_t{1} << 32);
    // "L-999" is 50 px wide and sits 4 px before its tick and 10 px before the right edge, so its
    // box starts 64 px from the end.
    const std::vector<Drawn> last = DrawnCopies(l, l.content_width() - 30, l.content_width());
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].text, "L-999");
    EXPECT_EQ(last[0].box_left, l.content_width() - 10 - 4 - 50);
}

// The layout keeps its own copy of the job: freeing the records does not touch it.
TEST(PreviewLayout, OutlivesTheRecords) {
    // The job is destroyed at the end of the inner scope, before the layout is queried.
    PreviewLayout l;
    FakeMeasurer m;
    {
        Job job;
        job.Add("GONE");
        l.Build(stored_job(job.settings, job.head()), 96, m);
    }
    const std::vector<Drawn> want{{14, 40, "GONE"}};
    EXPECT_EQ(DrawnCopies(l), want);
}

}  // namespace
}  // namespace qvprt::layout

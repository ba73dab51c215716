/*
 * Checks compile, which turns a span of row sources (text, second line, tick and the field record
 * they fill) into a CompiledJob. That job holds records, a byte-stream size and a summary, built
 * in either the printer form or the edit form. The first test follows three rows through text
 * conversion, truncation, tick and current flags, measurement and totals, then confirms the input
 * records come out unchanged. The second shows that no rows leave only the stream's fixed 10
 * bytes.
 */
#include "layout/compile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvprt::layout {
namespace {

// Builds the string from text_length rather than a terminator, because the text field is a fixed
// array.
std::string Text(const model::SegmentNode& n) {
    return std::string(n.text.data(), n.text_length);
}

TEST(Compile, EachRowInItsFormAndTheRowsUntouched) {
    model::JobSettings settings;
    settings.spacing = 2;
    settings.copies = 3;
    std::vector<model::SegmentNode> fields(3);
    for (model::SegmentNode& n : fields) {
        model::init_segment_defaults(n, settings);
    }
    // Row 0 gets size 3 and an automatic length, so its length follows its measured content. The
    // copy in `before` is compared with the fields at the end.
    fields[0].font_size = 3;
    fields[0].auto_length = 1;
    const std::vector<model::SegmentNode> before = fields;
    const std::string line2 =
        "\xa3\xa8"
        "1\xa3\xa9";  // （1）
    // At 51 bytes this text is one over the 50 the printer record keeps, so it counts once as
    // overlong and once as cut.
    const std::string long_text(51, 'L');
    const RowSource rows[] = {
        {"ABC", "", true, &fields[0]},
        {"X\xaa\xf2"
         "2\xaa\xb5",
         line2, false, &fields[1]},
        {long_text, "", true, &fields[2]},
    };

    // Passing 1 marks row 1 as current. The edit compile below has no such argument and leaves row
    // 1 at 0.
    const CompiledJob printer = compile(rows, settings, Form::Printer, 1);
    ASSERT_EQ(printer.records.size(), 3u);
    EXPECT_EQ(printer.overlong_count, 1);
    EXPECT_EQ(printer.cut_count, 1);
    EXPECT_EQ(Text(printer.records[0]), "ABC");
    EXPECT_EQ(Text(printer.records[1]),
              "X\x1c"
              "2\xa1\xb5\x1a(1)");
    EXPECT_EQ(Text(printer.records[2]), std::string(50, 'L'));
    // Enabled follows the tick column, so the unticked row 1 is 0.
    EXPECT_EQ((std::vector<int>{printer.records[0].enabled, printer.records[1].enabled,
                                printer.records[2].enabled}),
              (std::vector<int>{1, 0, 1}));
    EXPECT_EQ((std::vector<int>{printer.records[0].is_current, printer.records[1].is_current,
                                printer.records[2].is_current}),
              (std::vector<int>{0, 1, 0}));
    // Measured with the job's spacing.
    EXPECT_EQ(printer.records[0].content_dots, 100);
    // The automatic length is the 100-dot content plus 48.
    EXPECT_EQ(printer.records[0].length_dots, 148);
    // The unticked row adds nothing: header and end, then 55 + 3 and 55 + 50.
    EXPECT_EQ(printer.stream_bytes, 10 + 58 + 105);
    EXPECT_EQ(printer.summary.segments, 2);
    // Printed counts each enabled segment once per copy: 2 segments × 3 copies.
    EXPECT_EQ(printer.summary.printed, 2 * 3);
    EXPECT_EQ(printer.summary.feed_dots,
              3 * (printer.records[0].feed_dots + printer.records[2].feed_dots));
    // The job carries the settings it was compiled with, unchanged.
    EXPECT_EQ(printer.settings, settings);

    // The edit form keeps the marks and the symbol.
    const CompiledJob edit = compile(rows, settings, Form::Edit);
    EXPECT_EQ(Text(edit.records[1]),
              "X\xaa\xf2"
              "2\xaa\xb5\x1a(1)");
    EXPECT_EQ(edit.records[1].is_current, 0);

    // Neither compilation wrote into what it was given.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_TRUE(model::same_fields(fields[i], before[i])) << i;
    }
}

TEST(Compile, NoRowsIsAnEmptyJob) {
    const CompiledJob job = compile({}, model::JobSettings{}, Form::Printer);
    EXPECT_TRUE(job.records.empty());
    // The 10 bytes are the header and end alone, the same 10 counted in the three-row stream
    // above.
    EXPECT_EQ(job.stream_bytes, 10);
    EXPECT_EQ(job.summary, JobSummary{});
}

}  // namespace
}  // namespace qvprt::layout

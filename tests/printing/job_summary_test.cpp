/*
 * Checks the JobSummary that layout::stored_job works out for a record list and the text
 * job_summary_text makes of it. Each case turns Row values into records. The summary counts ticked
 * records with text, items as repeat × serial count (only when the serial flag is set) × copies,
 * and material as each item's feed dots summed. The text comes back in GBK and is converted to
 * UTF-8 to meet the literals.
 */
#include "printing/job_summary.h"

#include <gtest/gtest.h>

#include <vector>

#include "text/gbk.h"

namespace qvprt::printing {
namespace {

// One record's settings as a case gives them; the defaults make a ticked two-byte row of 240 dots
// printed once.
struct Row {
    bool checked = true;
    int text_length = 2;
    int repeat = 1;
    int serial_count = 0;  // 0: no serial number
    int feed_dots = 240;
};

struct SummaryCase {
    const char* name;
    std::vector<Row> rows;
    int copies;
    JobSummary want;
    const char* text;
};

TEST(JobSummary, CountsWhatThePrinterMakes) {
    const std::vector<Row> twelve(12, Row{true, 2, 20, 0, 240});
    // The cases read 12 dots to a millimetre. Twelve rows × 20 × 240 dots = 57600 dots, shown as
    // 4.8 metres, and 59 dots, just under 5 mm, round up to 5 mm.
    const SummaryCase cases[] = {
        {"twelve rows of 20 mm, repeat 20",
         twelve,
         1,
         {12, 240, 57600},
         "共12段，打印 240 个，材料约 4.8 米"},
        {"job copies multiply",
         twelve,
         3,
         {12, 720, 172800},
         "共12段，打印 720 个，材料约 14.4 米"},
        {"serial range 1..100 with repeat 2",
         {{true, 3, 2, 100, 300}},
         1,
         {1, 200, 60000},
         "共1段，打印 200 个，材料约 5.0 米"},
        // 100 × 1000 copies are more than the record's 16-bit total_count holds.
        {"repeat 100 over 1000 serial values",
         {{true, 3, 100, 1000, 240}},
         2,
         {1, 200000, 48000000},
         "共1段，打印 200000 个，材料约 4000.0 米"},
        {"unchecked and empty rows take nothing",
         {{true, 2, 1, 0, 240}, {false, 2, 5, 0, 240}, {true, 0, 5, 0, 240}, {true, 4, 2, 0, 600}},
         1,
         {2, 3, 1440},
         "共2段，打印 3 个，材料约 12 厘米"},
        {"a serial count without the serial flag is one copy",
         {{true, 2, 3, -5, 240}},
         1,
         {1, 3, 720},
         "共1段，打印 3 个，材料约 6 厘米"},
        // Below one metre the material is given in centimetres, below half a centimetre in
        // millimetres rounded up: a job that feeds anything never reads as none.
        {"a 40 mm label",
         {{true, 1, 1, 0, 480}},
         1,
         {1, 1, 480},
         "共1段，打印 1 个，材料约 4 厘米"},
        {"just under a metre rounds to one",
         {{true, 1, 1, 0, 11988}},
         1,
         {1, 1, 11988},
         "共1段，打印 1 个，材料约 1.0 米"},
        {"half a centimetre rounds up",
         {{true, 1, 1, 0, 60}},
         1,
         {1, 1, 60},
         "共1段，打印 1 个，材料约 1 厘米"},
        {"under half a centimetre",
         {{true, 1, 1, 0, 59}},
         1,
         {1, 1, 59},
         "共1段，打印 1 个，材料约 5 毫米"},
        {"one dot is a millimetre",
         {{true, 1, 1, 0, 1}},
         1,
         {1, 1, 1},
         "共1段，打印 1 个，材料约 1 毫米"},
        {"nothing printable",
         {{false, 2, 1, 0, 240}},
         1,
         {0, 0, 0},
         "共0段，打印 0 个，材料约 0.0 米"},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        model::JobSettings settings;
        settings.copies = c.copies;
        model::SegmentList list;
        for (const Row& r : c.rows) {
            model::SegmentNode* tail = list.push_back(settings);
            tail->enabled = r.checked ? 1 : 0;
            tail->text_length = static_cast<std::uint8_t>(r.text_length);
            model::set_repeat(*tail, r.repeat);
            // A negative count stands for a stale count on a record without a serial number.
            tail->has_serial = r.serial_count > 0 ? 1 : 0;
            // A negative count keeps its size here, but has_serial stays 0, so the summary counts
            // one item a repeat (3 in that case).
            tail->serial_count =
                static_cast<std::uint16_t>(r.serial_count < 0 ? -r.serial_count : r.serial_count);
            tail->feed_dots = static_cast<std::uint16_t>(r.feed_dots);
        }
        // segments counts ticked rows with text, so the unchecked and zero-length rows in the
        // fifth case add nothing.
        const JobSummary got = layout::stored_job(settings, list.head()).summary;
        EXPECT_EQ(got.segments, c.want.segments);
        EXPECT_EQ(got.printed, c.want.printed);
        EXPECT_EQ(got.feed_dots, c.want.feed_dots);
        EXPECT_EQ(text::gbk_to_utf8(job_summary_text(got)), c.text);
    }
}

}  // namespace
}  // namespace qvprt::printing

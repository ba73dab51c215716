// Rows compiled as the file commands compile them, written and read back.
#include <gtest/gtest.h>

#include "file_test_util.h"
#include "files/project_file.h"
#include "files/udisk_reader.h"
#include "layout/compile.h"
#include "printing/job_stream.h"
#include "printing/udisk_file.h"

namespace qvprt::files {
namespace {

using model::SegmentNode;
using namespace testing;

TEST(CompiledRoundTrip, ProjectInEditFormAndUdiskInPrinterForm) {
    model::JobSettings s;
    s.density = 11;
    const char* texts[][2] = {
        {"W101", ""},
        {"X\xaa\xf2"
         "2\xaa\xb5",
         "\xa3\xa8"
         "1\xa3\xa9"},             // superscript mark, symbol, （1）
        {"\xb5\xe7\xd4\xb4", ""},  // 电源
    };
    // Three records with empty text serve only as the record each row is compiled against.
    RecordList list(s, {0, 0, 0});
    std::vector<layout::RowSource> rows;
    const SegmentNode* n = list.head();
    for (int i = 0; i < 3; ++i, n = n->next) {
        // `i != 2` leaves the third row unchecked, which the udisk count of 2 below relies on.
        rows.push_back({texts[i][0], texts[i][1], i != 2, n});
    }

    // The edit form goes through the project file and back. Each record read must match the
    // compiled one, in order, in its text and measured fields.
    const layout::CompiledJob edit = layout::compile(rows, s, layout::Form::Edit, 0);
    const ReadResult project = parse_project_file(encode_project_file(edit), s, "j.qvk");
    ASSERT_TRUE(project.ok());
    const SegmentNode* b = project.records.head();
    for (const SegmentNode& record : edit.records) {
        const SegmentNode* a = &record;
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(std::string(b->text.data(), b->text_length),
                  std::string(a->text.data(), a->text_length));
        EXPECT_EQ(b->length_dots, a->length_dots);
        EXPECT_EQ(b->content_dots, a->content_dots);
        EXPECT_EQ(b->font_size, a->font_size);
        EXPECT_EQ(b->double_line, a->double_line);
        EXPECT_EQ(b->script_count, a->script_count);
        b = b->next;
    }

    const layout::CompiledJob printer = layout::compile(rows, s, layout::Form::Printer, 0);
    const Bytes file = printing::encode_udisk_file(printer);
    keep_in_corpus("udisk-compiled.qvu", file);
    const ReadResult udisk = parse_udisk_file(file, s, "j.qvu");
    ASSERT_TRUE(udisk.ok());
    EXPECT_EQ(udisk.count, 2);  // the unchecked row is not printed
    EXPECT_EQ(udisk.settings.density, 11);
    b = udisk.records.head();
    for (const SegmentNode& record : printer.records) {
        // Records that would not be printed are absent from the udisk file, so skipping them here
        // keeps both walks in step.
        if (!printing::is_printable(record)) {
            continue;
        }
        ASSERT_NE(b, nullptr);
        // The file carries the text's length a second time.
        SegmentNode a = record;
        a.file_text_length = a.text_length;
        // Both sides are encoded into 106-byte buffers cut to the length the encoder returns, so
        // every field the printer sees is compared at once.
        Bytes ra(106), rb(106);
        ra.resize(printing::encode_segment_record(a, ra.data()));
        rb.resize(printing::encode_segment_record(*b, rb.data()));
        EXPECT_EQ(rb, ra);
        b = b->next;
    }
    // No record may be read beyond those the printer form has.
    EXPECT_EQ(b, nullptr);
}

}  // namespace
}  // namespace qvprt::files

/*
 * Tests encode_udisk_file and write_udisk_block, which write a compiled job as blocks. Each block
 * is a 9-byte header, the job-stream records and a closing 'E', and the header's bytes 2 and 3
 * hold the block's length big-endian. UdiskTest builds segment lists with chosen text lengths. It
 * also marks spare15, spare16 and file_text_length, so the tests can check that the file writes
 * its own values while the job's nodes keep theirs. The cases cover where blocks split, the record
 * bytes, the density byte at offset 6, and rows left out for being disabled or empty.
 */
#include "printing/udisk_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printing/job_stream.h"
#include "text/bytes.h"

namespace qvprt::printing {
namespace {

using model::SegmentNode;
using Bytes = std::vector<std::uint8_t>;

class UdiskTest : public ::testing::Test {
  protected:
    // Each length gives a record of that many 'x'. A record in the file takes 55 bytes plus its
    // text, so a 50-byte text takes 105.
    void Make(const std::vector<int>& text_lengths) {
        SegmentNode* tail = nullptr;
        for (int len : text_lengths) {
            tail = list_.push_back(settings);
            head = list_.head();
            text::copy_field(tail->text, std::string(static_cast<std::size_t>(len), 'x'));
            tail->text_length = static_cast<std::uint8_t>(len);
            tail->spare15 = 7;
            tail->spare16 = 8;
            tail->file_text_length = 99;
        }
    }
    // The blocks of a file, split by the lengths in their own headers.
    static std::vector<Bytes> Blocks(const Bytes& file) {
        std::vector<Bytes> blocks;
        // At least 4 bytes must remain to read a length at at + 2. A zero length would never
        // advance, and one past the end would overrun, so both end the split as failures.
        for (std::size_t at = 0; at + 4 <= file.size();) {
            const std::size_t len = text::get_be16(file.data() + at + 2);
            if (len == 0 || at + len > file.size()) {
                ADD_FAILURE() << "bad block length at " << at;
                break;
            }
            blocks.emplace_back(file.begin() + static_cast<long>(at),
                                file.begin() + static_cast<long>(at + len));
            at += len;
        }
        return blocks;
    }

    model::JobSettings settings;
    model::SegmentList list_;
    SegmentNode* head = nullptr;
};

TEST_F(UdiskTest, BlockSplits) {
    struct Case {
        const char* name;
        std::vector<int> lengths;
        std::vector<std::size_t> block_sizes;
        std::vector<std::uint16_t> length_fields;
    };
    // 583 × 105 + 104 + 56 + 56 = 61431 record bytes; with the 9-byte header that makes 61440 and
    // with 'E' 61441. The last 1-byte record opens block two: 9 + 56 + 1 = 66.
    std::vector<int> full(583, 50);
    full.insert(full.end(), {49, 1, 1, 1});  // 9 + 61431 record bytes fill the first block exactly
    // 3 × 65 + 10 = 205. For 700 records, 585 × 105 + 10 = 61435, since a 586th record would reach
    // 61530; the other 115 give 115 × 105 + 10 = 12085.
    const Case cases[] = {
        {"three short records", {10, 10, 10}, {205}, {0x00CD}},
        {"700 records of 50 bytes", std::vector<int>(700, 50), {61435, 12085}, {0xEFFB, 0x2F35}},
        {"block of exactly 61440 bytes before its E", full, {61441, 66}, {0xF001, 66}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.lengths);
        const Bytes file = encode_udisk_file(layout::stored_job(settings, head));
        const auto blocks = Blocks(file);
        ASSERT_EQ(blocks.size(), c.block_sizes.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].size(), c.block_sizes[i]);
            EXPECT_EQ(text::get_be16(blocks[i].data() + 2), c.length_fields[i]);
            EXPECT_EQ(blocks[i].back(), 'E');
            // Every header byte but the length is the same in every block.
            const Bytes expected_header = {0x02, 0x41, blocks[i][2], blocks[i][3], 0x01,
                                           'C',  0x09, 0x00,         0x00};
            EXPECT_EQ(Bytes(blocks[i].begin(), blocks[i].begin() + 9), expected_header);
        }
        // The file sets these in what it writes; the job it was given keeps its own.
        for (SegmentNode* n = head; n != nullptr; n = n->next) {
            EXPECT_EQ(n->spare15, 7);
            EXPECT_EQ(n->spare16, 8);
            EXPECT_EQ(n->file_text_length, 99);
        }
        // Make appends, so the list is emptied before the next case.
        list_.clear();
        head = nullptr;
    }
}

TEST_F(UdiskTest, BlockRecordsAreTheJobStreamRecords) {
    Make({3, 5});
    // Makes the second record's first two text bytes a pair of high-bit bytes, which its record
    // counts as one wide character.
    head->next->text[0] = '\xb0';
    head->next->text[1] = '\xa1';
    const Bytes file = encode_udisk_file(layout::stored_job(settings, head));
    // 9 header bytes, records of 55 + 3 and 55 + 5, and the closing 'E'.
    ASSERT_EQ(file.size(), 9u + 58 + 60 + 1);
    Bytes records(file.begin() + 9, file.end() - 1);
    Bytes expected(58 + 60);
    // The expected records are built from copies, so the job's own nodes keep 7, 8 and 99.
    SegmentNode in_file[] = {*head, *head->next};
    for (SegmentNode& n : in_file) {
        n.spare15 = n.spare16 = 0;
        n.file_text_length = n.text_length;
    }
    const std::size_t first = encode_segment_record(in_file[0], expected.data());
    encode_segment_record(in_file[1], expected.data() + first);
    EXPECT_EQ(records, expected);
    EXPECT_EQ(records[58 + 12], 1);  // the printer's count of wide characters
    EXPECT_EQ(records[58 + 34], 0);  // spare15, spare16, file_text_length as the file sets them
    EXPECT_EQ(records[58 + 35], 0);
    EXPECT_EQ(records[58 + 36], 5);
}

TEST_F(UdiskTest, DensityByte) {
    // Below 10 the byte is the density itself; in these cases from 10 on it is the density plus 7,
    // so 10 gives 17 (0x11) and 15 gives 22 (0x16).
    const std::pair<int, std::uint8_t> cases[] = {
        {1, 0x01}, {9, 0x09}, {10, 0x11}, {12, 0x13}, {15, 0x16}};
    Make({1});
    for (const auto& [density, byte] : cases) {
        settings.density = static_cast<std::uint8_t>(density);
        const Bytes file = encode_udisk_file(layout::stored_job(settings, head));
        ASSERT_GT(file.size(), 6u);
        EXPECT_EQ(file[6], byte) << "density " << density;
    }
}

TEST_F(UdiskTest, UnprintableRowsAreSkippedAndNothingPrintableGivesAnEmptyFile) {
    // Rows 1, 3 and 5 have no text and row 2 is disabled, so only row 4 can print.
    Make({0, 4, 0, 6, 0});
    head->next->enabled = 0;
    Bytes file;
    // Starting at row 4 (0-based) leaves only the empty last row, so nothing is written and 0 is
    // returned.
    EXPECT_EQ(write_udisk_block(file, layout::stored_job(settings, head), 4), 0);
    EXPECT_TRUE(file.empty());
    // Starting at 0 returns 5, the row count here. It writes one block of 9 + (55 + 6) + 1 bytes.
    EXPECT_EQ(write_udisk_block(file, layout::stored_job(settings, head), 0), 5);
    EXPECT_EQ(file.size(), 9u + 61 + 1);  // only the fourth row is enabled and has text

    head->next->next->next->enabled = 0;
    // With row 4 disabled too, nothing can print and the whole file is empty.
    EXPECT_TRUE(encode_udisk_file(layout::stored_job(settings, head)).empty());
}

}  // namespace
}  // namespace qvprt::printing

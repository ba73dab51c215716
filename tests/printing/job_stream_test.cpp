/*
 * Checks the bytes send_job produces and how it hands them to the driver callback. The JobTest
 * fixture builds records in list_, wraps them with layout::stored_job and stores every transfer it
 * is given, refusing transfers past refuse_from when that is set. A record with a text of n bytes
 * takes 55 + n bytes after a 9-byte header, and the stream ends in an 'E'. The tests trace these
 * sums into transfer sizes, the 61440-byte limit and the closing empty transfer. Looping tests
 * clear transfers, list_ and head first, since the fixture keeps all three between calls.
 */
#include "printing/job_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/bytes.h"

namespace qvprt::printing {
namespace {

using model::SegmentNode;
using Bytes = std::vector<std::uint8_t>;
using Status = SendResult::Status;

// A full success, where records counts every record walked, skipped ones included, as
// SkippedRecordsAreStillCounted shows.
SendResult Sent(int records) {
    return {Status::Sent, records};
}

// A list of records with the given text lengths, owned by the fixture.
class JobTest : public ::testing::Test {
  protected:
    // Reads list_.head() after each push so head is the first record. With no lengths, head keeps
    // its old value, which is why callers null it first.
    SegmentNode* Make(const std::vector<int>& text_lengths) {
        SegmentNode* tail = nullptr;
        for (int len : text_lengths) {
            tail = list_.push_back(settings);
            head = list_.head();
            text::copy_field(tail->text, std::string(static_cast<std::size_t>(len), 'x'));
            tail->text_length = static_cast<std::uint8_t>(len);
        }
        return head;
    }
    // Each transfer is stored before the callback answers, so transfers counts attempts, refused
    // ones included. With refuse_from 1 the first transfer is accepted (size 1) and the second
    // refused (size 2).
    SendResult Send(int start = 0) {
        return send_job(layout::stored_job(settings, head), start,
                        [this](const std::uint8_t* b, std::size_t n) {
                            transfers.emplace_back(b, b + n);
                            return refuse_from < 0 ||
                                   static_cast<int>(transfers.size()) <= refuse_from;
                        });
    }
    std::vector<std::size_t> Sizes() const {
        std::vector<std::size_t> v;
        for (const auto& t : transfers) {
            v.push_back(t.size());
        }
        return v;
    }

    model::JobSettings settings;
    model::SegmentList list_;
    SegmentNode* head = nullptr;
    std::vector<Bytes> transfers;
    int refuse_from = -1;  // the driver refuses transfers after this many
};

TEST_F(JobTest, WorkedExampleByteForByte) {
    Make({2});
    head->text[0] = 'A';
    head->text[1] = '1';
    head->font_size = 3;
    // 9 header bytes, 55 record bytes, the 2 text bytes and the closing 'E' make 67, the total
    // that bytes 2 and 3 of the header hold.
    const Bytes expected = {
        0x02, 0x41, 0x00, 0x43, 0x01, 0x43, 0x09, 0x00, 0x00,  // header
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x4E,  //
        0x54, 0x55, 0x42, 0x00, 0x32, 0x30, 0x00, 0x00, 0x34, 0x00, 0x00,                    //
        0x31, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0xF0,                                //
        0x00, 0x00, 0x00, 0x02, 0x30, 0x34, 0x03, 0x00,                                      //
        0x30, 0x30, 0x30, 0x31, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,        //
        0x41, 0x31,                                                                          //
        0x45};
    ASSERT_EQ(expected.size(), 67u);
    EXPECT_EQ(layout::stored_job(settings, head).stream_bytes, 67);
    // Small enough for one transfer, the job goes out whole, followed by the empty transfer that
    // ends it.
    EXPECT_EQ(Send(), Sent(1));
    ASSERT_EQ(transfers.size(), 2u);
    EXPECT_EQ(transfers[0], expected);
    EXPECT_TRUE(transfers[1].empty());
}

TEST_F(JobTest, TransferSplits) {
    struct Case {
        std::vector<int> lengths;
        std::vector<std::size_t> sizes;  // the empty transfer included
        int total;
    };
    // Transfers hold whole records up to 4096 bytes. For 100 records of 50, the first holds 9 + 38
    // × 105 = 3999, since a 39th record would reach 4104. The next holds 39 × 105 = 4095, and the
    // last 23 × 105 + 'E' = 2416. The 'E' may push a full transfer to 4097.
    const Case cases[] = {
        {{10, 10, 10}, {205, 0}, 205},
        {std::vector<int>(100, 50), {3999, 4095, 2416, 0}, 10510},
        // 9 + 38 * 105 + (55 + 42): 4096 bytes before the 'E'.
        {[] {
             std::vector<int> v(38, 50);
             v.push_back(42);
             return v;
         }(),
         {4097, 0},
         4097},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        transfers.clear();
        list_.clear();
        head = nullptr;
        Make(c.lengths);
        EXPECT_EQ(Send(), Sent(static_cast<int>(c.lengths.size())));
        EXPECT_EQ(Sizes(), c.sizes);
        EXPECT_EQ(text::get_be16(transfers[0].data() + 2), c.total);
        EXPECT_EQ(transfers[c.sizes.size() - 2].back(), 'E');
    }
}

TEST_F(JobTest, LargestJobIsSentAndOneByteMoreRefused) {
    // 10 + 583 * 105 = 61225; three more records of 55 + n fill the rest.
    struct Case {
        std::vector<int> tail;
        int size;
        SendResult result;
    };
    // 9 + 583 × 105 + 'E' = 61225. Adding 103 + 56 + 56 reaches 61440 exactly, and a first text
    // one byte longer gives 61441.
    const Case cases[] = {{{48, 1, 1}, 61440, Sent(586)},
                          {{49, 1, 1}, 61441, {Status::TooLarge, 0}}};
    for (const auto& c : cases) {
        transfers.clear();
        list_.clear();
        head = nullptr;
        std::vector<int> lengths(583, 50);
        lengths.insert(lengths.end(), c.tail.begin(), c.tail.end());
        Make(lengths);
        EXPECT_EQ(layout::stored_job(settings, head).stream_bytes, c.size);
        EXPECT_EQ(Send(), c.result);
        if (c.result.status == Status::TooLarge) {
            EXPECT_TRUE(transfers.empty());
        } else {
            std::size_t sum = 0;
            for (const auto& t : transfers) {
                EXPECT_LE(t.size(), 4097u);
                sum += t.size();
            }
            EXPECT_EQ(sum, 61440u);
            EXPECT_TRUE(transfers.back().empty());
        }
    }
}

TEST_F(JobTest, NothingPrintable) {
    struct Case {
        std::vector<int> lengths;
        bool disable;
    };
    // An empty list, records with no text, and unticked records all leave just the header and 'E'
    // (10 bytes), and nothing is sent.
    for (const Case& c : {Case{{}, false}, Case{{0, 0}, false}, Case{{5, 7}, true}}) {
        transfers.clear();
        list_.clear();
        head = nullptr;
        Make(c.lengths);
        for (SegmentNode* n = head; c.disable && n != nullptr; n = n->next) {
            n->enabled = 0;
        }
        EXPECT_EQ(layout::stored_job(settings, head).stream_bytes, 10);
        EXPECT_EQ(Send(), (SendResult{Status::Nothing, 0}));
        EXPECT_TRUE(transfers.empty());
    }
}

TEST_F(JobTest, SkippedRecordsAreStillCounted) {
    Make({3, 0, 4});
    EXPECT_EQ(Send(), Sent(3));
    // The empty record adds no bytes: 9 + (55 + 3) + (55 + 4) + 'E'.
    EXPECT_EQ(Sizes(), (std::vector<std::size_t>{9 + 58 + 59 + 1, 0}));
}

TEST_F(JobTest, RefusedTransferStopsTheJob) {
    struct Case {
        int refuse_from;
        std::size_t attempted;
    };
    // 100 records: three data transfers and the empty one.
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 3}, Case{3, 4}}) {
        transfers.clear();
        list_.clear();
        head = nullptr;
        Make(std::vector<int>(100, 50));
        refuse_from = c.refuse_from;
        // Refusing any transfer, even the closing empty one, fails the job with no records
        // reported, and nothing is tried after it.
        EXPECT_EQ(Send(), (SendResult{Status::Failed, 0}));
        EXPECT_EQ(transfers.size(), c.attempted);
    }
}

// The stream carries the printer's count (bytes of 0xA0 or more, halved), whatever the record
// holds, and measuring the job's size leaves the records alone.
TEST_F(JobTest, WideCharCountAndRepeat) {
    Make({6, 1, 4});
    text::copy_field(head->text, "AB\xb0\xa1\xd6\xd0");
    head->next->text[0] = '\xb0';
    text::copy_field(head->next->next->text, "\x81\xa0\x81\xa0");  // two characters ending in A0
    for (model::SegmentNode* n = head; n != nullptr; n = n->next) {
        n->wide_char_count = 7;
    }
    set_repeat(*head, 300);
    // Only measures the size, so the next line can check that wide_char_count is left as it was.
    layout::stored_job(settings, head).stream_bytes;
    EXPECT_EQ(head->wide_char_count, 7);
    Send();
    // Repeat 300 is 0x012C, high byte first, at offsets 30 and 31 of the first record, which
    // starts after the 9-byte header.
    EXPECT_EQ(transfers[0][9 + 30], 0x01);
    EXPECT_EQ(transfers[0][9 + 31], 0x2C);
    // The first text has four bytes of 0xA0 or more, halved: 2. The next records start 55 + 6 and
    // then 55 + 1 bytes later.
    EXPECT_EQ(transfers[0][9 + 12], 2);
    EXPECT_EQ(transfers[0][9 + 61 + 12], 0);       // a single stray byte counts for nothing
    EXPECT_EQ(transfers[0][9 + 61 + 56 + 12], 1);  // 0xA0 counts for the printer
}

}  // namespace
}  // namespace qvprt::printing

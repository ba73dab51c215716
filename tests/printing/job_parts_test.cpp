#include "printing/job_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printing/job_stream.h"
#include "printing/sim_printer.h"
#include "printing/udisk_file.h"
#include "text/bytes.h"

namespace qvprt::printing {
namespace {

using model::SegmentNode;
using Bytes = std::vector<std::uint8_t>;

// Row i's text at `len` bytes: "r<row>" then 'x's, cut to its length.
std::string Label(std::size_t i, int len) {
    std::string t = "r" + std::to_string(i + 1);
    t.resize(static_cast<std::size_t>(len), 'x');
    return t;
}

// Records with texts of the given lengths, every one ticked unless its length is negative (an
// unticked row of that length).
layout::CompiledJob Job(const std::vector<int>& lengths, int copies = 1) {
    model::JobSettings settings;
    settings.copies = copies;
    std::vector<SegmentNode> records;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        SegmentNode n;
        const int len = lengths[i] < 0 ? -lengths[i] : lengths[i];
        text::copy_field(n.text, Label(i, len));
        n.text_length = static_cast<std::uint8_t>(len);
        n.enabled = lengths[i] >= 0 ? 1 : 0;
        n.length_dots = 240;
        records.push_back(n);
    }
    return layout::stored_job(settings, std::move(records), layout::Form::Printer);
}

// The rows a stream holds, by the "r<row>" at the start of each text.
std::vector<std::string> RowsIn(const Bytes& stream) {
    std::vector<std::string> rows;
    for (std::size_t at = model::kStreamHeaderBytes; at + model::kStreamRecordBytes < stream.size();) {
        const std::size_t n = stream[at + model::kStreamTextLengthAt];
        const std::string t(reinterpret_cast<const char*>(stream.data()) + at +
                                model::kStreamRecordBytes,
                            n);
        rows.push_back(t.substr(0, t.find('x')));
        at += model::kStreamRecordBytes + n;
    }
    return rows;
}

Bytes Send(const layout::CompiledJob& job, const PrintStream& s) {
    Bytes out;
    const SendResult r = send_part(job, s, [&out](const std::uint8_t* b, std::size_t n) {
        out.insert(out.end(), b, b + n);
        return true;
    });
    EXPECT_EQ(r.status, SendResult::Status::Sent);
    EXPECT_EQ(r.records, s.part.end);
    return out;
}

std::vector<JobPart> UdiskBlocks(const layout::CompiledJob& job) {
    std::vector<JobPart> blocks;
    Bytes file;
    int start = 0;
    for (int next = 0; (next = write_udisk_block(file, job, start)) != 0; start = next) {
        blocks.push_back(next_part(job, start, kUdiskPartRoom));
        EXPECT_EQ(blocks.back().end, next);
        if (next >= static_cast<int>(job.records.size())) {
            break;
        }
    }
    EXPECT_EQ(file, encode_udisk_file(job));
    return blocks;
}

// A print's parts are the U-disk file's blocks, save where a block would fill the printer's buffer
// with its closing byte: the buffer takes 61440 bytes, the file's block 61441.
TEST(JobParts, PartsAreTheUdiskBlocks) {
    struct Case {
        const char* name;
        std::vector<int> lengths;
        std::vector<int> part_ends;   // print
        std::vector<int> block_ends;  // U-disk
    };
    std::vector<int> mixed;
    for (int i = 0; i < 2000; ++i) {
        mixed.push_back(i % 7 == 3 ? -20 : 5 + i % 46);  // every 7th row unticked
    }
    std::vector<int> block_full(583, 50);
    block_full.insert(block_full.end(), {49, 1, 1, 1, 8});  // 9 + 61431 bytes: a block of 61441
    std::vector<int> stream_full(583, 50);
    stream_full.insert(stream_full.end(), {48, 1, 1, 1, 8});  // 9 + 61430 + 'E' = 61440
    const Case cases[] = {
        {"mixed", mixed, {}, {}},
        {"block of 61441", block_full, {585, 588}, {586, 588}},
        {"stream of 61440", stream_full, {586, 588}, {586, 588}},
        {"one record", {3}, {1}, {1}},
        {"unticked tail", {3, -5, -5}, {3}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const layout::CompiledJob job = Job(c.lengths);
        const std::vector<JobPart> parts = cut_parts(job, kPrintPartRoom);
        const std::vector<JobPart> blocks = UdiskBlocks(job);
        std::vector<int> part_ends, block_ends;
        for (const JobPart& p : parts) {
            part_ends.push_back(p.end);
            EXPECT_LE(p.bytes, model::kMaxJobBytes);
        }
        for (const JobPart& b : blocks) {
            block_ends.push_back(b.end);
        }
        if (c.part_ends.empty()) {
            EXPECT_EQ(part_ends, block_ends);
            EXPECT_GE(parts.size(), 3u);
        } else {
            EXPECT_EQ(part_ends, c.part_ends);
            EXPECT_EQ(block_ends, c.block_ends);
        }
        // Part after part, the printer gets every ticked record once, in order.
        std::vector<std::string> sent, want;
        for (const PrintStream& s : plan_print(job)) {
            const Bytes stream = Send(job, s);
            EXPECT_EQ(static_cast<int>(stream.size()), s.part.bytes);
            EXPECT_EQ(text::get_be16(stream.data() + 2), s.part.bytes);
            for (std::string& r : RowsIn(stream)) {
                sent.push_back(std::move(r));
            }
        }
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            if (c.lengths[i] > 0) {
                const std::string t = Label(i, c.lengths[i]);
                want.push_back(t.substr(0, t.find('x')));
            }
        }
        EXPECT_EQ(sent, want);
    }
}

TEST(JobParts, CopiesRepeatTheWholeJobInOrder) {
    // One part: the printer makes the copies, as it always has.
    const layout::CompiledJob small = Job({5, 5}, 3);
    const std::vector<PrintStream> one = plan_print(small);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(Send(small, one[0])[4], 3);
    // ... and the very transfers a print of the whole job always sent.
    std::vector<Bytes> whole, part;
    auto into = [](std::vector<Bytes>& v) {
        return [&v](const std::uint8_t* b, std::size_t n) {
            v.emplace_back(b, b + n);
            return true;
        };
    };
    const layout::CompiledJob fills = Job(std::vector<int>(583, 50), 3);
    send_job(fills, 0, into(whole));
    send_part(fills, plan_print(fills).at(0), into(part));
    EXPECT_EQ(part, whole);
    EXPECT_EQ(whole.size(), 16u);  // 39 records a transfer, the last with the 'E', the empty one

    // Several parts: part 1, part 2, then again, each stream asking for one copy.
    const layout::CompiledJob large = Job(std::vector<int>(700, 50), 2);
    const std::vector<PrintStream> plan = plan_print(large);
    ASSERT_EQ(plan.size(), 4u);
    std::vector<std::string> sent;
    for (const PrintStream& s : plan) {
        const Bytes stream = Send(large, s);
        EXPECT_EQ(stream[4], 1);
        const std::vector<std::string> rows = RowsIn(stream);
        sent.push_back(rows.front() + "-" + rows.back());
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"r1-r585", "r586-r700", "r1-r585", "r586-r700"}));
    EXPECT_EQ(plan[2].copy, 1);
}

TEST(JobParts, RangesPickRowsByTheirNumbers) {
    // Row 3 is unticked.
    std::vector<int> lengths(600, 50);
    lengths[2] = -50;
    const layout::CompiledJob job = Job(lengths);
    struct Case {
        PrintRange range;
        std::size_t records;
        const char* first;
        const char* last;
    } cases[] = {
        {{PrintRange::Kind::Ticked}, 599, "r1", "r600"},
        {{PrintRange::Kind::All}, 600, "r1", "r600"},
        {{PrintRange::Kind::Segments, 120, 480}, 361, "r120", "r480"},
        {{PrintRange::Kind::Segments, 1, 3}, 2, "r1", "r2"},
        {{PrintRange::Kind::Segments, 3, 3}, 0, "", ""},
        {{PrintRange::Kind::Segments, 590, 9999}, 11, "r590", "r600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const layout::CompiledJob picked = select_range(job, c.range);
        EXPECT_EQ(picked.summary.segments, static_cast<std::int64_t>(c.records));
        std::vector<std::string> sent;
        for (const PrintStream& s : plan_print(picked)) {
            for (std::string& r : RowsIn(Send(picked, s))) {
                sent.push_back(std::move(r));
            }
        }
        ASSERT_EQ(sent.size(), c.records);
        if (c.records > 0) {
            EXPECT_EQ(sent.front(), c.first);
            EXPECT_EQ(sent.back(), c.last);
        }
    }
}

// The simulated printer is busy while it feeds a job's material, and then ready.
TEST(SimPrinterTest, BusyForTheMaterialFed) {
    VirtualClock clock;
    SimPrinter sim;
    sim.clock = &clock;
    sim.behaviour.feed_dots_per_second = 1200;  // 100 mm a second
    const layout::CompiledJob job = Job({5, 5, 5}, 2);  // 3 x 240 dots, twice: 1440 dots, 1.2 s
    Bytes stream;
    send_job(job, 0, [&](const std::uint8_t* b, std::size_t n) {
        stream.insert(stream.end(), b, b + n);
        return true;
    });
    EXPECT_EQ(stream_feed_dots(stream), 1440);

    auto status = [&sim]() {
        std::uint32_t n = 2;
        const std::uint8_t query[2] = {0x01, 'A'};
        sim.CH375WriteData(0, query, &n);
        std::uint8_t reply[9] = {};
        n = 9;
        sim.CH375ReadData(0, reply, &n);
        return static_cast<char>(reply[0]);
    };
    sim.CH375OpenDevice(0);
    EXPECT_EQ(status(), 'N');
    std::uint32_t n = static_cast<std::uint32_t>(stream.size());
    sim.CH375WriteData(0, stream.data(), &n);
    n = 0;
    sim.CH375WriteData(0, stream.data(), &n);
    EXPECT_EQ(status(), 'B');
    clock.Advance(1199);
    EXPECT_EQ(status(), 'B');
    clock.Advance(1);
    EXPECT_EQ(status(), 'N');
}

}  // namespace
}  // namespace qvprt::printing

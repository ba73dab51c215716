/*
 * Checks parse_udisk_file against files built two ways: whole jobs written by
 * printing::encode_udisk_file, and raw blocks put together byte by byte by Block and Concat. A
 * round trip must give back the job settings and exactly the printable records, byte for byte as
 * RecordBytes encodes them. The material indexes must follow the records' text. Each malformed
 * file must be refused with its own ReadError, no records, and a message that names the file. The
 * hand-made cases change Block's layout at fixed offsets: a 9-byte header, then records of 55
 * bytes plus their text, then a closing 'E'.
 */
#include "files/udisk_reader.h"

#include <gtest/gtest.h>

#include "file_test_util.h"
#include "printing/job_stream.h"
#include "printing/udisk_file.h"
#include "text/gbk.h"

namespace qvprt::files {
namespace {

using model::SegmentNode;
using namespace testing;

// A record as the file carries it: the file sets the text's length a second time.
Bytes RecordBytes(SegmentNode n) {
    // n is taken by value, so the caller's node stays as it was. Giving both length fields the
    // same value lets a written node and a read-back node encode alike.
    n.file_text_length = n.text_length;
    // A record is 55 bytes before its text (37 bytes, the length byte, then 17, as Block lays it
    // out), so 106 bytes hold the longest text. The buffer is then cut to the size the encoder
    // reports.
    Bytes b(55 + 51);
    b.resize(printing::encode_segment_record(n, b.data()));
    return b;
}

// Written and read back, the printable records and the job settings come back, over any number
// of blocks.
TEST(UdiskReader, RoundTrip) {
    struct Case {
        const char* name;
        std::vector<int> lengths;
        const char* corpus_name;
    };
    // 700 records of 55 + 50 = 105 bytes come to 73,500 bytes, more than a 16-bit block length can
    // give one block, so the writer has to split them.
    const Case cases[] = {
        {"one block with unprintable rows", {3, 0, 7, 50, 1}, "udisk-one-block.qvu"},
        {"two blocks", std::vector<int>(700, 50), "udisk-two-blocks.qvu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::JobSettings s;
        s.copies = 3;
        s.cut_mode = 'L';
        s.density = 12;
        s.spacing = 5;
        s.arrangement = 1;
        RecordList list(s, c.lengths);
        // k gives each record different flags, sizes and repeats, so a field that the reader
        // shifts or drops between records shows up in the byte comparison.
        int k = 0;
        for (SegmentNode* n = list.head(); n != nullptr; n = n->next, ++k) {
            text::copy_field(n->material, "LAB");
            text::copy_field(n->material_param, "9");
            n->serial_padded = static_cast<std::uint8_t>(k % 2);
            // The check after reading expects the reader to set has_serial from serial_padded, so
            // the two are made equal here.
            n->has_serial = n->serial_padded;
            n->font_size = static_cast<std::uint8_t>(k % 7);
            n->char_scale = static_cast<std::uint8_t>(k % 3);
            // 1 + k % 100 keeps every repeat within 1 to 100.
            set_repeat(*n, 1 + k % 100);
            n->length_dots = static_cast<std::uint16_t>(72 + k);
            text::copy_field(n->serial_start, "A1");
            text::copy_field(n->serial_end, "A9");
        }
        // The fourth record is disabled and must not come back; both cases have at least five
        // records, so this node exists.
        list.head()->next->next->next->enabled = 0;
        const Bytes file = printing::encode_udisk_file(layout::stored_job(s, list.head()));
        keep_in_corpus(c.corpus_name, file);

        // Default settings go in, so each setting checked below can only have come from the file.
        const ReadResult r = parse_udisk_file(file, model::JobSettings{}, "job.qvu");
        ASSERT_TRUE(r.ok()) << text::gbk_to_utf8(r.message);
        EXPECT_EQ(r.kind, FileKind::Udisk);
        EXPECT_EQ(r.settings.copies, 3);
        EXPECT_EQ(r.settings.cut_mode, 'L');
        EXPECT_EQ(r.settings.density, 12);
        EXPECT_EQ(r.settings.spacing, 5);
        EXPECT_EQ(r.settings.arrangement, 1);
        // Block's header has no material field; both indexes come from the records' "LAB" and "9".
        EXPECT_EQ(r.settings.material_index, 1);
        EXPECT_EQ(r.settings.material_param_index, 1);
        EXPECT_TRUE(r.external_font);
        const SegmentNode* b = r.records.head();
        int printable = 0;
        // Walks the written list, skips what is_printable refuses, and expects the read list to
        // hold the rest in the same order.
        for (const SegmentNode* a = list.head(); a != nullptr; a = a->next) {
            if (!printing::is_printable(*a)) {
                continue;
            }
            ++printable;
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(RecordBytes(*b), RecordBytes(*a));
            EXPECT_EQ(b->has_serial, a->serial_padded);
            b = b->next;
        }
        // Nothing may be left over on the read side, and count must equal the number of printable
        // records.
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(r.count, printable);
    }
}

TEST(UdiskReader, MaterialPositionsComeFromTheRecords) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> records;  // material, parameter
        std::optional<int> material_index;
        std::optional<int> param_index;
    };
    // A later known material or parameter replaces the earlier index, while an unknown one leaves
    // what the earlier records gave, as the last two cases show.
    const Case cases[] = {
        {{{"TUB", "3"}}, 0, 0},
        {{{"TUB", "6"}}, 0, 3},
        {{{"LAB", "6"}}, 1, 0},
        {{{"LAB", "12"}}, 1, 2},
        {{{"SHR", "5"}}, 2, 2},
        {{{"XYZ", "5"}}, std::nullopt, std::nullopt},
        {{{"LAB", "4"}}, 1, std::nullopt},
        {{{"TUB", "5"}, {"XYZ", "3"}}, 0, 2},  // the unknown material leaves both
        {{{"TUB", "5"}, {"LAB", "4"}}, 1, 2},  // the unknown parameter leaves it
    };
    for (const Case& c : cases) {
        model::JobSettings s;
        // One record per entry, each with a one-byte text.
        RecordList list(s, std::vector<int>(c.records.size(), 1));
        SegmentNode* n = list.head();
        for (const auto& [material, param] : c.records) {
            text::copy_field(n->material, material);
            text::copy_field(n->material_param, param);
            n = n->next;
        }
        const ReadResult r = parse_udisk_file(
            printing::encode_udisk_file(layout::stored_job(s, list.head())), s, "job.qvu");
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.settings.material_index, c.material_index) << c.records.back().first;
        EXPECT_EQ(r.settings.material_param_index, c.param_index) << c.records.back().second;
    }
}

// A block with the default header and records of the given text lengths (each record zero but
// for its text length), its length field and 'E' as they should be.
Bytes Block(const std::vector<int>& lengths) {
    // The marker bytes come first, then two length bytes that are filled in last. Copies 1, cut
    // 'C', density 9, spacing 0 and arrangement 0 follow at offsets 4 to 8.
    Bytes b = {0x02, 0x41, 0, 0, 0x01, 'C', 0x09, 0x00, 0x00};
    for (int len : lengths) {
        // Written in order rather than by index: GCC 10 at -O3 takes an index for a possible
        // null dereference.
        b.insert(b.end(), 37, 0);
        // The text length sits at offset 37 of each record.
        b.push_back(static_cast<std::uint8_t>(len));
        b.insert(b.end(), 17 + static_cast<std::size_t>(len), 0);
    }
    b.push_back('E');
    // Written last so that it counts the whole block, header and 'E' included: Block({}) is 10
    // bytes.
    text::put_be16(b.data() + 2, static_cast<std::uint16_t>(b.size()));
    return b;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(UdiskReader, BadFilesAreRefusedWithTheirMessage) {
    struct Case {
        const char* name;
        Bytes file;
        ReadError error;
    };
    // good is 125 bytes: 9 of header, records of 57 and 58 bytes, and the 'E'.
    const Bytes good = Block({2, 3});
    Bytes second_header = Concat(good, good);
    // Changes the second byte of the second block's header.
    second_header[good.size() + 1] = 0x42;
    Bytes short_length = Concat(good, Block({}));
    // A length of 9 covers only the header and leaves no room for the closing 'E'.
    text::put_be16(short_length.data() + good.size() + 2, 9);
    Bytes long_length = good;
    text::put_be16(long_length.data() + 2, static_cast<std::uint16_t>(good.size() + 1));
    Bytes overrun = good;  // the second record claims one byte more than the block holds
    // The second record starts at 9 + 57 = 66, and its length byte is at 66 + 37. Claiming 4
    // instead of 3 makes the record reach over the 'E'.
    overrun[9 + 57 + 37] = 4;
    Bytes overrun_header = Block({});  // 20 bytes left for a record that needs 55
    // The 20 bytes go in before the 'E' and the length is recomputed, so only the record's own
    // size is wrong.
    overrun_header.insert(overrun_header.end() - 1, 20, 0);
    text::put_be16(overrun_header.data() + 2, static_cast<std::uint16_t>(overrun_header.size()));
    Bytes long_text = Block({51});
    Bytes no_end = good;
    no_end.back() = 'F';
    Bytes density_16 = good;
    density_16[6] = 0x10;
    Bytes copies_0 = good;
    copies_0[4] = 0;
    Bytes copies_21 = good;
    copies_21[4] = 21;
    Bytes cut_x = good;
    cut_x[5] = 'X';
    // A later block's settings byte by byte: copies, cut, density, spacing, arrangement.
    std::vector<Bytes> differing;
    // Flips the low bit of each of the second block's settings in turn, so each case differs from
    // the first block in exactly one setting.
    for (std::size_t at = 4; at <= 8; ++at) {
        Bytes two = Concat(good, good);
        two[good.size() + at] ^= 1;
        differing.push_back(two);
    }
    Bytes density_0 = Concat(good, good);
    // A density of 0 in a later block is expected to count as differing from the first block, not
    // as a bad setting.
    density_0[good.size() + 6] = 0;
    // 19 bytes that do not start like Block's header; the reader has to name this another kind of
    // file rather than a damaged one.
    Bytes project = {0x00, 0x00, 0x00, 0x00, 0x09, 'C',  0x00, 0x00, 0x00, 0x00,
                     0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // A short first header is TruncatedHeader, while a short later one is TruncatedBlock. The 1001
    // records pass each block's own checks and fail only on the total.
    const Case cases[] = {
        {"empty", {}, ReadError::TruncatedHeader},
        {"header cut short", Bytes(good.begin(), good.begin() + 8), ReadError::TruncatedHeader},
        {"a project file", project, ReadError::NotUdiskFile},
        {"second block header", second_header, ReadError::BadBlockHeader},
        {"second block cut in its header", Concat(good, {0x02, 0x41, 0x00}),
         ReadError::TruncatedBlock},
        {"block length 9", short_length, ReadError::BadBlockLength},
        {"block longer than the file", long_length, ReadError::TruncatedBlock},
        {"record overruns the block", overrun, ReadError::BlockOverrun},
        {"record header overruns the block", overrun_header, ReadError::BlockOverrun},
        {"text length 51", long_text, ReadError::TextTooLong},
        {"block without E", no_end, ReadError::BadBlockEnd},
        {"density byte 0x10", density_16, ReadError::BadSetting},
        {"copies 0", copies_0, ReadError::BadSetting},
        {"copies 21", copies_21, ReadError::BadSetting},
        {"cut mode X", cut_x, ReadError::BadSetting},
        {"a block without records", Block({}), ReadError::EmptyBlock},
        {"a second block without records", Concat(good, Block({})), ReadError::EmptyBlock},
        {"second block copies", differing[0], ReadError::BlockSettingsDiffer},
        {"second block cut mode", differing[1], ReadError::BlockSettingsDiffer},
        {"second block density", differing[2], ReadError::BlockSettingsDiffer},
        {"second block spacing", differing[3], ReadError::BlockSettingsDiffer},
        {"second block arrangement", differing[4], ReadError::BlockSettingsDiffer},
        {"second block density 0", density_0, ReadError::BlockSettingsDiffer},
        {"1001 records", Concat(Block(std::vector<int>(600, 1)), Block(std::vector<int>(401, 1))),
         ReadError::BadCount},
    };
    // Every refusal reads nothing at all: no records, a count of 0, and a message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult r = parse_udisk_file(c.file, model::JobSettings{}, "/a/b.qvu");
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(r.records.empty());
        EXPECT_EQ(r.count, 0);
        EXPECT_FALSE(r.message.empty());
    }
    // Messages are in GBK; they quote the path as given and number blocks from 1.
    EXPECT_EQ(text::gbk_to_utf8(parse_udisk_file(project, {}, "/a/b.qvu").message),
              "文件“/a/b.qvu”不是U盘打印文件，未读入任何内容。");
    EXPECT_EQ(text::gbk_to_utf8(parse_udisk_file(overrun, {}, "/a/b.qvu").message),
              "文件“/a/b.qvu”已损坏：第1块中的段超出了块的长度，未读入任何内容。");
    EXPECT_EQ(text::gbk_to_utf8(parse_udisk_file(density_0, {}, "/a/b.qvu").message),
              "文件“/a/b.qvu”已损坏：第2块的打印设置与第1块不同，未读入任何内容。");
    EXPECT_EQ(text::gbk_to_utf8(parse_udisk_file(Block({}), {}, "/a/b.qvu").message),
              "文件“/a/b.qvu”已损坏：第1块中没有段，未读入任何内容。");
    // Exactly 1000 records are fine.
    const ReadResult most = parse_udisk_file(
        Concat(Block(std::vector<int>(600, 1)), Block(std::vector<int>(400, 1))), {}, "b.qvu");
    EXPECT_TRUE(most.ok());
    EXPECT_EQ(most.count, 1000);
}

}  // namespace
}  // namespace qvprt::files

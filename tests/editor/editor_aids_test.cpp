/*
 * Drives the editor's text aids through an EditorFixture: the superscript and subscript buttons,
 * the serial-number dialog and symbol insertion. The fixture's fake view, prompts and printer
 * record what the editor does. Each case sets the current record's attributes and the row's cells
 * directly, picks the current column, queues the dialog answers in prompts and then calls the
 * command. The mark buttons post their commit to the view, so a test must call RunPosted before
 * reading the record, while the serial dialog writes the record itself. Results are read from the
 * grid cells, the record, the prompt texts, compiled records, the printed job and a saved project
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "editor_access.h"
#include "fake_ports.h"
#include "layout/measure.h"
#include "layout/symbol_table.h"
#include "text/bytes.h"

namespace qvprt::editor {
namespace {

using model::SegmentNode;
using testing::EditorFixture;

// Mark bytes that the editor writes into a cell. The tests compare cells against them only by
// name.
constexpr std::string_view kSup = "\xAA\xF2";
constexpr std::string_view kSub = "\xAA\xF3";
constexpr std::string_view kSerial = "\xA1\xED";  // №
// A text that does not fit its segment at any size.
const std::string kTooWideMessage =
    "输入内容超长！1号字时6毫米的段长也放不下，请缩短内容或加大段长。";

// Concatenates up to three byte pieces, with unused ones empty, to spell an expected cell.
std::string Gbk(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    return std::string(a) + std::string(b) + std::string(c);
}

// The user is in `column` of row 0 holding `first` and `second`, and presses the buttons in turn.
struct MarkCase {
    const char* name;
    std::string first, second;
    int column;
    std::vector<bool> presses;  // true: 上标, false: 下标
    std::string want_first, want_second;
    // Counts expected on the current record after all presses.
    int superscripts, subscripts;
    // Prompt texts expected, in the order shown.
    std::vector<std::string> messages;
};

TEST(MarksTest, AppendedAtTheEndOfTheTextCell) {
    // A 49-byte text still has room for the two-byte mark, but the result of 51 bytes is refused
    // at commit. A 50-byte text leaves no room, so the press itself is refused.
    const std::string forty_nine(49, 'a');
    const std::string fifty(50, 'a');
    // 啊 B0AA then 虿 F2B0: the bytes AA F2 straddle two characters and are no mark.
    const std::string straddling = "\xB0\xAA\xF2\xB0";
    const MarkCase cases[] = {
        {"once", "X", "", COL_TEXT, {true}, Gbk("X", kSup), "", 1, 0, {}},
        {"never twice in a row", "X", "", COL_TEXT, {true, true}, Gbk("X", kSup), "", 1, 0, {}},
        {"subscript after superscript",
         "X",
         "",
         COL_TEXT,
         {true, false},
         Gbk("X", kSup, kSub),
         "",
         1,
         1,
         {}},
        {"repeat column means the text cell",
         "X",
         "",
         COL_REPEAT,
         {false},
         Gbk("X", kSub),
         "",
         0,
         1,
         {}},
        {"second line", "X", "Y", COL_TEXT2, {true}, "X", Gbk("Y", kSup), 1, 0, {}},
        {"49 bytes take the mark, the commit refuses the text",
         forty_nine,
         "",
         COL_TEXT,
         {true},
         Gbk(forty_nine, kSup),
         "",
         1,
         0,
         {"输入内容超长！共51字节，每段最多50字节，请缩短。"}},
        {"50 bytes refuse it", fifty, "", COL_TEXT, {true}, fifty, "", 0, 0, {"本段内容超长！"}},
        {"marks counted on character boundaries",
         straddling,
         "",
         COL_TEXT,
         {true},
         Gbk(straddling, kSup),
         "",
         1,
         0,
         {}},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, so counts, posted messages and prompts never carry over.
        EditorFixture f;
        testing::Current(f.editor)->auto_length = 1;
        testing::Grid(f.editor).SetCellText(0, COL_TEXT, c.first);
        testing::Grid(f.editor).SetCellText(0, COL_TEXT2, c.second);
        testing::Grid(f.editor).SetCurrentColumn(c.column);
        // Each press is followed by its posted commit, so a second press sees the text the first
        // one committed.
        for (bool sup : c.presses) {
            sup ? f.editor.OnSuperscript() : f.editor.OnSubscript();
            EXPECT_GE(f.view.commits, 1);  // an open cell editor commits first
            // The commit runs after the command, as a posted message does.
            f.view.RunPosted();
        }
        EXPECT_EQ(testing::Grid(f.editor).GetItemText(0, COL_TEXT), c.want_first);
        EXPECT_EQ(testing::Grid(f.editor).GetItemText(0, COL_TEXT2), c.want_second);
        const SegmentNode& n = *testing::Current(f.editor);
        // Counts come from the committed record. A refused press or a repeated superscript leaves
        // them as they were.
        EXPECT_EQ(n.superscript_count, c.superscripts);
        EXPECT_EQ(n.subscript_count, c.subscripts);
        EXPECT_EQ(n.script_count, c.superscripts + c.subscripts);
        EXPECT_EQ(f.prompts.Texts(), c.messages);
    }
}

// After the press, the cell already holds the mark but the record has no text yet, and exactly one
// posted message carries the commit.
TEST(MarksTest, TheCommitIsPostedNotRun) {
    EditorFixture f;
    testing::Current(f.editor)->auto_length = 1;
    testing::Grid(f.editor).SetCellText(0, COL_TEXT, "X");
    testing::Grid(f.editor).SetCurrentColumn(COL_TEXT);
    f.editor.OnSuperscript();
    EXPECT_EQ(testing::Current(f.editor)->text_length, 0);  // not yet stored
    ASSERT_EQ(f.view.posted.size(), 1u);
    f.view.RunPosted();
    EXPECT_EQ(std::string(testing::Current(f.editor)->text.data(),
                          testing::Current(f.editor)->text_length),
              Gbk("X", kSup));
}

TEST(MarksTest, SecondLineOfALabelWithALargeFixedFont) {
    EditorFixture f;
    // With material 1 and a fixed font of size 4, a mark on the second line is refused with a
    // prompt. The second cell stays empty and nothing is counted.
    f.editor.OnMaterialChanged(1);  // 标签
    SegmentNode& n = *testing::Current(f.editor);
    n.auto_font = 0;
    n.font_size = 4;
    testing::Grid(f.editor).SetCellText(0, COL_TEXT, "X");
    testing::Grid(f.editor).SetCurrentColumn(COL_TEXT2);
    f.editor.OnSuperscript();
    f.view.RunPosted();
    EXPECT_EQ(f.prompts.Texts(),
              (std::vector<std::string>{"字体太大，不适合双行，请先选择1-3号字体！"}));
    EXPECT_EQ(testing::Grid(f.editor).GetItemText(0, COL_TEXT2), "");
    EXPECT_EQ(n.superscript_count, 0);
}

// Builds a dialog answer. std::get throws std::bad_variant_access if AcceptSerial returned its
// other alternative, so a refused range fails the test at once.
SerialChoice Choice(SerialType type, const char* start, const char* end) {
    return std::get<SerialChoice>(AcceptSerial(type, start, end));
}

struct SerialCase {
    const char* name;
    SerialChoice chosen;
    std::string first, second;
    int column, repeat;
    std::string want_first, want_second;
    // The range as stored on the record after the dialog.
    const char* start;
    const char* end;
    // Compiled digit width, the number of values in the range, and that number times the repeat.
    int width, count, total;
};

TEST(SerialNumbersTest, RangeAndMark) {
    // Natural 007 to 12 is stored as 7 and 12 and counts 6 values at width 2. Padded keeps 1 as
    // typed and counts 12. 10 down to 8 counts 3. a to c with repeat 2 totals 3 × 2 = 6. A mark
    // already in the second cell is not added again.
    const SerialCase cases[] = {
        {"natural 007 to 12", Choice(SerialType::Natural, "007", "12"), "A", "", COL_TEXT, 1,
         Gbk("A", kSerial), "", "7", "12", 2, 6, 6},
        {"padded 1 to 12 as typed", Choice(SerialType::Padded, "1", "12"), "A", "", COL_TEXT, 1,
         Gbk("A", kSerial), "", "1", "12", 2, 12, 12},
        {"descending 10 to 8", Choice(SerialType::Natural, "10", "8"), "A", "", COL_TEXT, 1,
         Gbk("A", kSerial), "", "10", "8", 2, 3, 3},
        {"letters a to c, repeat 2", Choice(SerialType::Lower, "a", "c"), "A", "", COL_TEXT, 2,
         Gbk("A", kSerial), "", "a", "c", 1, 3, 6},
        {"cursor in column 5", Choice(SerialType::Upper, "A", "E"), "A", "", COL_REPEAT, 1,
         Gbk("A", kSerial), "", "A", "E", 1, 5, 5},
        {"second line", Choice(SerialType::Natural, "1", "3"), "A", "B", COL_TEXT2, 1, "A",
         Gbk("B", kSerial), "1", "3", 1, 3, 3},
        {"a mark in the second cell already", Choice(SerialType::Natural, "1", "3"), "",
         Gbk(kSerial, "B"), COL_TEXT, 1, "", Gbk(kSerial, "B"), "1", "3", 1, 3, 3},
    };
    for (const SerialCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        SegmentNode& n = *testing::Current(f.editor);
        n.auto_length = 1;
        // The repeat is set before the dialog, so total_count reflects it.
        model::set_repeat(n, c.repeat);
        testing::Grid(f.editor).SetCellText(0, COL_TEXT, c.first);
        testing::Grid(f.editor).SetCellText(0, COL_TEXT2, c.second);
        testing::Grid(f.editor).SetCurrentColumn(c.column);
        // Queued answer, taken by the next dialog the editor opens.
        f.prompts.serials.push_back(c.chosen);
        f.editor.OnSerialNumbers();
        EXPECT_TRUE(f.view.posted.empty());  // no commit of its own
        EXPECT_EQ(testing::Grid(f.editor).GetItemText(0, COL_TEXT), c.want_first);
        EXPECT_EQ(testing::Grid(f.editor).GetItemText(0, COL_TEXT2), c.want_second);
        EXPECT_EQ(n.has_serial, 1);
        EXPECT_EQ(text::field_text(n.serial_start), c.start);
        EXPECT_EQ(text::field_text(n.serial_end), c.end);
        // Width and counts are read from the record compiled in the edit form.
        const model::SegmentNode compiled = f.editor.Compile(layout::Form::Edit).records[0];
        EXPECT_EQ(compiled.serial_width, c.width);
        EXPECT_EQ(compiled.serial_count, c.count);
        EXPECT_EQ(compiled.total_count, c.total);
        EXPECT_TRUE(f.prompts.messages.empty());
    }
}

// A full 50-byte cell refuses the mark before anything is stored. A cancelled dialog (nullopt)
// changes nothing and shows no message.
TEST(SerialNumbersTest, RefusalsAndCancel) {
    {
        EditorFixture f;
        testing::Grid(f.editor).SetCellText(0, COL_TEXT, std::string(50, 'a'));
        f.prompts.serials.push_back(Choice(SerialType::Natural, "1", "3"));
        f.editor.OnSerialNumbers();
        EXPECT_EQ(f.prompts.Texts(), (std::vector<std::string>{"本段内容超长！"}));
        EXPECT_EQ(testing::Current(f.editor)->has_serial, 0);
        EXPECT_EQ(text::field_text(testing::Current(f.editor)->serial_start), "");
        EXPECT_EQ(testing::Grid(f.editor).GetItemText(0, COL_TEXT), std::string(50, 'a'));
    }
    {
        EditorFixture f;
        testing::Grid(f.editor).SetCellText(0, COL_TEXT, "A");
        f.prompts.serials.push_back(std::nullopt);
        f.editor.OnSerialNumbers();
        EXPECT_EQ(testing::Current(f.editor)->has_serial, 0);
        EXPECT_EQ(testing::Grid(f.editor).GetItemText(0, COL_TEXT), "A");
        EXPECT_TRUE(f.prompts.messages.empty());
    }
}

// The second opening shows the first stored range. Accepting a new one replaces the type flags,
// and the cell still holds a single mark.
TEST(SerialNumbersTest, ReopeningShowsTheStoredRangeAndANewRangeKeepsOneMark) {
    EditorFixture f;
    testing::Grid(f.editor).SetCellText(0, COL_TEXT, "A");
    const SerialChoice first = Choice(SerialType::Padded, "5", "9");
    f.prompts.serials.push_back(first);
    f.editor.OnSerialNumbers();
    const SerialChoice second = Choice(SerialType::Upper, "B", "D");
    f.prompts.serials.push_back(second);
    f.editor.OnSerialNumbers();
    ASSERT_EQ(f.prompts.serial_shown.size(), 2u);
    EXPECT_EQ(f.prompts.serial_shown[1], first);
    EXPECT_EQ(testing::Grid(f.editor).GetItemText(0, COL_TEXT), Gbk("A", kSerial));
    EXPECT_EQ(testing::Current(f.editor)->serial_upper, 1);
    EXPECT_EQ(testing::Current(f.editor)->serial_padded, 0);
}

// The serial segment as the printer receives it: the mark became the type's code, the record
// carries the range (record from byte 9: has_serial at 1, the type flags at 2..5, text_length at
// 37, serial_start at 47, serial_end at 51, the text at 55).
TEST(SerialNumbersTest, PrintedRecord) {
    EditorFixture f;
    testing::Grid(f.editor).SetCellText(0, COL_TEXT, "A");
    f.prompts.serials.push_back(Choice(SerialType::Natural, "007", "12"));
    f.editor.OnSerialNumbers();
    f.editor.OnPrint();
    ASSERT_EQ(f.printer.jobs().size(), 1u);
    const std::vector<std::uint8_t>& job = f.printer.jobs()[0];
    // Nine bytes before the record, 55 bytes of fields, the two text bytes and one byte after
    // them.
    ASSERT_EQ(job.size(), 9u + 55 + 2 + 1);
    const std::uint8_t* r = job.data() + 9;
    EXPECT_EQ(r[1], 1);
    EXPECT_EQ((std::vector<int>{r[2], r[3], r[4], r[5]}), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(r[37], 2);
    // The start 7, stored from 007, fills its four-byte field padded with zero bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 47), 4), std::string("7\0\0\0", 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 51), 4), std::string("12\0\0", 4));
    // The mark in the text has become the natural type's code, 0x12.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 55), 2), "A\x12");
}

// Saved and opened again, the segment shows its mark and keeps its range.
TEST(SerialNumbersTest, ProjectFileRoundTrip) {
    // The file is named from the random seed, so runs with different seeds use different files.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("qvprt-serial-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ".qvk");
    EditorFixture f;
    testing::Grid(f.editor).SetCellText(0, COL_TEXT, "A");
    f.prompts.serials.push_back(Choice(SerialType::Lower, "b", "d"));
    f.editor.OnSerialNumbers();
    f.prompts.files.push_back(path.string());
    f.editor.SaveProjectFile();
    ASSERT_EQ(f.editor.last_outcome(), Outcome::Done);

    EditorFixture g;
    g.prompts.files.push_back(path.string());
    g.editor.OpenFile();
    // Removed before the checks below, so a failing check there leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(g.editor.last_outcome(), Outcome::Done);
    // Reopened, the cell shows the mark again although the record keeps the serial in its own
    // fields.
    EXPECT_EQ(testing::Grid(g.editor).GetItemText(0, COL_TEXT), Gbk("A", kSerial));
    const SegmentNode& n = *testing::Current(g.editor);
    EXPECT_EQ(n.has_serial, 1);
    EXPECT_EQ(n.serial_lower, 1);
    EXPECT_EQ(text::field_text(n.serial_start), "b");
    EXPECT_EQ(text::field_text(n.serial_end), "d");
}

}  // namespace
}  // namespace qvprt::editor

namespace qvprt::editor {
namespace {

// 设置序号 and 电气符号 widen a typed row: it is fitted again as a commit fits it, so what goes
// out fits its segment; a row that cannot fit even at size 1 keeps what it had.
TEST(AidsFitTheRow, AsATypedCommitDoes) {
    // The first two entries of the symbol table, joined.
    const std::string two_symbols =
        std::string(layout::kSymbolTable[0]) + std::string(layout::kSymbolTable[1]);
    struct Case {
        const char* name;
        const char* typed;
        int fixed_mm;  // the segment's fixed length
        std::optional<SerialChoice> serial;
        std::string symbols;
        std::string want_cell;
        int want_font;  // -1: as typed
        bool want_serial;
        std::vector<std::string> messages;
    };
    // In a 20 mm segment, X1: with a 001-to-012 serial ends at font 3 and K1 with two symbols ends
    // at font 5. In a 6 mm segment neither 1 to 100 nor two symbols fits, so the prompt shows and
    // the cell, font and serial flag keep what the commit gave.
    const Case cases[] = {
        {"serial 001 to 012 after X1:",
         "X1:",
         20,
         Choice(SerialType::Natural, "001", "012"),
         "",
         Gbk("X1:", kSerial),
         3,
         true,
         {}},
        {"padded 001 to 012 after X1:",
         "X1:",
         20,
         Choice(SerialType::Padded, "001", "012"),
         "",
         Gbk("X1:", kSerial),
         3,
         true,
         {}},
        {"two symbols after K1",
         "K1",
         20,
         std::nullopt,
         two_symbols,
         "K1" + two_symbols,
         5,
         false,
         {}},
        {"a range that fits at no size",
         "A",
         6,
         Choice(SerialType::Natural, "1", "100"),
         "",
         "A",
         -1,
         false,
         {kTooWideMessage}},
        {"symbols that fit at no size",
         "A",
         6,
         std::nullopt,
         two_symbols,
         "A",
         -1,
         false,
         {kTooWideMessage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        SegmentNode& n = *testing::Current(f.editor);
        // The fitting cases assume that a started fixture's record has auto font on.
        ASSERT_EQ(n.auto_font, 1);
        // Fixed length in dots at 12 dots a millimetre: 20 mm gives 240 and 6 mm gives 72. Length
        // and feed are set to the same value.
        n.length_dots = n.feed_dots = static_cast<std::uint16_t>(c.fixed_mm * 12);
        // The row is clicked first so it is current, then the typed commit fits the text as a
        // user's typing would.
        f.editor.OnRowClicked(0, COL_TEXT);
        f.editor.CommitCell(0, COL_TEXT, c.typed, false);
        // Font chosen by the typed commit, which a refused aid must leave unchanged.
        const int typed_font = n.font_size;
        if (c.serial) {
            f.prompts.serials.push_back(c.serial);
            f.editor.OnSerialNumbers();
        } else {
            f.prompts.symbols.push_back(c.symbols);
            f.editor.InsertSymbol();
        }
        EXPECT_EQ(testing::Grid(f.editor).GetItemText(0, COL_TEXT), c.want_cell);
        EXPECT_EQ(n.font_size, c.want_font < 0 ? typed_font : c.want_font);
        EXPECT_EQ(n.has_serial, c.want_serial ? 1 : 0);
        EXPECT_EQ(f.prompts.Texts(), c.messages);
        // Whatever each aid left, neither compiled form may overflow its segment under the
        // editor's settings.
        for (const layout::Form form : {layout::Form::Edit, layout::Form::Printer}) {
            SegmentNode out = f.editor.Compile(form).records[0];
            EXPECT_FALSE(layout::SegmentOverflows(out, f.editor.settings()));
        }
    }
}

}  // namespace
}  // namespace qvprt::editor

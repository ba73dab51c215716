// The "Excel导入" command and paste from a spreadsheet, on small files made for each case.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "editor_access.h"
#include "fake_ports.h"
#include "files/sheet_fixtures.h"
#include "import/import_session.h"
#include "import/import_view.h"
#include "printing/job_stream.h"
#include "text/bytes.h"

namespace qvprt::editor {
namespace {

namespace fs = std::filesystem;
using model::SegmentNode;
using testing::EditorFixture;

// An inline-string cell of an .xlsx row.
std::string Str(const std::string& ref, const std::string& utf8) {
    // The text goes into the XML exactly as given, with no escaping, so a caller that wants a
    // control character writes the entity itself, as the row-5 case below does with &#10;. The
    // xml:space="preserve" attribute keeps leading and trailing spaces in the cell.
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + utf8 +
           "</t></is></c>";
}
// When style is negative, the s attribute is left out and the cell is unstyled. Otherwise it
// indexes the cellXfs list of the workbook's styles. For example, Num("A2", "7", 1) gives <c
// r="A2" s="1"><v>7</v></c>, which the styles in CellsBecomeTheTextsTheSheetShows show as "007".
std::string Num(const std::string& ref, const std::string& v, int style = -1) {
    return "<c r=\"" + ref + "\"" + (style >= 0 ? " s=\"" + std::to_string(style) + "\"" : "") +
           "><v>" + v + "</v></c>";
}
// r is the 1-based sheet row. Callers may skip numbers, as Row(5, ...) after Row(3, ...) does, to
// leave a gap in the list.
std::string Row(int r, const std::string& cells) {
    return "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>";
}

// Each test gets a fresh folder, and every file it imports is written there.
class ImportTest : public ::testing::Test {
  protected:
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the path is handed to the import. Binary mode keeps the "\r\n" line ends of the CSV cases
    // byte for byte.
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // Same as the string overload, for builders that hand back raw bytes.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        return Write(name, std::string(bytes.begin(), bytes.end()));
    }
    // All calls share the default name, so a later call overwrites the earlier file. A case that
    // needs two workbooks to exist at once passes its own name, as one.xlsx does.
    std::string Xlsx(const std::string& sheet_data, const std::string& name = "wires.xlsx") {
        return Write(name, files::testing::xlsx_file(sheet_data));
    }
    // The path must be queued before OnExcelImport, because the command opens its file chooser
    // first and the fake prompts answer it from this queue.
    static void Import(EditorFixture& f, const std::string& path) {
        f.prompts.files.push_back(path);
        f.editor.OnExcelImport();
    }
    // Each row as "text|text2*repeat", from the cells, checked against its record.
    static std::vector<std::string> Rows(const EditorFixture& f) {
        std::vector<std::string> v;
        const SegmentNode* n = f.editor.segments().head();
        for (int r = 0; r < f.editor.grid().GetItemCount(); ++r, n = n->next) {
            // A list shorter than the grid fails here and stops the walk before the null record is
            // read.
            EXPECT_NE(n, nullptr);
            if (n == nullptr) {
                break;
            }
            std::string want = f.editor.grid().GetItemText(r, COL_TEXT);
            if (!f.editor.grid().GetItemText(r, COL_TEXT2).empty()) {
                want += model::CODE_LINE_BREAK + f.editor.grid().GetItemText(r, COL_TEXT2);
            }
            EXPECT_EQ(want, std::string(n->text.data(), n->text_length)) << "row " << r;
            EXPECT_EQ(f.editor.grid().GetItemText(r, COL_REPEAT), std::to_string(n->repeat));
            v.push_back(f.Cell(r, COL_TEXT) + "|" + f.Cell(r, COL_TEXT2) + "*" +
                        f.Cell(r, COL_REPEAT));
        }
        // A list longer than the grid leaves n non-null after the last row.
        EXPECT_EQ(n, nullptr) << "more records than rows";
        return v;
    }

    // dir refers into folder. It must be declared after folder so that folder is already built
    // when dir is bound, since members are initialised in declaration order.
    testing::TestFolder folder{"qvprt-import-"};
    const fs::path& dir = folder.path();
};

TEST_F(ImportTest, WorkbookWritesOverTheRowsAndLeavesTheOthers) {
    EditorFixture f;
    // Four rows against a sheet of four: rows 1 and 2 are written over, row 3 has no A cell and
    // ends the list, so row 4 is never read and old3 and old4 stay.
    f.TypeRows({"old1", "old2", "old3", "old4"});
    f.prompts.messages.clear();
    f.status.log.clear();
    const std::string path = Xlsx(Row(1, Str("A1", "W1") + Str("B1", "L2") + Num("C1", "3")) +
                                  Row(2, Str("A2", "W2") + Num("C2", "250")) +
                                  Row(3, Str("C3", "9")) + Row(4, Str("A4", "after the end")));
    Import(f, path);
    // Exactly one chooser opens. Its filter is stored in GBK and is converted here to compare it
    // as UTF-8.
    ASSERT_EQ(1u, f.prompts.choosers.size());
    EXPECT_EQ(
        "表格文件(*.xls;*.xlsx;*.ods;*.csv)|*.xls;*.xlsx;*.ods;*.csv|"
        "QElectroTech项目(*.qet)|*.qet|EPLAN标签(*.xml)|*.xml|所有文件(*.*)|*.*|",
        text::gbk_to_utf8(f.prompts.choosers[0].filter));
    EXPECT_TRUE(f.prompts.choosers[0].must_exist);
    // The repeat of 250 in C2 comes in as 100. The string "9" in C3 does not make row 3 a written
    // row.
    EXPECT_EQ((std::vector<std::string>{"W1|L2*3", "W2|*100", "old3|*1", "old4|*1"}), Rows(f));
    EXPECT_TRUE(f.prompts.messages.empty());
    // The status window is up, with its text, before the file is read.
    EXPECT_EQ(
        (std::vector<std::string>{"<none>", "", "<show>", "正在导入数据，请稍候...", "<hide>"}),
        f.status.log);
    // The first written row becomes current and carries the ★ mark.
    EXPECT_EQ(0, f.editor.current_row());
    EXPECT_EQ("★", f.Cell(0, COL_CURRENT));
    // A second line takes font size 3.
    const SegmentNode& first = *f.editor.segments().head();
    // B1 gives record 0 a second line, and auto_font is cleared so that the size stays fixed. Row
    // 2 has no B cell and stays single-line.
    EXPECT_EQ(1, first.double_line);
    EXPECT_EQ(0, first.auto_font);
    EXPECT_EQ(3, first.font_size);
    EXPECT_EQ("3", f.Cell(0, COL_FONTSIZE));
    EXPECT_EQ(0, f.editor.segments().at(1)->double_line);
}

TEST_F(ImportTest, WorkbookAppendsBeyondTheGridAndCsvReplacesIt) {
    EditorFixture f;
    f.TypeRows({"old1", "old2"});
    // Three sheet rows over two typed rows: the third is appended and numbered "3" in the grid.
    Import(f, Xlsx(Row(1, Str("A1", "W1")) + Row(2, Str("A2", "W2")) + Row(3, Str("A3", "W3"))));
    EXPECT_EQ((std::vector<std::string>{"W1|*1", "W2|*1", "W3|*1"}), Rows(f));
    EXPECT_EQ("3", f.Cell(2, COL_NUMBER));

    Import(f, Write("wires.csv", "A1,B2,3,x\r\n\r\nX\r\n,Y\r\n"));
    EXPECT_EQ((std::vector<std::string>{"A1|B2*3", "X|*1", "|Y*1"}), Rows(f));
    EXPECT_EQ(0, f.editor.current_row());
    EXPECT_TRUE(f.prompts.messages.empty());
}

TEST_F(ImportTest, EveryWrittenRowIsFittedInBothPaths) {
    // Both readers start from the same settings, so any difference between the two runs comes from
    // the reader alone.
    for (const bool csv : {false, true}) {
        SCOPED_TRACE(csv ? "csv" : "workbook");
        EditorFixture f;
        // Fixed length 10 mm with the automatic font size, as new rows take it.
        f.editor.OnFixedLength();
        f.editor.OnEditTextChanged(Control::LengthEdit, "10");
        f.editor.OnSetLength();
        f.editor.OnFontSizeChanged(0);
        f.editor.OnExternalFontLibrary();
        const std::string path = csv ? Write("w.csv", "A\r\nWWWW\r\n")
                                     : Xlsx(Row(1, Str("A1", "A")) + Row(2, Str("A2", "WWWW")));
        Import(f, path);
        // One existing row is written over and one is added, so there are exactly two.
        ASSERT_EQ(2, f.editor.grid().GetItemCount());
        for (int r = 0; r < 2; ++r) {
            const SegmentNode& n = *f.editor.segments().at(r);
            // Every written row, the added one included, keeps the fixed length and the automatic
            // font, and is measured. char_scale 2 shows as "out" in the scale column.
            EXPECT_EQ(0, n.auto_length);
            EXPECT_EQ(1, n.auto_font);
            EXPECT_EQ(2, n.char_scale);
            EXPECT_EQ("out", f.Cell(r, COL_SCALE));
            EXPECT_NE(0, n.content_dots) << "measured";
        }
        // The short text grows to a larger size than the long one; neither stays at 0.
        const int small = f.editor.segments().at(1)->font_size;
        const int large = f.editor.segments().at(0)->font_size;
        EXPECT_GT(small, 0);
        EXPECT_GT(large, small);
    }
}

// A marker written into a segment it does not fit prints clipped: the plan says so for each one
// (超出段长) and counts them, as the written rows then compile.
TEST_F(ImportTest, WrittenMarkersWiderThanTheirSegmentAreMarked) {
    EditorFixture f;
    // Three rows before the import. Record 2 is set to a fixed size 3, so the third sheet row
    // lands on a fixed-size row and the fourth on a new one.
    f.AddRows(2);
    SegmentNode& fixed = *testing::Records(f.editor).at(2);
    fixed.auto_font = 0;
    fixed.font_size = 3;
    // 20 mm rows: two lines take size 3, and -K16:13 needs 224 of the 192 dots; FH1:Val_A fits
    // the automatic size but not row 3's fixed size 3; row 4 is a new one.
    Import(f, Xlsx(Row(1, Str("A1", "L1-101")) + Row(2, Str("A2", "0002") + Str("B2", "-K16:13")) +
                   Row(3, Str("A3", "FH1:Val_A")) + Row(4, Str("A4", "FH1:Val_A"))));
    // The plan is kept after the import so that its per-marker results can be read back.
    ASSERT_TRUE(f.editor.last_import_plan().has_value());
    const importing::ImportPlan& plan = *f.editor.last_import_plan();
    std::vector<bool> marked;
    std::vector<std::string> results;
    for (const importing::PlannedMarker& m : plan.markers) {
        marked.push_back(m.too_wide);
        results.push_back(text::gbk_to_utf8(importing::marker_result_text(m)));
    }
    EXPECT_EQ(marked, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(results, (std::vector<std::string>{"导入", "超出段长", "超出段长", "导入"}));
    // written counts the too-wide markers as well, since they are written and only marked.
    EXPECT_EQ(plan.written, 4);
    EXPECT_EQ(plan.too_wide, 2);
    EXPECT_EQ(text::gbk_to_utf8(importing::plan_totals_text(plan)), "导入4段（其中超出段长2段）");
    // OverflowingRows gives 0-based rows 1 and 2, the same markers the plan flagged, so the plan
    // and the compiled job agree.
    EXPECT_EQ(Editor::OverflowingRows(f.editor.Compile(layout::Form::Printer)),
              (std::vector<int>{1, 2}));
}

TEST_F(ImportTest, AFileThatCannotBeImportedChangesNothing) {
    // message is null for files that only need some message under the 提示 caption. Otherwise the
    // last message must start with it.
    const struct {
        const char* name;
        std::string bytes;
        const char* message;  // start of the message, UTF-8
    } cases[] = {
        {"damaged.xlsx", "PK\x03\x04 not really a zip", nullptr},
        {"empty.csv", "", nullptr},
        {"blank.csv", "\r\n\r\n,\r\n", "文件“"},
        {"blank.xlsx", "", "文件“"},
        {"overlong.csv", std::string(51, 'x') + "\r\n", "文件“"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        f.TypeRows({"keep1", "keep2"});
        // Copies set to 7 so the settings differ from the defaults. The byte comparison below then
        // shows that a failed import leaves them untouched.
        f.editor.OnCopiesChanged("7");
        const model::JobSettings settings = f.editor.settings();
        f.prompts.messages.clear();
        std::string path;
        // blank.xlsx must be a real workbook built by the fixture, so its empty bytes field is not
        // used.
        if (std::string(c.name) == "blank.xlsx") {
            path =
                Xlsx(Row(1, "<c r=\"A1\" t=\"b\"><v>1</v></c>") + Row(2, Str("A2", "W")), c.name);
        } else {
            path = Write(c.name, c.bytes);
        }
        Import(f, path);
        EXPECT_EQ((std::vector<std::string>{"keep1|*1", "keep2|*1"}), Rows(f));
        EXPECT_EQ(0, std::memcmp(&settings, &f.editor.settings(), sizeof settings));
        EXPECT_EQ(Outcome::FileError, f.editor.last_outcome());
        ASSERT_FALSE(f.prompts.messages.empty());
        EXPECT_EQ("提示", f.prompts.messages[0].caption);
        if (c.message != nullptr) {
            // What was left out is told first, then that nothing was imported.
            const std::string& last = f.prompts.messages.back().text;
            // find returning 0 means the last message starts with the expected text.
            EXPECT_EQ(0u, last.find(c.message)) << last;
            EXPECT_NE(std::string::npos, last.find("没有可导入的行"));
            if (std::string(c.name) == "overlong.csv") {
                // For the overlong row, the overlong count is the first message, before the one
                // saying nothing was imported.
                EXPECT_EQ("共有1段超长！每段最大长度50！", f.prompts.messages[0].text);
            }
        }
        // The status window is hidden again even when the import fails.
        EXPECT_EQ("<hide>", f.status.log.back());
    }
}

TEST_F(ImportTest, OverlongAndUnencodableRowsAreLeftOutAndCountedOnce) {
    EditorFixture f;
    const std::string a30(30, 'a'), b19(19, 'b'), b20(20, 'b');
    // 30 plus 19 bytes is written and 30 plus 20 is left out, so the limit falls between the two
    // pairs. The 51 c's are left out as overlong. The emoji has no GBK code and is left out on its
    // own count. The bell is dropped and the tab becomes a space.
    Import(f, Write("w.csv", a30 + "," + b19 + "\r\n" + a30 + "," + b20 + "\r\n" +
                                 std::string(51, 'c') + "\r\nW\xF0\x9F\x98\x80\r\n" +
                                 "bell\x07,tab\there\r\nlast\r\n"));
    EXPECT_EQ((std::vector<std::string>{a30 + "|" + b19 + "*1", "bell|tab here*1", "last|*1"}),
              Rows(f));
    // Two overlong rows: the 30+20 pair and the 51 c's. Each kind of left-out row gives one
    // message, whatever its count.
    EXPECT_EQ(2, f.editor.overlong_count());
    EXPECT_EQ((std::vector<std::string>{"共有2段超长！每段最大长度50！",
                                        "共有1段含有无法打印的字符（GBK字符集中没有），未导入！"}),
              f.prompts.Texts());
}

TEST_F(ImportTest, BothPathsTakeAJobLongerThanThePrintersBuffer) {
    // 10 bytes of header and end, 55 + n per record: 700 rows of 50 bytes are 73510 bytes, which
    // print in parts.
    const std::string fifty(50, 'x');
    std::string csv, sheet;
    // The same 700 rows are built once as CSV lines and as sheet rows, and used for both runs.
    for (int r = 1; r <= 700; ++r) {
        csv += fifty + "\r\n";
        sheet += Row(r, Str("A" + std::to_string(r), fifty));
    }
    for (const bool workbook : {false, true}) {
        SCOPED_TRACE(workbook ? "workbook" : "csv");
        EditorFixture f;
        // 600 rows before the import, so 600 are written over and 100 appended.
        f.AddRows(599);
        f.prompts.messages.clear();
        Import(f, workbook ? Xlsx(sheet) : Write("w.csv", csv));
        const std::vector<std::string> rows = Rows(f);
        ASSERT_EQ(700u, rows.size());
        EXPECT_EQ(fifty + "|*1", rows[699]);
        // Each of the 700 rows holds 50 bytes, so it takes 105 bytes in the stream.
        EXPECT_EQ(10 + 700 * 105, f.editor.Compile(layout::Form::Printer).stream_bytes);
        EXPECT_EQ(std::vector<std::string>{}, f.prompts.Texts());
        EXPECT_EQ(Outcome::Done, f.editor.last_outcome());
    }
}

TEST_F(ImportTest, CellsBecomeTheTextsTheSheetShows) {
    EditorFixture f;
    // Style 1 uses the custom format "000". Style 2 uses built-in format 14, a date format.
    const std::string styles =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"000\"/></numFmts>"
        "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/>"
        "</cellXfs></styleSheet>";
    const std::string path = Write(
        "w.xlsx",
        files::testing::xlsx_file(
            Row(1, Num("A1", "12") + Num("B1", "3.25")) + Row(2, Num("A2", "7", 1)) +
                Row(3, Num("A3", "44197", 2) + Num("B3", "0.5", 2)) +
                Row(4, Str("A4", "电线") + "<c r=\"B4\" t=\"b\"><v>1</v></c>") +
                Row(5, Str("A5", "a&#10;b&#9;c&#13;") + "<c r=\"B5\" t=\"e\"><v>#N/A</v></c>"),
            {{"xl/styles.xml", styles}}));
    Import(f, path);
    // Numbers keep their written text unless a style formats them. The date serial and its
    // fraction come out as the date and time texts shown. The boolean and error cells give empty
    // text, and the line feed, tab and carriage return in A5 become spaces.
    EXPECT_EQ((std::vector<std::string>{"12|3.25*1", "007|*1", "2021-01-01|12:00:00*1", "电线|*1",
                                        "a b c |*1"}),
              Rows(f));
}

// The same three sheet rows, the second too long for line 2, over four typed rows, in each write
// mode the import settings offer and with both ends of each wire.
TEST_F(ImportTest, TheImportSettingsDecideWhereTheMarkersGo) {
    const std::string path =
        Xlsx(Row(1, Str("A1", "W1") + Str("B1", "X1:1") + Str("C1", "K1:1")) +
             Row(2, Str("A2", "W2") + Str("B2", std::string(50, 'x')) + Str("C2", "K2:1")) +
             Row(3, Str("A3", "W3") + Str("B3", "X1:3") + Str("C3", "K3:1")));
    const struct {
        const char* name;
        std::function<void(importing::ImportOptions&)> set;
        std::vector<std::string> rows;
        int current;
        const char* summary;
        int written;
    } cases[] = {
        {"替换",
         [](importing::ImportOptions& o) { o.mode = importing::ImportMode::Replace; },
         {"W1|X1:1*1", "W3|X1:3*1"},
         0,
         "替换全部4行，导入后共2行",
         2},
        {"追加",
         [](importing::ImportOptions& o) { o.mode = importing::ImportMode::Append; },
         // The marker left out takes no row: no empty row between the appended ones.
         {"old1|*1", "old2|*1", "old3|*1", "old4|*1", "W1|X1:1*1", "W3|X1:3*1"},
         4,
         "追加为第5-6行",
         2},
        {"两端",
         [](importing::ImportOptions& o) {
             o.markers = {{"{A}", "{B}"}, {"{A}", "{C}"}};
         },
         {"W1|X1:1*1", "W1|K1:1*1", "old3|*1", "W2|K2:1*1", "W3|X1:3*1", "W3|K3:1*1"},
         0,
         "覆盖第1-4行，新增第5-6行",
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        f.TypeRows({"old1", "old2", "old3", "old4"});
        f.prompts.messages.clear();
        std::string summary;
        // This plays the settings dialog: it starts from the session's options, applies the case,
        // and reads the summary before the import runs. Returning true goes ahead.
        f.prompts.configure_import = [&](importing::ImportSession& session) {
            importing::ImportOptions o = session.options();
            c.set(o);
            session.SetOptions(o);
            summary = text::gbk_to_utf8(session.summary());
            return true;
        };
        Import(f, path);
        EXPECT_EQ(c.rows, Rows(f));
        EXPECT_EQ(c.current, f.editor.current_row());
        EXPECT_EQ(c.summary, summary);
        // Every mode reports the one overlong marker the same way.
        EXPECT_EQ((std::vector<std::string>{"共有1段超长！每段最大长度50！"}), f.prompts.Texts());
        ASSERT_TRUE(f.editor.last_import_plan().has_value());
        EXPECT_EQ(c.written, f.editor.last_import_plan()->written);
        // One step takes it all back.
        EXPECT_EQ("Excel导入", text::gbk_to_utf8(f.editor.UndoName()));
        f.editor.Undo();
        EXPECT_EQ((std::vector<std::string>{"old1|*1", "old2|*1", "old3|*1", "old4|*1"}), Rows(f));
    }
}

TEST_F(ImportTest, HeaderRowsAndGapsInTheList) {
    // Rows 1 and 2 are headings and row 4 is missing, which leaves a gap before row 5.
    const std::string path =
        Xlsx(Row(1, Str("A1", "接线表")) + Row(2, Str("A2", "线号") + Str("B2", "起点")) +
             Row(3, Num("A3", "101") + Str("B3", "X1:1")) + Row(5, Num("A5", "102")));
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skip" : "stop");
        EditorFixture f;
        f.prompts.configure_import = [&](importing::ImportSession& session) {
            importing::ImportOptions o = session.options();
            // first_row is 1-based. Starting at 3 passes over both heading rows.
            o.first_row = 3;
            if (skip) {
                o.blank = importing::BlankRows::Skip;
            }
            session.SetOptions(o);
            return true;
        };
        Import(f, path);
        // By default the gap at row 4 ends the list. With BlankRows::Skip, row 5 is still read.
        const std::vector<std::string> want = skip
                                                  ? std::vector<std::string>{"101|X1:1*1", "102|*1"}
                                                  : std::vector<std::string>{"101|X1:1*1"};
        EXPECT_EQ(want, Rows(f));
        EXPECT_TRUE(f.prompts.messages.empty());
    }
}

TEST_F(ImportTest, CancelledSettingsChangeNothing) {
    EditorFixture f;
    f.TypeRows({"keep"});
    f.status.log.clear();
    // The options are changed and then the dialog returns false. None of the changes may outlive
    // the cancel.
    f.prompts.configure_import = [](importing::ImportSession& session) {
        importing::ImportOptions o = session.options();
        o.mode = importing::ImportMode::Replace;
        o.first_row = 2;
        session.SetOptions(o);
        return false;
    };
    Import(f, Write("w.csv", "a\r\nb\r\n"));
    EXPECT_EQ(1, f.prompts.import_dialogs);
    EXPECT_EQ(Outcome::Cancelled, f.editor.last_outcome());
    EXPECT_EQ((std::vector<std::string>{"keep|*1"}), Rows(f));
    // TypeRows leaves undo steps of its own, so the check only rules out a step named Excel导入.
    EXPECT_FALSE(f.editor.CanUndo() && f.editor.UndoName() == text::gbk("Excel导入"));
    // first_row is still the default 1, so options set in a cancelled dialog are not kept.
    EXPECT_EQ(1, f.editor.import_options().first_row);
    EXPECT_FALSE(f.editor.last_import_plan().has_value());
    // The status window never opens, because the file is not read after a cancel.
    EXPECT_EQ(0, std::count(f.status.log.begin(), f.status.log.end(), "<show>"));
    EXPECT_TRUE(f.prompts.messages.empty());
}

TEST_F(ImportTest, TheSettingsAreKeptForTheNextImport) {
    EditorFixture f;
    const std::string a = Write("a.csv", "h\r\nw1\r\nw2\r\n");
    const std::string b = Write("b.csv", "h\r\nv1\r\n");
    std::vector<importing::ImportOptions> opened;  // what each dialog started from
    // opened records what each dialog started from. Only the first dialog changes anything, and
    // later ones accept as opened.
    f.prompts.configure_import = [&](importing::ImportSession& session) {
        opened.push_back(session.options());
        if (opened.size() == 1) {
            importing::ImportOptions o = session.options();
            o.first_row = 2;
            o.read.delimiter = files::Delimiter::Semicolon;
            o.markers[0].line2 = "-{A}";
            session.SetOptions(o);
        }
        return true;
    };
    Import(f, a);
    EXPECT_EQ((std::vector<std::string>{"w1|-w1*1", "w2|-w2*1"}), Rows(f));
    Import(f, a);
    Import(f, b);
    ASSERT_EQ(3u, opened.size());
    EXPECT_EQ(2, opened[1].first_row);
    EXPECT_EQ(files::Delimiter::Semicolon, opened[1].read.delimiter);
    // Another file: the same columns and rows, but its own delimiter.
    EXPECT_EQ(2, opened[2].first_row);
    EXPECT_EQ("-{A}", opened[2].markers[0].line2);
    // A different file keeps the rows and columns but goes back to automatic delimiter detection.
    EXPECT_EQ(files::Delimiter::Auto, opened[2].read.delimiter);
    EXPECT_EQ((std::vector<std::string>{"v1|-v1*1"}), Rows(f));
    EXPECT_EQ(1, f.editor.last_import_plan()->written);

    // A QElectroTech project starts from its own settings; the next list from the defaults.
    const std::string qet = Write(
        "p.qet",
        "<project version=\"0.80\"><diagram><elements><element uuid=\"{k}\"><terminals>"
        "<terminal id=\"1\"/><terminal id=\"2\"/></terminals><elementInformations>"
        "<elementInformation name=\"label\">K1</elementInformation></elementInformations>"
        "</element></elements><conductors><conductor num=\"W7\" terminal1=\"1\" terminal2=\"2\"/>"
        "</conductors></diagram></project>");
    Import(f, qet);
    EXPECT_EQ(2, opened.back().first_row);
    EXPECT_EQ("{C}", opened.back().markers[0].line2);
    EXPECT_EQ((std::vector<std::string>{"W7|K1*1", "W7|K1*1"}), Rows(f));
    // After the project, a list starts from the defaults again, not from the earlier CSV settings.
    Import(f, b);
    EXPECT_EQ(1, opened.back().first_row);
    EXPECT_EQ("{B}", opened.back().markers[0].line2);

    // Options given for the next import hold for whichever file it reads.
    importing::ImportOptions given;
    given.read.delimiter = files::Delimiter::Tab;
    // Options set directly hold for the next dialog whatever the file. Even the .qet project then
    // opens with first_row 1 instead of its own 2.
    f.editor.SetImportOptions(given);
    Import(f, a);
    EXPECT_EQ(files::Delimiter::Tab, opened.back().read.delimiter);
    EXPECT_EQ(1, opened.back().first_row);
    Import(f, qet);
    EXPECT_EQ(1, opened.back().first_row);
}

// A row left out as too long still has a record fitted: the one written last, or before any, the
// row that was current.
TEST_F(ImportTest, TheRowCurrentBeforeTheImportIsFittedAfterARowLeftOut) {
    for (const bool first_left_out : {true, false}) {
        SCOPED_TRACE(first_left_out ? "left out" : "written");
        EditorFixture f;
        f.TypeRows({"r1", "r2", "r3", "r4"});
        f.editor.OnRowClicked(3, COL_TEXT);
        // Records gives write access to the record, so its fit fields can be reset to see whether
        // the import fits it again.
        SegmentNode& before = *testing::Records(f.editor).at(3);
        before.char_scale = 1;
        before.content_dots = 0;
        // Rows 0 and 1 are the only ones written over, so row 3, the current row, keeps its text
        // in both cases.
        Import(f, Xlsx(Row(1, Str("A1", first_left_out ? std::string(51, 'x') : "W")) +
                       Row(2, Str("A2", "W2"))));
        // When the first sheet row is left out before any row is written, the current row 3 is
        // fitted, which changes char_scale and sets content_dots. When a row is written first, row
        // 3 stays as it was set.
        EXPECT_EQ(first_left_out ? 0 : 1, before.char_scale);
        EXPECT_EQ(first_left_out, before.content_dots != 0);
        EXPECT_EQ("r4|*1", Rows(f)[3]);
    }
}

TEST_F(ImportTest, AppendedMarkersStopAtTheGridsLastRow) {
    EditorFixture f;
    // 999 rows. Append adds "a" as the 1000th row, the grid's last, and b and c are left out and
    // counted.
    f.AddRows(998);
    f.prompts.messages.clear();
    f.prompts.configure_import = [](importing::ImportSession& session) {
        importing::ImportOptions o = session.options();
        o.mode = importing::ImportMode::Append;
        session.SetOptions(o);
        return true;
    };
    Import(f, Xlsx(Row(1, Str("A1", "a")) + Row(2, Str("A2", "b")) + Row(3, Str("A3", "c"))));
    EXPECT_EQ(1000, f.editor.grid().GetItemCount());
    EXPECT_EQ("a", f.Cell(999, COL_TEXT));
    // The first appended row becomes current.
    EXPECT_EQ(999, f.editor.current_row());
    EXPECT_EQ((std::vector<std::string>{"已经到最大行数！另有2段未导入。"}), f.prompts.Texts());
}

TEST_F(ImportTest, DataBelowTheRowsKeptIsToldWithTheLastRowRead) {
    // The cases are built before the loop, so each must be a distinct file. one.xlsx keeps the
    // third workbook from overwriting wires.xlsx.
    const struct {
        std::string path;
        const char* told;
    } cases[] = {
        {Write("gap.csv", std::string(2500, '\n') + "W\r\n"), "表格第2000行以下还有内容，未读入。"},
        {Xlsx(Row(2001, Str("A2001", "W"))), "表格第2000行以下还有内容，未读入。"},
        {Xlsx(Row(1, Str("A1", "a")) + Row(2001, Str("A2001", "W")), "one.xlsx"),
         "表格第1行以下还有内容，未读入。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EditorFixture f;
        f.prompts.messages.clear();
        Import(f, c.path);
        const std::vector<std::string> told = f.prompts.Texts();
        // Other messages may come along with this one, so it is looked for anywhere in the list.
        EXPECT_NE(std::find(told.begin(), told.end(), c.told), told.end()) << told.size();
    }
}

TEST_F(ImportTest, CancelledChooserChangesNothing) {
    EditorFixture f;
    f.TypeRows({"keep"});
    // An empty answer cancels the chooser before any file is read.
    f.prompts.files.push_back(std::nullopt);
    f.editor.OnExcelImport();
    EXPECT_EQ(Outcome::Cancelled, f.editor.last_outcome());
    EXPECT_EQ((std::vector<std::string>{"keep|*1"}), Rows(f));
    // The status window is never left showing after the cancel.
    EXPECT_TRUE(f.status.log.empty() || f.status.log.back() != "<show>");
}

TEST_F(ImportTest, PasteARangeFromTheCurrentRowDown) {
    EditorFixture f;
    f.TypeRows({"r1", "r2", "r3"});
    // The paste starts at row 1, the current row, and row 0 is left alone.
    f.editor.OnRowClicked(1, COL_TEXT);
    f.prompts.messages.clear();
    // Three columns copied in a spreadsheet program, a quoted cell with a line break included.
    f.editor.PasteText("W1\tL1\t2\r\n\"W\n2\"\t\t5\r\nW3\t\t\r\n");
    EXPECT_EQ((std::vector<std::string>{"r1|*1", "W1|L1*2", "W 2|*5", "W3|*1"}), Rows(f));
    EXPECT_EQ(1, f.editor.current_row());
    EXPECT_TRUE(f.prompts.messages.empty());
    // Row 1 now has two lines, and it takes font size 3 as in the workbook import.
    EXPECT_EQ("3", f.Cell(1, COL_FONTSIZE));
}

// Pasted from the 下行内容 column on: the range moves one column right, 字段内容 keeps its text and
// what would go right of 重复 is left out.
TEST_F(ImportTest, PasteIntoTheSecondLineShiftsTheRange) {
    EditorFixture f;
    f.TypeRows({"r1", "r2"});
    f.editor.OnRowClicked(0, COL_TEXT);
    f.editor.OnGridCursor(0, COL_TEXT2);
    f.prompts.messages.clear();
    f.editor.PasteText("L1\t4\tx\r\nL2\t\t\r\n");
    EXPECT_EQ((std::vector<std::string>{"r1|L1*4", "r2|L2*1"}), Rows(f));
    // Only the x in row 1 is counted: the empty third cell of row 2 is not.
    EXPECT_EQ(
        (std::vector<std::string>{"粘贴的内容中有1个单元格在重复列右边，没有对应的列，未粘贴。"}),
        f.prompts.Texts());
}

TEST_F(ImportTest, PasteASingleValueIntoTheTextCell) {
    EditorFixture f;
    f.TypeRows({"r1", "r2"});
    f.editor.OnRowClicked(0, COL_TEXT);
    // The repeat is 4 before the paste, to show that pasting one value changes only the text cell.
    f.editor.CommitCell(0, COL_REPEAT, "4", false);
    f.editor.PasteText("W007\r\n");  // one copied cell ends with a line break
    EXPECT_EQ((std::vector<std::string>{"W007|*4", "r2|*1"}), Rows(f));
    // A character with no GBK code is refused, and the cell keeps W007.
    f.editor.PasteText("\xF0\x9F\x98\x80");
    EXPECT_EQ("W007", f.Cell(0, COL_TEXT));
    f.prompts.messages.clear();
    // 51 bytes is refused with a message naming the byte count, and every row stays as it was.
    f.editor.PasteText(std::string(51, 'x'));
    EXPECT_EQ((std::vector<std::string>{"输入内容超长！共51字节，每段最多50字节，请缩短。"}),
              f.prompts.Texts());
    EXPECT_EQ((std::vector<std::string>{"W007|*4", "r2|*1"}), Rows(f));
}

TEST_F(ImportTest, PasteStopsAtTheLastRow) {
    EditorFixture f;
    // 998 rows, with the click on the last one. a, b and c fill rows 997 to 999, the grid stops at
    // 1000, and d and e are counted as left out.
    f.AddRows(997);
    f.editor.OnRowClicked(997, COL_TEXT);
    f.prompts.messages.clear();
    f.editor.PasteText("a\r\nb\r\nc\r\nd\r\ne\r\n");
    EXPECT_EQ(1000, f.editor.grid().GetItemCount());
    EXPECT_EQ("c", f.Cell(999, COL_TEXT));
    EXPECT_EQ((std::vector<std::string>{"已经到最大行数！另有2段未导入。"}), f.prompts.Texts());
}

}  // namespace
}  // namespace qvprt::editor

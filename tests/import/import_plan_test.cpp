// The import plan: templates, which sheet rows give which markers, where they go in the grid, and
// where and why reading ends. Small sheets made in the test, no files.
#include "import/import_plan.h"

#include <gtest/gtest.h>

#include "import/import_rows.h"
#include "import/import_session.h"
#include "import/import_view.h"
#include "text/gbk.h"

namespace qvprt::importing {
namespace {

using files::CellType;
using files::Sheet;
using files::SheetCell;
using files::SheetRow;

// An empty string gives a default cell with no type set, not a String cell holding "".
SheetCell Str(const std::string& utf8) {
    SheetCell c;
    if (!utf8.empty()) {
        c.type = CellType::String;
        c.text = utf8;
    }
    return c;
}

SheetCell Num(double v) {
    SheetCell c;
    c.type = CellType::Number;
    c.number = v;
    return c;
}

// A boolean gives no text, so it ends a workbook list the way an empty cell does (see
// WorkbookRowsEndAtTheFirstRowWithoutText).
SheetCell Bool() {
    SheetCell c;
    c.type = CellType::Bool;
    c.boolean = true;
    return c;
}

// A date cell for 2000-01-01 carries both its serial and its parts; used as a repeat it gives 1,
// as RepeatCounts shows.
SheetCell Date2000() {
    SheetCell c;
    c.type = CellType::Date;
    c.number = 36526;
    c.date = {true, false, 2000, 1, 1, 0, 0, 0};
    c.format = "yyyy-mm-dd";
    return c;
}

// Cell i goes to column i; a default SheetCell {} in the list is an empty cell.
SheetRow RowOf(std::vector<SheetCell> cells) {
    SheetRow row{};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        set_cell(row, static_cast<int>(i), cells[i]);
    }
    return row;
}

// Rows of string cells, "" for an empty one.
Sheet SheetOf(const std::vector<std::vector<std::string>>& rows) {
    Sheet s;
    for (const auto& r : rows) {
        std::vector<SheetCell> cells;
        for (const std::string& t : r) {
            cells.push_back(Str(t));
        }
        s.rows.push_back(RowOf(cells));
    }
    return s;
}

// A grid of `rows` rows, each adding `bytes` to the job.
GridShape Grid(int rows, int bytes = 0) {
    GridShape g;
    g.row_bytes.assign(static_cast<std::size_t>(rows), bytes);
    g.row_enabled.assign(static_cast<std::size_t>(rows), 1);
    // Markers that would go below row max_rows are counted as past the last row.
    g.max_rows = 1000;
    return g;
}

// Each marker as "grid:line1|line2*repeat" when written, else "rSHEETROW:status".
std::vector<std::string> Markers(const ImportPlan& p) {
    std::vector<std::string> v;
    for (const PlannedMarker& m : p.markers) {
        if (m.status == MarkerStatus::Written) {
            v.push_back(std::to_string(m.grid_row) + ":" + text::gbk_to_utf8(m.line1) + "|" +
                        text::gbk_to_utf8(m.line2) + "*" + std::to_string(m.repeat));
        } else {
            v.push_back("r" + std::to_string(m.sheet_row) + ":" +
                        text::gbk_to_utf8(status_text(m.status)));
        }
    }
    return v;
}

// The defaults are a one-row grid and default options, which take A into the first line, B into
// the second and C as the repeat.
ImportPlan Plan(const Sheet& sheet, bool text_file, const ImportOptions& o = {},
                const GridShape& g = Grid(1)) {
    PlanError e;
    std::optional<ImportPlan> p = plan_sheet_import(sheet, text_file, o, g, &e);
    EXPECT_TRUE(p.has_value()) << text::gbk_to_utf8(e.message);
    return p.value_or(ImportPlan{});
}

// Two markers per sheet row, written in this order.
ImportOptions BothEnds(const char* l1a, const char* l2a, const char* l1b, const char* l2b) {
    ImportOptions o;
    o.markers = {{l1a, l2a}, {l1b, l2b}};
    return o;
}

// A template is a list of parts: each part is a column index, or -1 with fixed text. Column
// letters are read in either case ({zz} and {ZZ} are both 701), and a doubled brace is a literal
// brace. source() gives back the text as it was parsed.
TEST(CellTemplate, WellFormed) {
    const struct {
        const char* source;
        std::vector<std::pair<int, std::string>> parts;  // column, or -1 and the text
    } cases[] = {
        {"{A}", {{0, ""}}},
        {"{B}:{C}", {{1, ""}, {-1, ":"}, {2, ""}}},
        {"-X1:{D}", {{-1, "-X1:"}, {3, ""}}},
        {"{Z}{AA}{ZZ}{zz}{d}", {{25, ""}, {26, ""}, {701, ""}, {701, ""}, {3, ""}}},
        {"{{A}}", {{-1, "{A}"}}},
        {"{{{A}}}", {{-1, "{"}, {0, ""}, {-1, "}"}}},
        {"线号{A}", {{-1, "线号"}, {0, ""}}},
        {"", {}},
        {"2", {{-1, "2"}}},
    };
    for (const auto& c : cases) {
        const std::optional<CellTemplate> t = CellTemplate::parse(c.source);
        ASSERT_TRUE(t.has_value()) << c.source;
        std::vector<std::pair<int, std::string>> got;
        for (const CellTemplate::Part& p : t->parts()) {
            got.emplace_back(p.column, p.text);
        }
        EXPECT_EQ(c.parts, got) << c.source;
        EXPECT_EQ(c.source, t->source());
    }
    // columns() lists each column once, in the order of first use: {B}{A}{B} gives 1, 0.
    EXPECT_EQ((std::vector<int>{1, 0}), CellTemplate::parse("{B}{A}{B}")->columns());
}

// at is a byte offset into the UTF-8 source, while the message counts characters. In 线号{A the
// brace is byte 6 but character 3, since each Chinese character takes three bytes. Only one or two
// letters make a column name.
TEST(CellTemplate, MalformedSaysWhereAndWhat) {
    const struct {
        const char* source;
        std::size_t at;
        const char* message;  // UTF-8, the start of it
    } cases[] = {
        {"{A", 0, "第1个字符：“{”没有对应的“}”"},     {"{B}:{C", 4, "第5个字符：“{”没有对应的“}”"},
        {"线号{A", 6, "第3个字符：“{”没有对应的“}”"}, {"A}", 1, "第2个字符：“}”前面没有对应的“{”"},
        {"{AAA}", 0, "第1个字符：“{AAA}”不是列名"},   {"{}", 0, "第1个字符：“{}”不是列名"},
        {"x{1}", 1, "第2个字符：“{1}”不是列名"},      {"{A{B}", 0, "第1个字符：“{A{B}”不是列名"},
        {"{线}", 0, "第1个字符：“{线}”不是列名"},
    };
    for (const auto& c : cases) {
        CellTemplate::Error e;
        EXPECT_FALSE(CellTemplate::parse(c.source, &e).has_value()) << c.source;
        EXPECT_EQ(c.at, e.at) << c.source;
        // Only the start of the message is fixed, so find == 0 checks that the expected text is a
        // prefix.
        EXPECT_EQ(0u, text::gbk_to_utf8(e.message).find(c.message))
            << c.source << ": " << text::gbk_to_utf8(e.message);
    }
}

// Columns run from A to Z and then AA to ZZ, that is 0 to 701; 702 and negative numbers have no
// letters. Every named column also parses back to its index.
TEST(CellTemplate, ColumnLetters) {
    const std::pair<int, const char*> cases[] = {{0, "A"},    {25, "Z"},  {26, "AA"},
                                                 {27, "AB"},  {51, "AZ"}, {52, "BA"},
                                                 {701, "ZZ"}, {702, ""},  {-1, ""}};
    for (const auto& [column, letters] : cases) {
        EXPECT_EQ(letters, column_letters(column)) << column;
        if (*letters != '\0') {
            EXPECT_EQ((std::vector<int>{column}),
                      CellTemplate::parse(std::string("{") + letters + "}")->columns());
        }
    }
}

// The message starts with the field. With one marker the field is named alone; with two, the
// marker number is added, such as 第2个标记 for the second.
TEST(ImportPlan, TemplatesThatAreNotWellFormedNameTheirField) {
    const struct {
        ImportOptions options;
        const char* message;
    } cases[] = {
        {[] {
             ImportOptions o;
             o.markers[0].line1 = "{A";
             return o;
         }(),
         "字段内容的模板有误：第1个字符：“{”没有对应的“}”"},
        {BothEnds("{A}", "{B}", "{A}", "X}"), "下行内容（第2个标记）的模板有误：第2个字符："},
        {[] {
             ImportOptions o;
             o.repeats = {"{C"};
             return o;
         }(),
         "重复的模板有误："},
        {[] {
             ImportOptions o;
             // A fixed character with no GBK code makes the template itself wrong.
             o.markers[0].line2 = "\xF0\x9F\x98\x80";
             return o;
         }(),
         "下行内容的模板有误：字符U+1F600在GBK字符集中没有"},
        {[] {
             ImportOptions o;
             o.markers.clear();
             return o;
         }(),
         "每行至少要导入一个标记"},
        {[] {
             ImportOptions o;
             // first_row has to lie between 1 and 2000.
             o.first_row = 2001;
             return o;
         }(),
         "起始行应在1-2000之间"},
    };
    for (const auto& c : cases) {
        PlanError e;
        // The plan is an empty optional, and its message starts with the expected text.
        EXPECT_FALSE(plan_sheet_import(SheetOf({{"a"}}), false, c.options, Grid(1), &e));
        EXPECT_EQ(0u, text::gbk_to_utf8(e.message).find(c.message)) << text::gbk_to_utf8(e.message);
    }
}

// 25 bytes of fixed text: two Chinese characters are four of them.
const std::string k25 = "中文" + std::string(21, 'x');

TEST(ImportPlan, FixedTextPastTheRecordLimitIsRefused) {
    const struct {
        ImportOptions options;
        const char* message;
    } cases[] = {
        {BothEnds(("{A}" + k25 + "{B}" + k25 + "!").c_str(), "{B}", "{A}", "{B}"),
         "字段内容（第1个标记）的模板有误：列名以外的文字已有51字节，超过每段最大长度50字节"},
        {BothEnds("{A}", "{B}", "{A}", (k25 + k25 + "}}").c_str()),
         "下行内容（第2个标记）的模板有误：列名以外的文字已有51字节，超过每段最大长度50字节"},
        // The line break between the lines is a byte of the record too.
        {BothEnds(("{A}" + k25).c_str(), ("{B}" + std::string(25, 'y')).c_str(), "{A}", "{B}"),
         "字段内容和下行内容（第1个标记）的模板有误：列名以外的文字连同两行之间的换行已有51字节，"
         "超过每段最大长度50字节"},
    };
    // Fixed text is measured without the column names. The first case is 25 + 25 + 1 for the '!',
    // the second 25 + 25 + 1 for the doubled '}}', and the third 25 + 25 + the line break; each
    // comes to 51.
    for (const auto& c : cases) {
        PlanError e;
        EXPECT_FALSE(plan_sheet_import(SheetOf({{"a"}}), false, c.options, Grid(1), &e));
        EXPECT_EQ(c.message, text::gbk_to_utf8(e.message));
    }

    // The dialog's template boxes: the session shows the message instead of a plan.
    const std::string csv = "W1,a\r\n";
    // A session over a one-row CSV. After each SetOptions, plan() is empty while error() holds the
    // template message.
    ImportSession session("w.csv", std::vector<std::uint8_t>(csv.begin(), csv.end()), {}, Grid(1));
    ImportOptions o = session.options();
    o.markers[0].line2 = std::string(51, '-');
    session.SetOptions(o);
    EXPECT_FALSE(session.plan());
    // With a single marker, the message names no marker number.
    EXPECT_EQ("下行内容的模板有误：列名以外的文字已有51字节，超过每段最大长度50字节",
              text::gbk_to_utf8(session.error()));
    // 49 fixed bytes pass the template check, but the row adds W1 and the line break: 2 + 1 + 49 =
    // 52 bytes, so the row is refused as too long.
    o.markers[0].line2 = std::string(49, '-');
    session.SetOptions(o);
    ASSERT_TRUE(session.plan());
    EXPECT_EQ((std::vector<std::string>{"r1:超长"}), Markers(*session.plan()));
}

// Each case's fixed text comes to exactly 50 bytes; repeats is fixed at 1, so no cell gives the
// repeat.
TEST(ImportPlan, FixedTextUpToTheRecordLimitIsTaken) {
    const struct {
        std::string line1, line2;
        std::vector<std::string> markers;
    } cases[] = {
        {k25 + k25, "", {"1:" + k25 + k25 + "|*1"}},
        // The second line alone still has the line break before it.
        {"", k25 + std::string(24, 'y'), {"1:|" + k25 + std::string(24, 'y') + "*1"}},
        {k25, std::string(24, 'y'), {"1:" + k25 + "|" + std::string(24, 'y') + "*1"}},
        // A doubled brace is one byte; control characters give none.
        {std::string(24, 'x') + "{{}}\t" + std::string(23, 'x') + "\x01",
         "",
         {"1:" + std::string(24, 'x') + "{} " + std::string(23, 'x') + "|*1"}},
    };
    for (const auto& c : cases) {
        ImportOptions o;
        o.markers = {{c.line1, c.line2}};
        o.repeats = {"1"};
        // In the last case the tab is shown as a space and the \x01 is dropped: 24 + 2 + 1 + 23 =
        // 50.
        EXPECT_EQ(c.markers, Markers(Plan(SheetOf({{"a"}}), false, o))) << c.line1;
    }
}

// Column names given thousands of times, the last column among them, each take their own cell.
TEST(ImportPlan, LongTemplatesOfColumnNamesExpandEveryName) {
    // 5000 copies of {A}{zz}, then {ZZ}-{B}: that is 10,002 column references, and column 701 is
    // the last one a template can name.
    std::string line1;
    for (int i = 0; i < 5000; ++i) {
        line1 += "{A}{zz}";
    }
    line1 += "{ZZ}-{B}";
    Sheet s;
    // Row 1 has B "1" and an empty column 701; row 2 has B "2" and "z" there. A is empty in both
    // rows.
    for (const char* b : {"1", "2"}) {
        SheetRow row = RowOf({{}, Str(b)});
        set_cell(row, 701, Str(std::string(b) == "1" ? "" : "z"));
        s.rows.push_back(row);
    }
    ImportOptions o;
    o.markers = {{line1, "{zZ}"}};
    o.repeats = {"{B}"};
    const ImportPlan p = Plan(s, false, o, Grid(2));
    // Row 1 gives only "-1". Row 2 gives 5001 z's and "-2", far over a record, so it is refused,
    // but its shown text and its repeat from B stay complete.
    EXPECT_EQ((std::vector<std::string>{"1:-1|*1", "r2:超长"}), Markers(p));
    ASSERT_EQ(2u, p.markers.size());
    EXPECT_EQ(std::string(5001, 'z') + "-2", p.markers[1].shown1);
    EXPECT_EQ("z", p.markers[1].shown2);
    EXPECT_EQ(2, p.markers[1].repeat);
}

// A row with text only in B is still read. Text in C that is not a number gives a repeat of 1, and
// 250 gives 100.
TEST(ImportPlan, WorkbookRowsEndAtTheFirstRowWithoutText) {
    Sheet s;
    s.rows = {
        RowOf({Str("A1"), Str("B1"), Num(3)}),
        RowOf({Str(""), Str("Y"), Str("abc")}),
        RowOf({Num(12), {}, Num(250)}),
        // A boolean and an empty cell give no text: the list ends here.
        RowOf({Bool(), {}, Num(5)}),
        RowOf({Str("after the end")}),
    };
    const ImportPlan p = Plan(s, false);
    EXPECT_EQ((std::vector<std::string>{"1:A1|B1*3", "2:|Y*1", "3:12|*100"}), Markers(p));
    EXPECT_EQ(ReadEnd::BlankRow, p.end);
    // end_row is the 1-based sheet row that ended reading. end_on_value says that row held a
    // value, here the boolean.
    EXPECT_EQ(4, p.end_row);
    EXPECT_TRUE(p.end_on_value);
    // A workbook defaults to overwriting and to stopping at a blank row; a text file defaults to
    // replacing and to skipping blank rows (next test).
    EXPECT_EQ(ImportMode::Overwrite, p.mode);
    EXPECT_EQ(BlankRows::Stop, p.blank);
}

// Pasting starts at grid row 5 of a grid limited to 7 rows, and each pasted row keeps its own grid
// row. Rows 1 and 2 are refused but still pass over grid rows 5 and 6, row 3 goes to row 7, and
// row 4 would need row 8.
TEST(ImportPlan, PastedRowsLeftOutKeepTheirPlace) {
    // Row 1 is 30 + 1 + 20 = 51 bytes with the line break, one byte over a record.
    const std::vector<SheetRow> rows = {
        RowOf({Str(std::string(30, 'a')), Str(std::string(20, 'b'))}),
        RowOf({Str("\xF0\x9F\x98\x80")}),
        RowOf({Str("ok"),
               {},
               Str("\xF0\x9F\x98\x80"
                   "7")}),
        RowOf({Str("last")}),
    };
    GridShape g = Grid(4);
    g.max_rows = 7;
    // The unprintable character in row 3's repeat cell does not refuse the row; its repeat is 1.
    const ImportPlan p = plan_paste(rows, 5, g);
    EXPECT_EQ(
        (std::vector<std::string>{"r1:超长", "r2:含无法打印的字符", "7:ok|*1", "r4:超出最大行数"}),
        Markers(p));
    EXPECT_EQ(1, p.overlong);
    EXPECT_EQ(1, p.unprintable);
    EXPECT_EQ(1, p.past_last_row);
    EXPECT_EQ(ReadEnd::LastRow, p.end);
}

// A record holding only a control character gives no text and is skipped. Refused rows take no
// grid row, so Y lands on row 3.
TEST(ImportPlan, TextRecordsFillRowsInOrderAndSkipEmptyOnes) {
    const Sheet s =
        SheetOf({{"A1", "B2", "3"}, {"\x01"}, {"X"}, {std::string(51, 'x')}, {"", "Y"}});
    // Replacing leaves none of the 5 old rows, so rows_after is just the 3 written.
    const ImportPlan p = Plan(s, true, {}, Grid(5, 60));
    EXPECT_EQ((std::vector<std::string>{"1:A1|B2*3", "2:X|*1", "r4:超长", "3:|Y*1"}), Markers(p));
    EXPECT_EQ(RowStatus::Skipped, p.rows[1].status);
    EXPECT_EQ(ImportMode::Replace, p.mode);
    EXPECT_EQ(BlankRows::Skip, p.blank);
    EXPECT_EQ(1, p.overlong);
    EXPECT_EQ(3, p.rows_after);
    EXPECT_EQ(0, p.rows_kept);

    // The 1000th written marker ends a text file; row 1001 of 2000 is where reading stopped.
    Sheet many;
    many.rows.assign(2000, RowOf({Str("w")}));
    const ImportPlan m = Plan(many, true);
    // Text files are not counted past the last row; reading simply stops at row 1001.
    EXPECT_EQ(1000, m.written);
    EXPECT_EQ(0, m.past_last_row);
    EXPECT_EQ(ReadEnd::LastRow, m.end);
    EXPECT_EQ(1001, m.end_row);
}

// The same four sheet rows (the third too long) in each write mode, one and two markers a row, over
// a grid of three rows.
TEST(ImportPlan, WhereTheMarkersGo) {
    // With W3 and the line break, W3's second line comes to 2 + 1 + 50 = 53 bytes, so the {A}|{B}
    // marker of row 3 is refused. The {A}|{C} marker fits, which leaves the row Partly imported.
    // Overwrite keeps each row's place and leaves a gap, Replace closes the gap, and Append starts
    // after the 3 grid rows and gives refused markers no row.
    const Sheet s = SheetOf(
        {{"W1", "a", "b"}, {"W2", "c", "d"}, {"W3", std::string(50, 'x'), "e"}, {"W4", "f", "g"}});
    const struct {
        ImportMode mode;
        bool both;
        std::vector<std::string> markers;
        int first, last, kept, after;
    } cases[] = {
        {ImportMode::Overwrite, false, {"1:W1|a*1", "2:W2|c*1", "r3:超长", "4:W4|f*1"}, 1, 4, 0, 4},
        {ImportMode::Replace, false, {"1:W1|a*1", "2:W2|c*1", "r3:超长", "3:W4|f*1"}, 1, 3, 0, 3},
        // Appended, a refused marker takes no row.
        {ImportMode::Append, false, {"4:W1|a*1", "5:W2|c*1", "r3:超长", "6:W4|f*1"}, 4, 6, 3, 6},
        // Both ends: the wire number over the far end, then over the near end.
        {ImportMode::Overwrite,
         true,
         {"1:W1|b*1", "2:W1|a*1", "3:W2|d*1", "4:W2|c*1", "5:W3|e*1", "r3:超长", "7:W4|g*1",
          "8:W4|f*1"},
         1,
         8,
         0,
         8},
        {ImportMode::Replace,
         true,
         {"1:W1|b*1", "2:W1|a*1", "3:W2|d*1", "4:W2|c*1", "5:W3|e*1", "r3:超长", "6:W4|g*1",
          "7:W4|f*1"},
         1,
         7,
         0,
         7},
        {ImportMode::Append,
         true,
         {"4:W1|b*1", "5:W1|a*1", "6:W2|d*1", "7:W2|c*1", "8:W3|e*1", "r3:超长", "9:W4|g*1",
          "10:W4|f*1"},
         4,
         10,
         3,
         10},
    };
    for (const auto& c : cases) {
        // mode * 2 + both names each case by a number.
        SCOPED_TRACE(static_cast<int>(c.mode) * 2 + c.both);
        ImportOptions o = c.both ? BothEnds("{A}", "{C}", "{A}", "{B}") : ImportOptions{};
        o.repeats = {"1"};
        o.mode = c.mode;
        const ImportPlan p = Plan(s, false, o, Grid(3));
        EXPECT_EQ(c.markers, Markers(p));
        EXPECT_EQ(c.first, p.first_grid_row);
        EXPECT_EQ(c.last, p.last_grid_row);
        // rows_kept counts old grid rows left outside the written ones (the 3 above when
        // appending); rows_after is the grid's size after the import.
        EXPECT_EQ(c.kept, p.rows_kept);
        EXPECT_EQ(c.after, p.rows_after);
        EXPECT_EQ(c.both ? RowStatus::Partly : RowStatus::NotImported, p.rows[2].status);
    }
    // Over a longer grid the rows below stay.
    const ImportPlan p = Plan(s, false, {}, Grid(976));
    EXPECT_EQ(972, p.rows_kept);
    EXPECT_EQ(976, p.rows_after);
}

TEST(ImportPlan, FirstRowAndBlankRows) {
    // A title, a header, the list with a gap; C holds the wire numbers.
    const Sheet s = SheetOf({{"接线表"},
                             {"起点", "终点", "线号"},
                             {"X1:1", "K1:A1", "101"},
                             {"X1:2", "", ""},
                             {"", "", ""},
                             {"X1:3", "K2:A1", "103"}});
    ImportOptions o;
    // first_row 3 skips the title and the header.
    o.first_row = 3;
    o.markers[0] = {"{C}", "{A}-{B}"};
    o.repeats = {"1"};
    const ImportPlan stop = Plan(s, false, o);
    // Row 4 is not blank, because its A has text even though C is empty. Row 5 is blank and stops
    // reading; end_on_value is false because that row held nothing.
    EXPECT_EQ((std::vector<std::string>{"1:101|X1:1-K1:A1*1", "2:|X1:2-*1"}), Markers(stop));
    EXPECT_EQ(ReadEnd::BlankRow, stop.end);
    EXPECT_EQ(5, stop.end_row);
    EXPECT_FALSE(stop.end_on_value);

    // Skipping blank rows reads on to row 6 and the end of the sheet; rows[2], the third row read,
    // is sheet row 5.
    o.blank = BlankRows::Skip;
    const ImportPlan skip = Plan(s, false, o);
    EXPECT_EQ((std::vector<std::string>{"1:101|X1:1-K1:A1*1", "2:|X1:2-*1", "3:103|X1:3-K2:A1*1"}),
              Markers(skip));
    EXPECT_EQ(RowStatus::Skipped, skip.rows[2].status);
    EXPECT_EQ(ReadEnd::SheetEnd, skip.end);

    // Only the columns the lines name count: a row with text in A alone is blank for {C}.
    o.blank.reset();
    o.markers[0] = {"{C}", ""};
    EXPECT_EQ((std::vector<std::string>{"1:101|*1"}), Markers(Plan(s, false, o)));

    // Lines of fixed text alone: a row is blank when all its cells are.
    o.markers[0] = {"X", ""};
    const ImportPlan fixed = Plan(s, false, o);
    // With fixed text, rows 3 and 4 become markers, and row 5, empty in every cell, ends reading.
    EXPECT_EQ(2, fixed.written);
    EXPECT_EQ(5, fixed.end_row);
}

// The default repeat is column C: the date gives 1, the text 7 gives 7, and 250 is held to 100. A
// single repeat template serves every marker, while two templates give one per marker.
TEST(ImportPlan, RepeatCounts) {
    Sheet s;
    s.rows = {RowOf({Str("a"), {}, Date2000()}), RowOf({Str("b"), {}, Str("7")}),
              RowOf({Str("c"), {}, Num(250)})};
    EXPECT_EQ((std::vector<std::string>{"1:a|*1", "2:b|*7", "3:c|*100"}), Markers(Plan(s, false)));
    ImportOptions o = BothEnds("{A}", "", "{A}", "");
    o.repeats = {"2"};
    EXPECT_EQ(
        (std::vector<std::string>{"1:a|*2", "2:a|*2", "3:b|*2", "4:b|*2", "5:c|*2", "6:c|*2"}),
        Markers(Plan(s, false, o)));
    o.repeats = {"{C}", "3"};
    EXPECT_EQ(
        (std::vector<std::string>{"1:a|*1", "2:a|*3", "3:b|*7", "4:b|*3", "5:c|*100", "6:c|*3"}),
        Markers(Plan(s, false, o)));
}

// A job of any size is read: only the grid's 1000 rows bound it (1000 rows of 50 bytes are 105010
// bytes, and print in parts).
TEST(ImportPlan, OnlyTheGridsRowsBoundAJob) {
    // 50 bytes is the longest text a record takes, and Grid(3, 105) gives the old rows records of
    // that size.
    const std::string fifty(50, 'x');
    Sheet s;
    for (int i = 0; i < 1000; ++i) {
        s.rows.push_back(RowOf({Str(fifty)}));
    }
    const ImportPlan p = Plan(s, false, {}, Grid(3, 105));
    // Overwriting from row 1, the 1000 rows fit exactly and reading reaches the end of the sheet.
    EXPECT_EQ(1000, p.written);
    EXPECT_EQ(ReadEnd::SheetEnd, p.end);

    ImportOptions o;
    o.mode = ImportMode::Append;
    const ImportPlan a = Plan(s, false, o, Grid(3, 105));
    // Appended after 3 rows, 997 fit and the other 3 are past the last row.
    EXPECT_EQ(997, a.written);
    EXPECT_EQ(3, a.past_last_row);

    // Both ends: two markers a row, 500 rows fill the grid.
    const ImportPlan b = Plan(s, false, BothEnds("{A}", "", "{A}", ""), Grid(1));
    EXPECT_EQ(1000, b.written);
    // Two markers a row fill 1000 grid rows by sheet row 500, so row 501 is where reading ends.
    EXPECT_EQ(501, b.end_row);
}

// The result list says when a repeat cell was not taken as it stands, and shows it in red.
TEST(ImportPlan, RepeatCellsNotTakenAsTheyStandAreSaid) {
    const Sheet s = SheetOf({{"W1", "", "2024-11-09"}, {"W2", "", "123"}, {"W3", "", "3"}});
    ImportOptions o;
    o.repeats = {"{C}"};
    // The date text gives 1 and 123 is held to 100, each with its own note; the plain 3 is
    // imported with no note.
    const ImportPlan p = Plan(s, false, o);
    EXPECT_EQ((std::vector<std::string>{"1:W1|*1", "2:W2|*100", "3:W3|*3"}), Markers(p));
    std::vector<std::string> said;
    std::vector<bool> red;
    for (const PlannedMarker& m : p.markers) {
        said.push_back(text::gbk_to_utf8(marker_result_text(m)));
        red.push_back(marker_needs_attention(m));
    }
    EXPECT_EQ((std::vector<std::string>{"导入，重复无效，按1", "导入，重复超过100，按100", "导入"}),
              said);
    EXPECT_EQ((std::vector<bool>{true, true, false}), red);
}

// A web page's &nbsp; is a space: printable inside a text, and a row of nothing else is blank,
// so a footer after it ("合计") stays out.
TEST(ImportPlan, NoBreakSpacesAreSpaces) {
    const std::string nbsp = "\xC2\xA0";
    const Sheet s = SheetOf({{"W" + nbsp + "1"}, {nbsp + nbsp}, {"合计"}});
    const ImportPlan p = Plan(s, false);
    // The first row reads as "W 1". The second row, only two no-break spaces, is blank and ends
    // reading at row 2.
    EXPECT_EQ((std::vector<std::string>{"1:W 1|*1"}), Markers(p));
    EXPECT_EQ(0, p.unprintable);
    EXPECT_EQ(ReadEnd::BlankRow, p.end);
    EXPECT_EQ(2, p.end_row);
}

// Three markers a row over 600 rows: 1000 fit the grid, and every one of the other 800 is counted
// and named.
TEST(ImportPlan, EveryMarkerPastTheLastRowIsCountedAndNamed) {
    Sheet s;
    for (int i = 0; i < 600; ++i) {
        s.rows.push_back(RowOf({Str("W" + std::to_string(i + 1))}));
    }
    ImportOptions o;
    o.markers = {{"{A}", ""}, {"{A}", "a"}, {"{A}", "b"}};
    // Overwriting a one-row grid: 600 × 3 = 1800 markers, of which 1000 are written and 800 are
    // past the last row.
    const ImportPlan p = Plan(s, false, o, Grid(1));
    EXPECT_EQ(1000, p.written);
    EXPECT_EQ(800, p.past_last_row);
    int named = 0;
    for (const std::string& line : rows_not_imported(p)) {
        named += text::gbk_to_utf8(line).find("超出最大行数") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(800, named);
}

// Appending after 998 rows leaves room for 2; end_row 3 is the sheet row of the first marker that
// did not fit.
TEST(ImportPlan, MarkersPastTheGridsLastRowAreCounted) {
    const Sheet s = SheetOf({{"a"}, {"b"}, {"c"}, {"d"}});
    ImportOptions o;
    o.mode = ImportMode::Append;
    const ImportPlan p = Plan(s, false, o, Grid(998));
    EXPECT_EQ(
        (std::vector<std::string>{"999:a|*1", "1000:b|*1", "r3:超出最大行数", "r4:超出最大行数"}),
        Markers(p));
    EXPECT_EQ(2, p.past_last_row);
    EXPECT_EQ(ReadEnd::LastRow, p.end);
    EXPECT_EQ(3, p.end_row);
}

TEST(ImportPlan, RowsBeyondWhatIsRead) {
    Sheet s;
    for (int i = 1; i <= 1200; ++i) {
        s.rows.push_back(RowOf({Str("w" + std::to_string(i))}));
    }
    // A workbook gives 1000 rows from the first one read.
    ImportOptions o;
    // From row 101, the 1000 rows w101 to w1100 fill the limit. Row 1101 still has text, so
    // reading is cut at row 1100.
    o.first_row = 101;
    ImportPlan p = Plan(s, false, o);
    EXPECT_EQ(1000, p.written);
    EXPECT_EQ("w101", text::gbk_to_utf8(p.markers.front().line1));
    EXPECT_EQ(ReadEnd::RowsCut, p.end);
    EXPECT_EQ(1100, p.end_row);
    EXPECT_EQ("第1100行以下还有内容，未读入", text::gbk_to_utf8(read_end_text(p)));
    // ...unless the list ends right after them.
    s.rows[1100] = RowOf({});
    EXPECT_EQ(ReadEnd::BlankRow, Plan(s, false, o).end);

    // The reader kept no more rows than these.
    Sheet cut = SheetOf({{"a"}, {"b"}});
    // more_rows says the reader dropped rows beyond these. end_row then names the last row kept,
    // for workbooks and text files alike.
    cut.more_rows = true;
    p = Plan(cut, false);
    EXPECT_EQ(ReadEnd::RowsCut, p.end);
    EXPECT_EQ(2, p.end_row);
    p = Plan(cut, true);
    EXPECT_EQ(ReadEnd::RowsCut, p.end);
}

// Data only below the rows the reader keeps: the rows read are all empty, and the message names
// the last of them, never a row 0 or one above the first row.
TEST(ImportPlan, RowsCutBelowRowsWithoutContent) {
    const struct {
        std::vector<std::vector<std::string>> rows;
        int first_row;
        bool text_file;
        int end_row;
    } cases[] = {
        {{}, 1, false, 2000},
        {{}, 1, true, 2000},
        {{{"title"}, {}, {}}, 5, false, 2000},
        {{{"title"}, {}, {}}, 5, true, 2000},
        {{{"a"}, {"b"}}, 2, false, 2},
    };
    // When the rows kept hold no content, either because there are none or only rows above
    // first_row, the message names row 2000. When they do hold content, it names the last kept
    // row, here row 2.
    for (const auto& c : cases) {
        Sheet s = SheetOf(c.rows);
        s.more_rows = true;
        ImportOptions o;
        o.first_row = c.first_row;
        const ImportPlan p = Plan(s, c.text_file, o);
        EXPECT_EQ(ReadEnd::RowsCut, p.end) << c.first_row << c.text_file;
        EXPECT_EQ(c.end_row, p.end_row) << c.first_row << c.text_file;
    }

    // 2,500 empty records and then one, as a text file gives them to the dialog.
    const std::string csv = std::string(2500, '\n') + "W\n";
    const ImportSession session("w.csv", std::vector<std::uint8_t>(csv.begin(), csv.end()), {},
                                Grid(1));
    ASSERT_TRUE(session.plan());
    EXPECT_EQ("第2000行以下还有内容，未读入", text::gbk_to_utf8(read_end_text(*session.plan())));
}

// first_row 2 leaves row 1 unread. Row 3's 51 bytes refuse only its first marker. Row 4 holds a
// boolean, which is read as blank with a note on why. Rows 5 to 7 after it are named as one range.
TEST(ImportPlan, RowsNotImportedSayWhy) {
    Sheet s = SheetOf({{"title"},
                       {"a", "b"},
                       {std::string(51, 'x')},
                       {"", ""},
                       {"c"},
                       {"\xF0\x9F\x98\x80"},
                       {"d"}});
    s.rows[3] = RowOf({Bool()});
    ImportOptions o = BothEnds("{A}", "", "{B}", "");
    o.first_row = 2;
    std::vector<std::string> got;
    for (const std::string& line : rows_not_imported(Plan(s, false, o))) {
        got.push_back(text::gbk_to_utf8(line));
    }
    EXPECT_EQ((std::vector<std::string>{
                  "第1行：在起始行之前，未读",
                  "第3行第1个标记：超长",
                  "第4行：空行结束（所用的列中是逻辑值或错误值）",
                  "第5-7行：在空行之后，未读",
              }),
              got);
}

// The command line lists where reading ended in the dialog's words, and only when rows went unread.
TEST(ImportPlan, RowsNotImportedEndInTheDialogsWords) {
    // The plans are made by hand, so only end, end_row and sheet_rows matter. Reaching the sheet's
    // end says nothing, and a blank row on the last sheet row names no rows after it.
    struct Case {
        ReadEnd end;
        int end_row, sheet_rows;
        std::vector<std::string> said;
    } cases[] = {
        {ReadEnd::SheetEnd, 0, 7, {}},
        {ReadEnd::BlankRow, 4, 7, {"第4行：空行结束", "第5-7行：在空行之后，未读"}},
        {ReadEnd::BlankRow, 7, 7, {"第7行：空行结束"}},
        {ReadEnd::LastRow, 1001, 1200, {"第1001行：已到最大行数，其后各行未导入"}},
        {ReadEnd::RowsCut, 1100, 1100, {"第1100行以下还有内容，未读入"}},
    };
    for (const Case& c : cases) {
        ImportPlan plan;
        plan.end = c.end;
        plan.end_row = c.end_row;
        plan.sheet_rows = c.sheet_rows;
        std::vector<std::string> got;
        for (const std::string& line : rows_not_imported(plan)) {
            got.push_back(text::gbk_to_utf8(line));
        }
        EXPECT_EQ(c.said, got) << c.end_row;
        if (!got.empty()) {
            // The first line is the same text that read_end_text gives the dialog.
            EXPECT_EQ(got.front(), text::gbk_to_utf8(read_end_text(plan)));
        }
    }
}

// Twelve W rows from a CSV, planned over grids of different sizes. Overwriting 12 rows over 976
// keeps 964, and over 5 adds rows 6 to 12. With no mode given, a text file replaces. Appending
// after 999 leaves a single row, so only row 1000 is named.
TEST(ImportSession, SummaryTellsWhatTheGridKeeps) {
    std::string csv;
    for (int i = 1; i <= 12; ++i) {
        csv += "W" + std::to_string(i) + "\r\n";
    }
    const std::vector<std::uint8_t> bytes(csv.begin(), csv.end());
    const struct {
        std::optional<ImportMode> mode;
        int grid_rows;
        const char* summary;
    } cases[] = {
        {ImportMode::Overwrite, 976, "覆盖第1-12行，保留其后964行"},
        {ImportMode::Overwrite, 12, "覆盖第1-12行"},
        {ImportMode::Overwrite, 5, "覆盖第1-5行，新增第6-12行"},
        {std::nullopt, 964, "替换全部964行，导入后共12行"},
        {ImportMode::Append, 964, "追加为第965-976行"},
        {ImportMode::Append, 999, "追加为第1000行"},
    };
    for (const auto& c : cases) {
        ImportOptions o;
        o.mode = c.mode;
        ImportSession session("w.csv", bytes, o, Grid(c.grid_rows));
        ASSERT_TRUE(session.text_file());
        EXPECT_EQ(c.summary, text::gbk_to_utf8(session.summary()));
    }

    ImportSession session("w.csv", bytes, {}, Grid(1));
    ImportOptions o = session.options();
    // first_row 13 is past the 12 records, so nothing is imported.
    o.first_row = 13;
    session.SetOptions(o);
    EXPECT_EQ("没有可导入的行，表格不变", text::gbk_to_utf8(session.summary()));
    // A bad template leaves no plan and an empty summary; setting a good template again gives a
    // new plan and clears the error.
    o.markers[0].line1 = "{A";
    session.SetOptions(o);
    EXPECT_FALSE(session.plan());
    EXPECT_EQ(0u, text::gbk_to_utf8(session.error()).find("字段内容的模板有误"));
    EXPECT_TRUE(session.summary().empty());
    o.markers[0].line1 = "{A}";
    o.first_row = 1;
    session.SetOptions(o);
    ASSERT_TRUE(session.plan());
    EXPECT_EQ(12, session.plan()->written);
    EXPECT_TRUE(session.error().empty());
}

// Five bytes named .xlsx that cannot be read as a workbook: the session has no plan, and the
// sheet's own message becomes its error.
TEST(ImportSession, AFileThatCannotBeReadHasNoPlan) {
    ImportSession session("w.xlsx", {'P', 'K', 3, 4, 'x'}, {}, Grid(1));
    EXPECT_FALSE(session.sheet().ok());
    EXPECT_FALSE(session.plan());
    EXPECT_EQ(session.sheet().message, session.error());
}

}  // namespace
}  // namespace qvprt::importing

// The "Excel" files web systems write: HTML tables and Excel's XML Spreadsheet 2003, whatever
// their names; and what every reader does with the sheet asked for and the caps of a sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_test_util.h"
#include "files/hostile_sheets.h"
#include "files/sheet_fixtures.h"
#include "files/sheet_reader.h"
#include "text/gbk.h"

namespace qvprt::files {
namespace {

using testing::Bytes;
using testing::Rows;
using testing::texts;

Bytes bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

SheetResult parse(const std::string& file, const std::string& corpus_name,
                  const ReadOptions& options = {}) {
    testing::keep_in_corpus(corpus_name, bytes(file));
    return parse_sheet(bytes(file), "t.xls", options);
}

// Messages are held in GBK. They are turned into UTF-8 so the UTF-8 fragments below can be found
// in them, and so gtest prints them readably.
std::string message(const SheetResult& r) {
    return text::gbk_to_utf8(r.message);
}

// One HTML page and the rows its first table must give. names lists every sheet the page yields,
// in order.
struct HtmlCase {
    const char* what;
    std::string page;
    Rows rows;  // of the first table
    // An uncaptioned table is named by its place, so a page with one plain table gives just this
    // one name.
    std::vector<std::string> names = {"表1"};
};

TEST(WebSheets, HtmlTablesAsASpreadsheetShowsThem) {
    // In the first case W1 spans rows 1 and 2 of column A, so row 2 starts in column B. X1 spans B
    // and C, so 4 lands in D. W3 covers A and B of rows 3 and 4, leaving e in C and f in C of row
    // 4, with every covered cell empty.
    const std::vector<HtmlCase> cases = {
        {"spans keep their value in the first cell",
         "<table><tr><td rowspan=2>W1</td><td colspan=2>X1</td><td>4</td></tr>"
         "<tr><td>b</td><td>c</td><td>d</td></tr>"
         "<tr><td colspan=\"2\" rowspan=\"2\">W3</td><td>e</td></tr><tr><td>f</td></tr></table>",
         {{"W1", "X1", "", "4"}, {"", "b", "c", "d"}, {"W3", "", "e"}, {"", "", "f"}}},
        // As browsers read them: no digits or 0 is one cell; a span past the sheet is cut.
        {"odd spans",
         "<table><tr><td colspan=0>a<td colspan=x>b<td colspan=99999>c</table>",
         {{"a", "b", "c"}}},
        {"entities, <br> and white space",
         "<table><tr><td>  A&amp;B &lt;1&gt;&nbsp;&#x7EBF;&#21495;\n\t x </td>"
         "<td>L1<br>  L2 <br/><br>L4</td><th>\r\n007 </th><td><b>W</b>-<i>1</i></td></table>",
         {{"A&B <1>\xC2\xA0线号 x", "L1\nL2\n\nL4", "007", "W-1"}}},
        {"unclosed cells and rows, a cell before any row",
         "<table><td>a<td>b<tr><td>c<tr><td>d</table>",
         {{"a", "b"}, {"c"}, {"d"}}},
        {"empty rows are rows, trailing ones dropped",
         "<table><tr><td>a</tr><tr></tr><tr><td> </td></tr><tr><td>b</tr><tr><td></tr></table>",
         {{"a"}, {}, {}, {"b"}}},
        {"captions name tables; text outside cells is not a cell",
         "<p>Report</p><table><caption> 线号\n表 </caption>x<tr><td>1</table>"
         "<table><tr><td>2</table><table><caption></caption><tr><td>3</table>",
         {{"1"}},
         {"线号 表", "表2", "表3"}},
        // Each nested table is a sheet of its own, numbered where it begins; its text stays out
        // of the outer cell.
        {"nested tables",
         "<table><tr><td>a<table><tr><td>in</td></tr></table>b</td><td>c</td></tr>"
         "<tr><td>d</td></tr></table>",
         {{"a b", "c"}, {"d"}},
         {"表1", "表2"}},
        {"Excel's own page",
         "<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><head><meta name=ProgId "
         "content=Excel.Sheet><style>td{mso-number-format:\"\\@\";}</style></head><body>"
         "<table><col width=87><tr><td class=xl63>0012</td><td x:num>3</td></tr>"
         "<![if supportMisalignedColumns]><tr height=0 style='display:none'><td></td></tr>"
         "<![endif]></table></body></html>",
         {{"0012", "3"}}},
        // Some web systems write one page per table, end to end.
        {"pages end to end",
         "<html><body><table><tr><td>1</table></body></html>\r\n<HTML><BODY><table><tr><td>2"
         "</table></BODY ></HTML>",
         {{"1"}},
         {"表1", "表2"}},
        {"a page that is only a table",
         "\xEF\xBB\xBF  <TABLE><TR><TD>W-1</TD></TR></TABLE>",
         {{"W-1"}}},
        // A rowspan ends with its row group: the body's cells stay in their columns.
        {"a rowspan stops at its group's end",
         "<table><thead><tr><th rowspan=3>线号</th><th>起点</th></tr></thead>"
         "<tbody><tr><td>W1</td><td>X1:1</td></tr></tbody>"
         "<tbody><tr><td rowspan=2>W2</td><td>X1:2</td></tr></tbody><tr><td>W3</td></table>",
         {{"线号", "起点"}, {"W1", "X1:1"}, {"W2", "X1:2"}, {"W3"}}},
        // What a browser shows as text, or hides, holds no table.
        {"markup in elements that hide it",
         "<head><title><table><tr><td>t</table></title></head><body><noscript><table><tr><td>n"
         "</table></noscript><textarea><table><tr><td>x</table></textarea>"
         "<table><tr><td>W1<template><table><tr><td>y</table></template></td></tr></table>",
         {{"W1"}}},
        // Left open (libxml2 stops at the NUL), such an element hides the rest of the page, and
        // the table still ends.
        {"a title left open in a cell",
         std::string("<table><tr><td>W1<title\0</td><td>x</table>", 42),
         {{"W1"}}},
    };
    // Each page is read with default options, so the first sheet is read and reported as the
    // active one.
    for (const HtmlCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SheetResult r = parse(c.page, std::string("html-") + c.what + ".html");
        // ASSERT returns from the whole test, so one failed page ends the remaining cases too.
        ASSERT_TRUE(r.ok()) << message(r);
        EXPECT_EQ(SheetKind::Html, r.kind);
        EXPECT_EQ(c.rows, texts(r.sheet));
        EXPECT_EQ(c.names, r.sheet_names);
        EXPECT_EQ(0, r.active_sheet);
        EXPECT_EQ(c.names[0], r.sheet.name);
        for (const SheetRow& row : r.sheet.rows) {
            for (const SheetCell& cell : row) {
                // In every case here, HTML cells get no numbers: even 3 marked x:num and 0012 stay
                // String. Only a cell with no text is Empty.
                EXPECT_EQ(cell.text.empty() ? CellType::Empty : CellType::String, cell.type);
            }
        }
    }
}

TEST(WebSheets, HtmlSheetsAndEncodings) {
    // Tables are numbered where they start: the outer one is sheet 0, the inner one sheet 1 and
    // the last sheet 2. The inner rowspan=3 runs past its table's two rows and adds none.
    const std::string nested =
        "<table><tr><td>a<table><tr><td>in</td><td rowspan=3>x</td></tr><tr><td>2</td></tr>"
        "</table></td></tr></table><table><tr><td>last</td></tr></table>";
    // sheet counts from 0, so 1 asks for the second table. The same options are reused for the
    // chunk loop below.
    ReadOptions second;
    second.sheet = 1;
    const SheetResult inner = parse(nested, "html-nested.html", second);
    ASSERT_TRUE(inner.ok()) << message(inner);
    EXPECT_EQ((Rows{{"in", "x"}, {"2"}}), texts(inner.sheet));
    EXPECT_EQ("表2", inner.sheet.name);
    // sheet_index reports the sheet actually read, here the one asked for.
    EXPECT_EQ(1, inner.sheet_index);
    ReadOptions third;
    third.sheet = 2;
    EXPECT_EQ((Rows{{"last"}}), texts(parse(nested, "html-nested.html", third).sheet));

    // Chinese web systems write GB2312 and mean GBK (丂 is GBK only).
    const std::string gbk_page =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
        "</head><body><table><tr><td>\xCF\xDF\xBA\xC5</td><td>\x81\x40</td><td>\xFF\xFF</td>"
        "</tr></table></body></html>";
    const std::string html5_gbk = "<meta charset=\"GBK\"><table><tr><td>\xCF\xDF</td></table>";
    const std::string no_charset_gbk = "<table><tr><td>\xCF\xDF\xBA\xC5</td></table>";
    // The label is read as windows-1252, as browsers read it, which is how 0x80 comes out as €
    // below.
    const std::string latin = "<meta charset=iso-8859-1><table><tr><td>\xFC\x80</td></table>";
    const std::string utf16 = std::string("\xFF\xFE<\0t\0r\0>\0<\0t\0d\0>\0\xBF\x7E\xF7\x53", 20);
    // The last lead byte has no continuation bytes after it, so it ends the text as one
    // replacement character.
    const std::string bad_utf8 = "<meta charset=utf-8><table><tr><td>\xE7\xBA\xBF\xE7</td></table>";
    // A UTF-16LE label on a page of ASCII bytes is dropped too. Its bytes then read the way the
    // unlabelled GBK page does.
    const std::vector<std::pair<std::string, Rows>> pages = {
        {gbk_page, {{"线号", "丂", "\xEF\xBF\xBD\xEF\xBF\xBD"}}},
        {html5_gbk, {{"线"}}},
        {no_charset_gbk, {{"线号"}}},
        {latin, {{"ü€"}}},
        {"\xEF\xBB\xBF<table><tr><td>\xE7\xBA\xBF</td></table>", {{"线"}}},
        {bad_utf8, {{"线\xEF\xBF\xBD"}}},
        // A label no ASCII page can be written in is ignored, as browsers ignore it.
        {"<meta charset=\"utf-32\"><table><tr><td>W1</td><td>\xE7\xBA\xBF</table>", {{"W1", "线"}}},
        {"<meta charset=UTF-16LE><table><tr><td>\xCF\xDF</table>", {{"线"}}},
    };
    for (const auto& [page, rows] : pages) {
        SCOPED_TRACE(page);
        const SheetResult r = parse(page, "html-encoding.html");
        ASSERT_TRUE(r.ok()) << message(r);
        EXPECT_EQ(rows, texts(r.sheet));
    }
    // The end of a page falls across the chunks the parser is fed in.
    for (std::size_t pad = (256u << 10) - 40; pad < (256u << 10) - 20; ++pad) {
        // The first page is 30 bytes before the padding, so "</html>" starts at 30 + pad, from
        // 262134 to 262153. Each pass moves the 262144-byte mark (256 << 10) by one byte: from
        // inside the second "<html>", back through "</html>", into the padding.
        const std::string page = "<html><table><tr><td>1</table>" + std::string(pad, ' ') +
                                 "</html><html><table><tr><td>2</table></html>";
        // Read under the bare name t with the second sheet asked. So only the page after the mark
        // may give its row.
        const SheetResult r = parse_sheet(bytes(page), "t", second);
        ASSERT_TRUE(r.ok()) << message(r);
        // pad is printed on failure, so the failing offset is known.
        EXPECT_EQ((Rows{{"2"}}), texts(r.sheet)) << pad;
    }

    // A UTF-16 page: the table has no <table> before its row, which is no table at all.
    EXPECT_EQ(SheetKind::Csv, parse(utf16, "html-utf16.html").kind);
    // The same cell behind a <table> tag, in 28 bytes: the BOM, seven and four UTF-16LE characters
    // for the tags, and two for the text.
    const std::string utf16_page =
        std::string("\xFF\xFE<\0t\0a\0b\0l\0e\0>\0<\0t\0d\0>\0\xBF\x7E\xF7\x53", 28);
    const SheetResult r16 = parse(utf16_page, "html-utf16.html");
    ASSERT_TRUE(r16.ok()) << message(r16);
    EXPECT_EQ(SheetKind::Html, r16.kind);
    EXPECT_EQ((Rows{{"线号"}}), texts(r16.sheet));

    // A lone surrogate is one unknown character; the rows after it stay whole.
    std::u16string lone = u"<table><tr><td>W1";
    lone += static_cast<char16_t>(0xD800);
    lone += u"</td></tr><tr><td>W2</td></tr></table>";
    // The BOM FF FE marks the bytes as UTF-16LE, so each unit is written low byte first.
    std::string lone_page = "\xFF\xFE";
    for (const char16_t c : lone) {
        lone_page += static_cast<char>(c & 0xFF);
        lone_page += static_cast<char>(c >> 8);
    }
    const SheetResult rl = parse(lone_page, "html-utf16-lone-surrogate.html");
    ASSERT_TRUE(rl.ok()) << message(rl);
    // The surrogate becomes one replacement character at the end of W1, and the row after it is
    // read as usual.
    EXPECT_EQ((Rows{{"W1\xEF\xBF\xBD"}, {"W2"}}), texts(rl.sheet));
}

// The spreadsheet namespace is both the default and ss here. So bare elements such as Row and
// attributes such as ss:Index belong to the same namespace.
const std::string kXmlHead =
    "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
    "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
    "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
    "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" "
    "xmlns:html=\"http://www.w3.org/TR/REC-html40\">";

// body may be empty, which gives a workbook with no sheet at all.
std::string xml_book(const std::string& body) {
    return kXmlHead + body + "</Workbook>";
}

// name goes into the attribute as given, so it must hold no quote or ampersand. rows goes inside a
// single Table.
std::string worksheet(const std::string& name, const std::string& rows) {
    return "<Worksheet ss:Name=\"" + name + "\"><Table>" + rows + "</Table></Worksheet>";
}

// The kind of file is told by what follows a long script or comment at its start.
TEST(WebSheets, KindIsToldPastALongScriptOrComment) {
    // The "<td>" inside the script is script text; the only row read is W1, from the table after
    // it.
    const std::string script =
        "<script type=\"text/javascript\">var a = \"<td>\";" + std::string(1600, 'x') + "</script>";
    // Both lead-ins run past 1600 bytes, so the table or Workbook starts well past the first
    // kilobyte.
    const std::string comment = "<!-- " + std::string(3000, 'c') + " -->";
    const std::string table = "<table><tr><td>W1</td></tr></table>";
    struct Case {
        const char* what;
        std::string file;
        SheetKind kind;
    } cases[] = {
        {"a page after a script", script + table, SheetKind::Html},
        {"a page after a comment", comment + "\r\n" + table, SheetKind::Html},
        {"an XML workbook after a comment",
         "<?xml version=\"1.0\"?>" + comment +
             "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
             "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet "
             "ss:Name=\"S\"><Table><Row><Cell><Data ss:Type=\"String\">W1</Data></Cell></Row>"
             "</Table></Worksheet></Workbook>",
         SheetKind::Xml2003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Corpus names end in .html whatever the kind, while the read itself still goes through
        // parse as t.xls.
        const SheetResult r = parse(c.file, std::string("kind-") + c.what + ".html");
        ASSERT_TRUE(r.ok()) << message(r);
        EXPECT_EQ(c.kind, r.kind);
        // All three files hold the single cell W1, so the rows show that the part after the
        // lead-in was read.
        EXPECT_EQ((Rows{{"W1"}}), texts(r.sheet));
    }
}

TEST(WebSheets, Xml2003PositionsAndMerges) {
    // A1 merges across 1 and down 1, covering A1:B2, so C1 takes the next free column, index 2.
    // ss:Index=5 puts E1 in E, and F1 follows it. Row ss:Index=4 leaves rows 2 and 3 empty. B4
    // merges across B to D, so E4 lands in E. The Span=2 row stands for rows 5 to 7, so the next
    // row is 8.
    const SheetResult r = parse(
        xml_book(worksheet(
            "线号表",
            "<Row><Cell ss:MergeAcross=\"1\" ss:MergeDown=\"1\"><Data ss:Type=\"String\">A1"
            "</Data></Cell><Cell><Data ss:Type=\"String\">C1</Data></Cell>"
            "<Cell ss:Index=\"5\"><Data ss:Type=\"String\">E1</Data></Cell><Cell><Data "
            "ss:Type=\"String\">F1</Data></Cell></Row>"
            "<Row ss:Index=\"4\"><Cell ss:Index=\"2\" ss:MergeAcross=\"2\"><Data "
            "ss:Type=\"String\">B4</Data></Cell><Cell><Data ss:Type=\"String\">E4</Data></Cell>"
            "</Row><Row ss:Span=\"2\"/><Row><Cell><Data ss:Type=\"String\">A8</Data></Cell>"
            "<Cell><Comment><ss:Data>note</ss:Data></Comment></Cell>"
            "<Cell><ss:Data ss:Type=\"String\" xmlns=\"http://www.w3.org/TR/REC-html40\"><B>W"
            "</B><Font html:Color=\"#FF0000\">-1</Font>&#10;x</ss:Data></Cell></Row>")),
        "xml-positions.xml");
    ASSERT_TRUE(r.ok()) << message(r);
    EXPECT_EQ(SheetKind::Xml2003, r.kind);
    // A8's neighbour holds only a Comment, whose Data is a note and not a value, so it reads
    // empty. The rich ss:Data joins its HTML runs into W-1, and &#10; becomes a line break.
    EXPECT_EQ((Rows{{"A1", "", "C1", "", "E1", "F1"},
                    {},
                    {},
                    {"", "B4", "", "", "E4"},
                    {},
                    {},
                    {},
                    {"A8", "", "W-1\nx"}}),
              texts(r.sheet));
    EXPECT_EQ(std::vector<std::string>{"线号表"}, r.sheet_names);
}

// An index that is not past the one before would move a value or drop it: Excel refuses such a
// file, and so do we.
TEST(WebSheets, Xml2003IndexesOutOfPlaceAreDamaged) {
    // Rows must run from 1 to 1048576 and cells from 1 to 16384, each past the one before. A merge
    // takes the columns it covers: after MergeAcross=2 in column 1 the next free column is 4, so
    // Index=3 is refused.
    const std::string a1 = "<Cell><Data ss:Type=\"String\">A1</Data></Cell>";
    struct Case {
        const char* what;
        std::string rows;
        const char* said;  // empty: read
    } cases[] = {
        {"row 0", "<Row ss:Index=\"0\">" + a1 + "</Row>", "行号（ss:Index=0）"},
        {"row -3", "<Row ss:Index=\"-3\">" + a1 + "</Row>", "行号（ss:Index=-3）"},
        {"row back", "<Row ss:Index=\"5\">" + a1 + "</Row><Row ss:Index=\"5\"/>",
         "行号（ss:Index=5）无效：应在1-1048576之间且大于前一行"},
        {"row past the sheet", "<Row ss:Index=\"1048577\"/>", "行号（ss:Index=1048577）"},
        {"row not a number", "<Row ss:Index=\"x\"/>", "行号（ss:Index=x）"},
        {"cell 0", "<Row><Cell ss:Index=\"0\"/></Row>",
         "第1行的列号（ss:Index=0）无效：应在1-16384之间且大于前一格"},
        {"cell over a merge", "<Row><Cell ss:MergeAcross=\"2\"/><Cell ss:Index=\"3\"/></Row>",
         "列号（ss:Index=3）"},
        {"cell past the sheet", "<Row><Cell ss:Index=\"16385\"/></Row>", "列号"},
        {"the last row and column", "<Row ss:Index=\"1048576\"><Cell ss:Index=\"16384\"/></Row>",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SheetResult r = parse(xml_book(worksheet("S", c.rows)), "index.xml");
        // An empty said marks a file that must be read. The last case shows that the largest row
        // and column are allowed.
        if (*c.said == '\0') {
            EXPECT_TRUE(r.ok()) << message(r);
            continue;
        }
        EXPECT_EQ(SheetError::Damaged, r.error);
        // The message quotes the index as written, so -3 and x appear in it unchanged.
        EXPECT_NE(std::string::npos, message(r).find(c.said)) << message(r);
    }
}

TEST(WebSheets, Xml2003ValuesAndFormats) {
    // Default has an empty NumberFormat, so an unstyled cell gets no format, as 3.25 shows. child
    // has no NumberFormat of its own and takes 000 from its Parent.
    const std::string styles =
        "<Styles><Style ss:ID=\"Default\" ss:Name=\"Normal\"><NumberFormat/></Style>"
        "<Style ss:ID=\"zeros\"><NumberFormat ss:Format=\"000\"/></Style>"
        "<Style ss:ID=\"child\" ss:Parent=\"zeros\"><Font/></Style>"
        "<Style ss:ID=\"date\"><NumberFormat ss:Format=\"Short Date\"/></Style>"
        "<Style ss:ID=\"gdate\"><NumberFormat ss:Format=\"General Date\"/></Style>"
        "<Style ss:ID=\"time\"><NumberFormat ss:Format=\"Long Time\"/></Style>"
        "<Style ss:ID=\"fixed\"><NumberFormat ss:Format=\"Fixed\"/></Style>"
        "<Style ss:ID=\"std\"><NumberFormat ss:Format=\"Standard\"/></Style>"
        "<Style ss:ID=\"pct\"><NumberFormat ss:Format=\"Percent\"/></Style>"
        "<Style ss:ID=\"ymd\"><NumberFormat ss:Format=\"yyyy\\-mm\\-dd\"/></Style></Styles>";
    // An empty style writes no StyleID, so the cell falls back to its row's style, or to none.
    auto cell = [](const std::string& style, const std::string& type, const std::string& v) {
        return "<Cell" + (style.empty() ? std::string() : " ss:StyleID=\"" + style + "\"") +
               "><Data ss:Type=\"" + type + "\">" + v + "</Data></Cell>";
    };
    // The second row carries the row style zeros, which each of its unstyled cells takes. 5 gets
    // 000, and so does the DateTime cell.
    const SheetResult r = parse(
        xml_book(
            styles +
            worksheet("S", "<Row>" + cell("zeros", "Number", "7") + cell("child", "Number", "12") +
                               cell("", "Number", "3.25") + cell("date", "Number", "36526") +
                               cell("gdate", "Number", "36526.5") + cell("time", "Number", "0.75") +
                               cell("fixed", "Number", "2") + cell("std", "Number", "1234.5") +
                               cell("pct", "Number", "0.5") + cell("ymd", "Number", "1") +
                               "</Row><Row ss:StyleID=\"zeros\">" + cell("", "Number", "5") +
                               cell("", "DateTime", "2024-03-01T08:30:00.000") +
                               cell("", "Boolean", "1") + cell("", "Boolean", "0") +
                               cell("", "Error", "#N/A") + cell("", "String", "007") +
                               "<Cell ss:Formula=\"=A1*2\"><Data ss:Type=\"Number\">14</Data>"
                               "</Cell></Row>")),
        "xml-values.xml");
    ASSERT_TRUE(r.ok()) << message(r);
    ASSERT_EQ(2u, r.sheet.rows.size());
    struct Want {
        int row, col;
        CellType type;
        std::string shown;  // number, iso_text of a date, or text
        std::string format;
    };
    // Dates come from serial days: 36526 is 2000-01-01, .5 adds 12:00, and 0.75 alone is 18:00. 1
    // under a yyyy-mm-dd format is 1900-01-01. Named formats such as Fixed or Percent keep a cell
    // a Number, while date formats turn it into a Date.
    const std::vector<Want> wants = {
        {0, 0, CellType::Number, "7", "000"},
        {0, 1, CellType::Number, "12", "000"},  // from the parent style
        {0, 2, CellType::Number, "3.25", ""},
        {0, 3, CellType::Date, "2000-01-01", "Short Date"},
        {0, 4, CellType::Date, "2000-01-01T12:00:00", "General Date"},
        {0, 5, CellType::Date, "18:00:00", "Long Time"},
        {0, 6, CellType::Number, "2", "Fixed"},
        {0, 7, CellType::Number, "1234.5", "Standard"},
        {0, 8, CellType::Number, "0.5", "Percent"},
        {0, 9, CellType::Date, "1900-01-01", "yyyy\\-mm\\-dd"},
        {1, 0, CellType::Number, "5", "000"},  // the row's style
        {1, 1, CellType::Date, "2024-03-01T08:30:00", "000"},
        {1, 2, CellType::Bool, "true", ""},
        {1, 3, CellType::Bool, "false", ""},
        {1, 4, CellType::Error, "#N/A", ""},
        {1, 5, CellType::String, "007", ""},
        {1, 6, CellType::Number, "14", "000"},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(std::to_string(w.row) + "," + std::to_string(w.col));
        const SheetCell& c = cell_at(r.sheet.rows[static_cast<std::size_t>(w.row)], w.col);
        EXPECT_EQ(w.type, c.type);
        std::string shown = c.text;
        if (c.type == CellType::Number) {
            char buf[32];
            // %g keeps six significant digits and drops trailing zeros, so 1234.5 shows as 1234.5
            // and 2 as 2.
            std::snprintf(buf, sizeof buf, "%g", c.number);
            shown = buf;
        } else if (c.type == CellType::Date) {
            shown = iso_text(c.date);
        } else if (c.type == CellType::Bool) {
            shown = c.boolean ? "true" : "false";
        }
        EXPECT_EQ(w.shown, shown);
        // Bool, Error and String cells have no format checked here.
        if (c.type == CellType::Number || c.type == CellType::Date) {
            EXPECT_EQ(w.format, c.format);
        }
    }
    // The Formula attribute only flags the cell; its value is the 14 written in its Data.
    EXPECT_TRUE(cell_at(r.sheet.rows[1], 6).formula);
    EXPECT_FALSE(cell_at(r.sheet.rows[1], 0).formula);
    // The DateTime cell also holds its serial: 08:30 is 8.5 / 24 = 0.3541666 of a day past 45352.
    EXPECT_NEAR(45352.354166, cell_at(r.sheet.rows[1], 1).number, 1e-5);
}

TEST(WebSheets, Xml2003ActiveSheetAndSheetsAsked) {
    // The third sheet is an empty element, so it has a name but no rows.
    const std::string three =
        worksheet("一", "<Row><Cell><Data ss:Type=\"String\">1</Data></Cell></Row>") +
        worksheet("二", "<Row><Cell><Data ss:Type=\"String\">2</Data></Cell></Row>") +
        "<Worksheet ss:Name=\"三\"/>";
    // ActiveSheet sits in the excel namespace, made the default for this element only.
    const std::string book =
        "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">"
        "<ActiveSheet>1</ActiveSheet></ExcelWorkbook>";
    struct Case {
        const char* what;
        std::string file;
        int sheet;
        int active, index;
        Rows rows;
    };
    // A sheet of -1 reads the active one. An ActiveSheet of 7 with three sheets falls back to the
    // first. Asking for sheet 0 reads it while active_sheet still reports 1.
    const std::vector<Case> cases = {
        {"ActiveSheet counts from 0", xml_book(book + three), -1, 1, 1, {{"2"}}},
        {"without it the first", xml_book(three), -1, 0, 0, {{"1"}}},
        {"an ActiveSheet past the sheets",
         xml_book("<ExcelWorkbook><ActiveSheet>7</ActiveSheet></ExcelWorkbook>" + three),
         -1,
         0,
         0,
         {{"1"}}},
        // Files written by hand put it anywhere.
        {"ActiveSheet after the sheets", xml_book(three + book), -1, 1, 1, {{"2"}}},
        {"a sheet asked for", xml_book(book + three), 0, 1, 0, {{"1"}}},
        {"an empty sheet asked for", xml_book(book + three), 2, 1, 2, {}},
        {"styles after the sheet",
         xml_book(worksheet("S",
                            "<Row><Cell ss:StyleID=\"z\"><Data "
                            "ss:Type=\"Number\">7</Data></Cell></Row>") +
                  "<Styles><Style ss:ID=\"z\"><NumberFormat ss:Format=\"000\"/>"
                  "</Style></Styles>"),
         -1,
         0,
         0,
         {{""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadOptions options;
        options.sheet = c.sheet;
        const SheetResult r = parse(c.file, std::string("xml-") + c.what + ".xml", options);
        ASSERT_TRUE(r.ok()) << message(r);
        EXPECT_EQ(c.active, r.active_sheet);
        EXPECT_EQ(c.index, r.sheet_index);
        EXPECT_EQ(c.rows, texts(r.sheet));
        // sheet_names is indexed by sheet_index, and the sheet read must carry the name found
        // there.
        EXPECT_EQ(r.sheet_names[static_cast<std::size_t>(c.index)], r.sheet.name);
    }
    // The last case, read again with default options: Styles that come after the sheet still give
    // the cell its 000 format.
    const SheetResult late = parse(cases.back().file, "xml-late-styles.xml");
    EXPECT_EQ("000", cell_at(late.sheet.rows[0], 0).format);
}

// A file that must be refused, with the error it must give and a fragment of its message.
struct RefusedCase {
    const char* what;
    Bytes file;
    ReadOptions options;
    SheetError error;
    // Matched as a substring of the UTF-8 message, so a short fragment is enough.
    std::string detail;
};

// Sheet indexes count from 0 while messages count from 1, so sheet_number(1) is reported as the
// second sheet.
ReadOptions sheet_number(int index) {
    ReadOptions o;
    o.sheet = index;
    return o;
}

// Cells up to kMaxSheetCells: `rows` rows of `columns` cells, the last one holding text.
std::string csv_of(int rows, int columns) {
    std::string line(static_cast<std::size_t>(columns - 1), ',');
    line += "x\n";
    std::string out;
    for (int i = 0; i < rows; ++i) {
        out += line;
    }
    return out;
}

TEST(WebSheets, SheetsAskedForAndCapsOfEveryReader) {
    using namespace testing;
    // The web-page case has 301 columns a row (a 300 span plus x) over 2000 rows, 602000 cells, so
    // spanned cells count toward the cap. The nesting case opens 40 tables and closes none. The
    // comment case opens a comment of 9 << 20 = 9437184 bytes inside a cell. The DTD case is
    // refused outright.
    const std::vector<RefusedCase> cases = {
        {"text file, sheet 2", bytes("a,b\n"), sheet_number(1), SheetError::NoSheet,
         "第2个工作表（共有1个）"},
        {"xlsx, sheet 2", xlsx_file(""), sheet_number(1), SheetError::NoSheet, "第2个"},
        {"xls, sheet 3", xls_file(biff_workbook("", "")), sheet_number(2), SheetError::NoSheet,
         "第3个"},
        {"ods, sheet 2", ods_file(""), sheet_number(1), SheetError::NoSheet, "第2个"},
        {"html, sheet 2", bytes("<table><tr><td>a</table>"), sheet_number(1), SheetError::NoSheet,
         "共有1个"},
        {"xml 2003, sheet 2", bytes(xml_book(worksheet("S", ""))), sheet_number(1),
         SheetError::NoSheet, "共有1个"},
        {"xml 2003 without a sheet", bytes(xml_book("")), {}, SheetError::NoSheet, "没有工作表"},
        {"cells past the cap",
         bytes(csv_of(2000, 201)),
         {},
         SheetError::TooComplex,
         "单元格超过400000个"},
        {"cells past the cap in a web page",
         bytes("<table>" + testing::repeat("<tr><td colspan=300></td><td>x</td>", 2000) +
               "</table>"),
         {},
         SheetError::TooComplex,
         "单元格超过"},
        {"xml 2003 with a DTD",
         bytes("<?xml version=\"1.0\"?><!DOCTYPE Workbook [<!ENTITY a \"aaaa\">]>"
               "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet "
               "Name=\"S\"><Table><Row><Cell><Data>&a;</Data></Cell></Row></Table></Worksheet>"
               "</Workbook>"),
         {},
         SheetError::Damaged,
         "DTD"},
        {"xml 2003 broken",
         bytes(xml_book("<Worksheet><Table><Row></Table>")),
         {},
         SheetError::Damaged,
         "XML有错误"},
        {"xml 2003 bad number",
         bytes(xml_book(
             worksheet("S", "<Row><Cell><Data ss:Type=\"Number\">1x</Data></Cell></Row>"))),
         {},
         SheetError::Damaged,
         "1x"},
        {"html tables nested past the cap",
         bytes(testing::repeat("<table><tr><td>", 40)),
         {},
         SheetError::TooComplex,
         "嵌套"},
        {"html comment of 9 MB",
         bytes("<table><tr><td>x<!--" + std::string(9 << 20, 'c') + "-->"),
         {},
         SheetError::TooComplex,
         "注释"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Read under the name t, with no extension, so each kind is told from the bytes alone.
        const SheetResult r = parse_sheet(c.file, "t", c.options);
        EXPECT_EQ(c.error, r.error);
        EXPECT_NE(std::string::npos, message(r).find(c.detail)) << message(r);
        // A refused file gives no rows, not a partial sheet.
        EXPECT_TRUE(r.sheet.rows.empty());
    }
    // Just within the cap.
    const SheetResult most = parse_sheet(bytes(csv_of(2000, 200)), "t");
    ASSERT_TRUE(most.ok()) << message(most);
    // 2000 rows of 200 cells is exactly 400000, and the last row keeps all 200.
    EXPECT_EQ(200u, most.sheet.rows.back().size());
}

}  // namespace
}  // namespace qvprt::files

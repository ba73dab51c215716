// Files built to exhaust memory or time, damaged archives and values no sheet can hold: each is
// refused with a message, or read to what the sheet really holds. The memory and time they cost
// are measured by bench/hostile_bench.cpp, not here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_test_util.h"
#include "files/hostile_sheets.h"
#include "files/sheet_reader.h"
#include "import/import_plan.h"
#include "text/gbk.h"

namespace qvprt::files {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace testing;

SheetResult parse(const Bytes& b) {
    return parse_sheet(b, "t");
}

// With QVPRT_CORPUS_DIR set, the small inputs are also written there as starting files for the
// fuzzers, one file per kind of input.
void keep_small(const char* what, const Bytes& b) {
    if (b.size() > 16384) {
        return;
    }
    const std::string_view head(reinterpret_cast<const char*>(b.data()), b.size());
    const char* ext = head.starts_with("PK")
                          ? (head.find("content.xml") != std::string_view::npos ? ".ods" : ".xlsx")
                      : head.starts_with("\xD0\xCF\x11\xE0") ? ".xls"
                                                             : ".csv";
    std::string name = "hostile-";
    for (const char* c = what; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '-';
    }
    testing::keep_in_corpus(name + ext, b);
}

std::string message(const SheetResult& r) {
    return text::gbk_to_utf8(r.message);
}

struct LongTextCase {
    const char* what;
    Bytes file;
    std::size_t rows;     // rows read, every one with text in A to C
    bool spaces = false;  // the text is spaces alone: a blank row to the import
};

// However long a text or however often it repeats, a cell keeps at most kMaxCellTextBytes, and
// the import leaves such rows out as too long rather than taking a cut text.
TEST(HostileSheets, LongTextsAreKeptOnlyToTheCap) {
    const std::vector<LongTextCase> cases = {
        {"xlsx shared string of 1 MB under A1:C1000", xlsx_long_shared_string(1 << 20, 1000), 1000},
        {"xls shared string of 65535 characters under A1:C1000",
         xls_long_shared_string(65535, 1000), 1000},
        {"ods cell of 10^4 runs of 1024 spaces", ods_spaces(10000), 1, true},
        {"ods row repeated 1000 times, cell of 1 MB repeated 3 times",
         ods_repeated_text(1 << 20, 1000), 1000},
        {"csv field of 1 MB",
         [] {
             const std::string csv =
                 "\"" + std::string(1 << 20, 'W') + "\"" + std::string(1 << 20, 'W') + ",x\n";
             return Bytes(csv.begin(), csv.end());
         }(),
         1},
    };
    for (const LongTextCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SheetResult r = parse(c.file);
        ASSERT_TRUE(r.ok()) << message(r);
        ASSERT_EQ(c.rows, r.sheet.rows.size());
        for (const SheetRow& row : r.sheet.rows) {
            const std::size_t columns = c.rows == 1 ? 1 : 3;
            for (std::size_t col = 0; col < columns; ++col) {
                EXPECT_EQ(kMaxCellTextBytes, row[col].text.size());
            }
        }
        importing::GridShape grid;
        grid.max_rows = 1000;
        const std::optional<importing::ImportPlan> plan =
            importing::plan_sheet_import(r.sheet, false, {}, grid);
        ASSERT_TRUE(plan.has_value());
        EXPECT_EQ(0, plan->written);
        EXPECT_EQ(c.spaces ? 0 : static_cast<int>(c.rows), plan->overlong);
        EXPECT_EQ(c.spaces ? importing::ReadEnd::BlankRow : importing::ReadEnd::SheetEnd,
                  plan->end);
    }
}

TEST(HostileSheets, CutTextNeverSplitsACharacter) {
    // 3-byte characters do not divide the cap: the cut falls before the one it would split.
    std::string hanzi;
    while (hanzi.size() < kMaxCellTextBytes + 10) {
        hanzi += "线";
    }
    const SheetResult r = parse(xlsx_file("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                                          hanzi + "</t></is></c></row>"));
    ASSERT_TRUE(r.ok()) << message(r);
    const std::string& t = r.sheet.rows[0][0].text;
    EXPECT_EQ(kMaxCellTextBytes / 3 * 3, t.size());
    EXPECT_EQ(0u, t.size() % 3);
}

struct ValueCase {
    const char* what;
    Bytes file;
};

struct RefusedCase {
    const char* what;
    Bytes file;
    SheetError error;
    std::string detail;
};

void expect_refused(const std::vector<RefusedCase>& cases) {
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        keep_small(c.what, c.file);
        const SheetResult r = parse(c.file);
        EXPECT_EQ(c.error, r.error);
        EXPECT_NE(std::string::npos, message(r).find(c.detail)) << message(r);
        EXPECT_TRUE(r.sheet.rows.empty());
    }
}

TEST(HostileSheets, TooComplexFilesAreRefusedWhole) {
    expect_refused({
        {"xlsx shared strings past the element budget",
         xlsx_many_strings(static_cast<std::size_t>(kMaxXmlElements)), SheetError::TooComplex,
         "过大或过于复杂"},
        // Processing instructions and comments cost what elements cost, and count with them.
        {"xlsx sheet of instructions past the element budget",
         xlsx_file(repeat("<?a?>", static_cast<std::size_t>(kMaxXmlElements))),
         SheetError::TooComplex, "处理指令超过"},
        {"web page of comments past the element budget",
         [] {
             const std::string page = "<table><tr><td>W1</td></tr></table>" +
                                      repeat("<!---->", static_cast<std::size_t>(kMaxXmlElements));
             return Bytes(page.begin(), page.end());
         }(),
         SheetError::TooComplex, "注释、处理指令和标记错误超过"},
        // libxml2 formats a message for each "<?>" it takes as text: errors count too.
        {"web page of markup errors past the element budget",
         [] {
             const std::string page = "<table><tr><td>W1</td></tr></table>" +
                                      repeat("<?>", static_cast<std::size_t>(kMaxXmlElements));
             return Bytes(page.begin(), page.end());
         }(),
         SheetError::TooComplex, "标记错误超过"},
        {"xlsx sheet list past the sheet cap",
         xlsx_many_sheets(static_cast<std::size_t>(kMaxSheetsInBook) + 1), SheetError::TooComplex,
         "工作表超过"},
        {"xls shared strings past the cap",
         xls_many_strings(static_cast<std::size_t>(kMaxSharedStrings) + 1), SheetError::TooComplex,
         "共享字符串超过"},
        {"xlsx number format past the cap",
         xlsx_file(
             "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row>",
             {{"xl/styles.xml", "<styleSheet><numFmts><numFmt numFmtId=\"200\" formatCode=\"" +
                                    std::string(kMaxFormatCodeBytes + 1, '0') +
                                    "\"/></numFmts></styleSheet>"}}),
         SheetError::TooComplex, "数字格式超过"},
        {"ods number style with a literal past the cap", ods_style_maps(0, 1 << 20, 1000),
         SheetError::TooComplex, "数字格式超过"},
        {"xlsx number formats past the cap",
         xlsx_file("",
                   {{"xl/styles.xml", "<styleSheet><numFmts>" +
                                          numbered("<numFmt numFmtId=\"", "\" formatCode=\"0\"/>",
                                                   kMaxTableEntries + 1) +
                                          "</numFmts></styleSheet>"}}),
         SheetError::TooComplex, "数字格式超过"},
        {"xlsx relationships past the cap",
         xlsx_file("", {{"xl/_rels/workbook.xml.rels",
                         "<Relationships>" +
                             numbered("<Relationship Id=\"", "\"/>", kMaxTableEntries + 1) +
                             "</Relationships>"}}),
         SheetError::TooComplex, "关系超过"},
        {"ods cell styles past the cap",
         ods_package(numbered("<style:style style:name=\"", "\"/>", kMaxTableEntries + 1), ""),
         SheetError::TooComplex, "单元格样式超过"},
        {"ods style conditions past the cap", ods_style_maps(kMaxStyleConditions + 1, 0, 1),
         SheetError::TooComplex, "条件超过"},
        {"xlsx comment of 9 MB", xlsx_long_comment(9 << 20), SheetError::TooComplex,
         "不含标记的内容"},
        {"xlsx attribute of over a million characters",
         xlsx_file("<row r=\"1\"><c r=\"A1\" t=\"" + std::string((1 << 20) + 1, 's') +
                   "\"/></row>"),
         SheetError::TooComplex, "XML属性超过"},
        // The message quotes the start of a bad value, not all of it.
        {"ods long bad number",
         ods_package("",
                     "<table:table-row><table:table-cell office:value-type=\"float\" "
                     "office:value=\"" +
                         std::string(100000, '9') + "x\"/></table:table-row>"),
         SheetError::Damaged, "9999…”无效"},
    });
}

// The parsers check each attribute against all earlier ones of its element, so an element with
// more than the cap is refused before it is parsed, whatever comes before it.
TEST(HostileSheets, CrowdedElementsAreRefusedWhole) {
    const std::size_t over = static_cast<std::size_t>(kMaxAttributesPerElement) + 1;
    const std::string quote = "<a b=\"";  // a quote left open, were it markup
    expect_refused({
        {"xlsx cell", xlsx_crowded_cell(attributes(over)), SheetError::TooComplex, "属性超过"},
        {"xlsx namespace declarations", xlsx_crowded_cell(numbered(" xmlns:n", "=\"u\"", over)),
         SheetError::TooComplex, "属性超过"},
        {"xlsx cell after a comment holding a quote",
         xlsx_crowded_cell(attributes(over), "<!-- " + quote + " -->"), SheetError::TooComplex,
         "属性超过"},
        {"xlsx cell after a processing instruction holding a quote",
         xlsx_crowded_cell(attributes(over), "<?p " + quote + "?>"), SheetError::TooComplex,
         "属性超过"},
        {"xlsx cell after a CDATA section holding a quote",
         xlsx_crowded_cell(attributes(over), "<c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[" +
                                                 quote + "]]></t></is></c>"),
         SheetError::TooComplex, "属性超过"},
        {"ods cell", ods_crowded_cell(attributes(over)), SheetError::TooComplex, "属性超过"},
        {"Excel 2003 XML cell", xml2003_crowded_cell(attributes(over)), SheetError::TooComplex,
         "属性超过"},
    });
}

// Web pages are read as libxml2 reads them, which forgives much: a tag is counted however the
// page's quotes, comments and scripts could mislead a count that reads markup otherwise.
TEST(HostileSheets, CrowdedTagsOfWebPagesAreRefusedWhole) {
    const std::size_t over = static_cast<std::size_t>(kMaxAttributesPerElement) + 1;
    const std::string bare = numbered(" a", "", over);
    std::string long_name = " ";
    for (std::size_t i = 0; i < over; ++i) {
        const std::string n = "a" + std::to_string(i);
        long_name += n + std::string(100 - n.size(), 'x');
    }
    expect_refused({
        {"html attributes with values", html_crowded_cell(attributes(over)), SheetError::TooComplex,
         "属性超过"},
        {"html attributes without values", html_crowded_cell(bare), SheetError::TooComplex,
         "属性超过"},
        {"html name that libxml2 cuts every 100 characters", html_crowded_cell(long_name),
         SheetError::TooComplex, "属性超过"},
        {"html after a comment holding a quote", html_crowded_cell(bare, "<!-- <a b=\" -->"),
         SheetError::TooComplex, "属性超过"},
        {"html after a script holding a quote",
         html_crowded_cell(bare, "<script>s = '<a b=\"';</script>"), SheetError::TooComplex,
         "属性超过"},
        {"html after a quote that is no value", html_crowded_cell(bare + " \"", "<p ;=\">"),
         SheetError::TooComplex, "属性超过"},
        {"html after a quoted '>'", html_crowded_cell(" title=\">\"" + bare),
         SheetError::TooComplex, "属性超过"},
        {"html after an end tag without a name",
         [&bare] {
             const std::string page = "<table><tr></1<td" + bare + ">W-1</td></tr></table>";
             return Bytes(page.begin(), page.end());
         }(),
         SheetError::TooComplex, "属性超过"},
    });
}

// Up to the cap an element reads as usual, and what only looks like a tag inside a comment, a
// CDATA section or a value is none.
TEST(HostileSheets, ElementsUpToTheAttributeCapAreRead) {
    const std::string lookalike = "<x" + std::string(1000, '=');
    const std::vector<ValueCase> cases = {
        {"xlsx cell at the cap",
         xlsx_crowded_cell(attributes(static_cast<std::size_t>(kMaxAttributesPerElement) - 1))},
        {"xlsx comment", xlsx_crowded_cell("", "<!--" + lookalike + "-->")},
        {"xlsx CDATA section",
         xlsx_crowded_cell(
             "", "<c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[" + lookalike + "]]></t></is></c>")},
        {"xlsx attribute value", xlsx_crowded_cell(" x=\"" + std::string(1000, '=') + "\"")},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SheetResult r = parse(c.file);
        ASSERT_TRUE(r.ok()) << message(r);
        ASSERT_FALSE(r.sheet.rows.empty());
        EXPECT_EQ(1.0, cell_at(r.sheet.rows[0], 1).number);
    }
}

// libxml2 looks for each end tag through all open elements: tags left open past the cap, or end
// tags past the element budget, refuse the page before that costs time.
TEST(HostileSheets, DeepOrStrayTagsOfWebPagesAreRefusedWhole) {
    const auto page = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    const std::string cell = "<table><tr><td>W-1";
    expect_refused({
        {"html tags left open past the cap",
         page(cell + repeat("<b>", static_cast<std::size_t>(kMaxPageDepth)) + repeat("</i>", 1000)),
         SheetError::TooComplex, "嵌套超过"},
        {"html end tags past the element budget",
         page(cell + repeat("</i>", static_cast<std::size_t>(kMaxXmlElements) + 1)),
         SheetError::TooComplex, "HTML结束标记超过"},
    });
    const SheetResult r =
        parse(page("<html><body>" + cell + repeat("<b>", 200) + repeat("</i>", 1000)));
    ASSERT_TRUE(r.ok()) << message(r);
    EXPECT_EQ("W-1", cell_at(r.sheet.rows.at(0), 0).text);
}

TEST(HostileSheets, WebPageTagsUpToTheAttributeCapAreRead) {
    const std::size_t cap = static_cast<std::size_t>(kMaxAttributesPerElement);
    const std::string lookalike = "<x" + numbered(" a", "", cap * 2) + ">";
    const std::vector<ValueCase> cases = {
        {"cell at the cap", html_crowded_cell(numbered(" a", "", cap))},
        {"comment", html_crowded_cell("", "<!--" + lookalike + "-->")},
        {"script", html_crowded_cell("", "<SCRIPT>" + lookalike + "</script >")},
        {"style with a lookalike end",
         html_crowded_cell("", "<style></styles>" + lookalike + "</style>")},
        {"text", html_crowded_cell("", "<p>" + numbered(" a", "=1", cap * 2) + "</p>")},
        {"quoted value", html_crowded_cell(" title=\"" + lookalike + "\"")},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SheetResult r = parse(c.file);
        ASSERT_TRUE(r.ok()) << message(r);
        ASSERT_FALSE(r.sheet.rows.empty());
        EXPECT_EQ("W-1", cell_at(r.sheet.rows[0], 0).text);
    }
}

TEST(HostileSheets, LongStyleNamesAreRefused) {
    const std::size_t over = static_cast<std::size_t>(kMaxStyleNameChars) + 1;
    const std::string name(over, 's');
    const auto book = [](const std::string& rows) {
        const std::string xml = xml2003_book(rows);
        return Bytes(xml.begin(), xml.end());
    };
    expect_refused({
        {"Excel 2003 XML styles", xml2003_style_chain(2, over, 1), SheetError::TooComplex,
         "样式名超过"},
        {"Excel 2003 XML cell style",
         book("<Row><Cell ss:StyleID=\"" + name +
              "\"><Data ss:Type=\"Number\">7</Data></Cell></Row>"),
         SheetError::TooComplex, "样式名超过"},
        {"Excel 2003 XML row style",
         book("<Row ss:StyleID=\"" + name +
              "\"><Cell><Data ss:Type=\"Number\">7</Data></Cell></Row>"),
         SheetError::TooComplex, "样式名超过"},
    });
}

// Every cell of a style comes to the format its chain of parents leads to.
TEST(HostileSheets, StyleChainsGiveEveryCellItsFormat) {
    const std::vector<ValueCase> cases = {
        {"Excel 2003 XML",
         xml2003_style_chain(15, static_cast<std::size_t>(kMaxStyleNameChars), 1000)},
        {"ods", ods_style_chain(7, 1000, 1000)},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SheetResult r = parse(c.file);
        ASSERT_TRUE(r.ok()) << message(r);
        ASSERT_EQ(1000u, r.sheet.rows.size());
        for (const SheetRow& row : r.sheet.rows) {
            for (int col = 0; col < 3; ++col) {
                EXPECT_EQ(CellType::Number, cell_at(row, col).type);
                EXPECT_EQ("000", cell_at(row, col).format);
            }
        }
    }
}

// A style whose conditions apply itself is built once per level, not once per path.
TEST(HostileSheets, SelfApplyingStyleMapsStayBounded) {
    const SheetResult few = parse(ods_style_maps(2, 0, 1));
    ASSERT_TRUE(few.ok()) << message(few);
    EXPECT_TRUE(few.sheet.rows[0][0].format.starts_with("[>0][>0]")) << few.sheet.rows[0][0].format;

    const SheetResult many = parse(ods_style_maps(60, 0, 1000));
    EXPECT_EQ(SheetError::TooComplex, many.error) << message(many);
}

TEST(HostileSheets, DocumentTypeDefinitionsAreRefused) {
    expect_refused({
        {"xlsx entity", xlsx_entity(4000, 100000), SheetError::Damaged, "DTD"},
        {"ods entity", ods_entity(4000, 100000), SheetError::Damaged, "DTD"},
        {"xlsx DTD without entities",
         xlsx_file("", {{"xl/workbook.xml",
                         "<!DOCTYPE workbook><workbook><sheets><sheet "
                         "name=\"S\" sheetId=\"1\"/></sheets></workbook>"}}),
         SheetError::Damaged, "DTD"},
    });
}

// A token far longer than one unpacked chunk is read whole, once.
TEST(HostileSheets, LongCommentIsReadThrough) {
    const SheetResult r = parse(xlsx_long_comment(4 << 20));
    ASSERT_TRUE(r.ok()) << message(r);
    EXPECT_EQ("W-1", r.sheet.rows[0][0].text);
}

// Replaces `from` by `to` (same length) in the stored bytes of a zip, keeping its CRC-32.
Bytes damage(Bytes b, const std::string& from, const std::string& to) {
    const auto at = std::search(b.begin(), b.end(), from.begin(), from.end());
    EXPECT_NE(b.end(), at) << from;
    if (at != b.end()) {
        std::memcpy(&*at, to.data(), to.size());
    }
    return b;
}

TEST(HostileSheets, PartsWhoseChecksumFailsAreDamaged) {
    const std::string cell =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>W-103</t></is></c>"
        "</row>";
    // Much after the cells: the reader has all it needs long before the part ends.
    const std::string tail = "</sheetData><cols>" + repeat("<col/>", 20000) + "</cols><sheetData>";
    expect_refused({
        {"xlsx sheet", damage(xlsx_file(cell + tail, {}, true), "W-103", "W-1O3"),
         SheetError::Damaged, "校验和"},
        {"xlsx shared strings",
         damage(xlsx_file(xlsx_shared_cells(1), xlsx_strings_part("<si><t>W-103</t></si>"), true),
                "W-103", "W-1O3"),
         SheetError::Damaged, "校验和"},
        {"ods content",
         damage(ods_package("",
                            "<table:table-row><table:table-cell office:value-type=\"string\">"
                            "<text:p>W-103</text:p></table:table-cell></table:table-row>",
                            {}, true),
                "W-103", "W-1O3"),
         SheetError::Damaged, "校验和"},
    });
}

// Two parts of one name: which one a reader takes is not for it to guess.
TEST(HostileSheets, PartsOfTheSameNameAreDamaged) {
    const std::string cell = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    const Part twin = {"xl/worksheets/sheetX.xml", "<worksheet/>"};
    const Part twin_case = {"XL/Worksheets/Sheet1.xml", "<worksheet/>"};
    expect_refused({
        // The name stands in the part's own header and in the directory.
        {"same name",
         damage(damage(xlsx_file(cell, {twin}, true), "sheetX.xml", "sheet1.xml"), "sheetX.xml",
                "sheet1.xml"),
         SheetError::Damaged, "同名"},
        {"same name but for case", xlsx_file(cell, {twin_case}, true), SheetError::Damaged, "同名"},
    });
}

// Bit 0 of the general-purpose flags, in the local header and the central directory.
Bytes mark_encrypted(Bytes b) {
    for (std::size_t i = 0; i + 8 < b.size(); ++i) {
        if (b[i] == 'P' && b[i + 1] == 'K' && ((b[i + 2] == 3 && b[i + 3] == 4))) {
            b[i + 6] |= 1;
        } else if (b[i] == 'P' && b[i + 1] == 'K' && b[i + 2] == 1 && b[i + 3] == 2) {
            b[i + 8] |= 1;
        }
    }
    return b;
}

TEST(HostileSheets, EncryptedPartIsCalledEncrypted) {
    expect_refused({{"xlsx with encrypted parts",
                     mark_encrypted(xlsx_file("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")),
                     SheetError::Encrypted, "密码"}});
}

const std::string kDateStyles =
    "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";

Bytes xlsx_cell(const std::string& cell, std::vector<Part> parts = {}) {
    return xlsx_file("<row r=\"1\">" + cell + "</row>", std::move(parts));
}

Bytes ods_cell(const std::string& attrs) {
    return ods_package("", "<table:table-row><table:table-cell " + attrs + "/></table:table-row>");
}

// Values the file holds no valid value for are error cells without text, never a value made up.
TEST(HostileSheets, InvalidValuesBecomeErrorCells) {
    const std::string book1904 =
        "<workbook xmlns:r=\"r\"><workbookPr date1904=\"1\"/><sheets><sheet name=\"S\" "
        "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const std::vector<ValueCase> cases = {
        {"lone surrogate in an inline string",
         xlsx_cell("<c r=\"A1\" t=\"inlineStr\"><is><t>W_xD800_1</t></is></c>")},
        {"lone surrogate in a shared string",
         xlsx_file(xlsx_shared_cells(1), xlsx_strings_part("<si><t>W_xDC00_1</t></si>"))},
        {"lone surrogate in a formula string",
         xlsx_cell("<c r=\"A1\" t=\"str\"><v>_xD800_</v></c>")},
        {"NaN", xlsx_cell("<c r=\"A1\"><v>NaN</v></c>")},
        {"infinity", xlsx_cell("<c r=\"A1\"><v>inf</v></c>")},
        {"31 February", xlsx_cell("<c r=\"A1\" t=\"d\"><v>2020-02-31</v></c>")},
        {"29 February of a common year", xlsx_cell("<c r=\"A1\" t=\"d\"><v>2021-02-29</v></c>")},
        {"24:00 of the last day", xlsx_cell("<c r=\"A1\" t=\"d\"><v>9999-12-31T24:00:00</v></c>")},
        {"serial past the last day", xlsx_cell("<c r=\"A1\" s=\"1\"><v>2958465.99999999</v></c>",
                                               {{"xl/styles.xml", kDateStyles}})},
        {"serial before the first day",
         xlsx_cell("<c r=\"A1\" s=\"1\"><v>-1</v></c>", {{"xl/styles.xml", kDateStyles}})},
        {"1904 serial past the last day",
         xlsx_cell("<c r=\"A1\" s=\"1\"><v>2958000</v></c>",
                   {{"xl/styles.xml", kDateStyles}, {"xl/workbook.xml", book1904}})},
        {"xls NaN", xls_file(biff_workbook("", biff_number(0, 0, std::nan(""))))},
        {"ods NaN", ods_cell("office:value-type=\"float\" office:value=\"NaN\"")},
        {"ods impossible date",
         ods_cell("office:value-type=\"date\" office:date-value=\"2020-02-31\"")},
        {"ods negative duration",
         ods_cell("office:value-type=\"time\" office:time-value=\"-PT1H\"")},
        {"ods negative duration of days",
         ods_cell("office:value-type=\"time\" office:time-value=\"-PT48H\"")},
        {"ods duration past the last day",
         ods_cell("office:value-type=\"time\" office:time-value=\"PT99999999H\"")},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        keep_small(c.what, c.file);
        const SheetResult r = parse(c.file);
        ASSERT_TRUE(r.ok()) << message(r);
        ASSERT_FALSE(r.sheet.rows.empty());
        const SheetCell& cell = r.sheet.rows[0][0];
        EXPECT_EQ(CellType::Error, cell.type);
        EXPECT_EQ("", cell.text);
    }
}

TEST(HostileSheets, ValuesAtTheEdgesStayValues) {
    const SheetResult last = parse(xlsx_cell("<c r=\"A1\" t=\"d\"><v>9999-12-31T23:59:59</v></c>"));
    ASSERT_TRUE(last.ok()) << message(last);
    EXPECT_EQ(CellType::Date, last.sheet.rows[0][0].type);
    EXPECT_EQ(9999, last.sheet.rows[0][0].date.year);

    const SheetResult leap = parse(xlsx_cell("<c r=\"A1\" t=\"d\"><v>2000-02-29</v></c>"));
    ASSERT_TRUE(leap.ok()) << message(leap);
    EXPECT_EQ(29, leap.sheet.rows[0][0].date.day);

    const SheetResult hours =
        parse(ods_cell("office:value-type=\"time\" office:time-value=\"PT1H\""));
    ASSERT_TRUE(hours.ok()) << message(hours);
    EXPECT_EQ(1, hours.sheet.rows[0][0].date.hours);
}

// MULRK runs are cut at the last column instead of wrapping into A and B.
TEST(HostileSheets, MulRkRunDoesNotWrapToColumnA) {
    const std::string rk = le16(0) + le32(2 << 2 | 2);  // xf 0, the integer 2
    const SheetResult r = parse(xls_file(
        biff_workbook("", biff(0x00BD, le16(0) + le16(65534) + rk + rk + rk + rk + le16(65537)))));
    ASSERT_TRUE(r.ok()) << message(r);
    EXPECT_TRUE(r.sheet.rows.empty());
}

// Reads the file with stderr going to a temporary file; what was written there.
std::string stderr_of_parse(const Bytes& file, SheetResult& r) {
    std::fflush(stderr);
    const int saved = ::dup(2);
    FILE* sink = std::tmpfile();
    ::dup2(::fileno(sink), 2);
    r = parse(file);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string out;
    std::rewind(sink);
    for (int c; (c = std::fgetc(sink)) != EOF;) {
        out += static_cast<char>(c);
    }
    std::fclose(sink);
    return out;
}

// The size of the directory entry named `name` (UTF-16) set to `size`.
Bytes with_stream_size(Bytes b, const std::string& name, std::uint32_t size) {
    std::string utf16;
    for (char c : name) {
        utf16 += c;
        utf16 += '\0';
    }
    const auto at = std::search(b.begin(), b.end(), utf16.begin(), utf16.end());
    EXPECT_NE(b.end(), at);
    if (at != b.end()) {
        const std::string le = le32(size);
        std::memcpy(&*(at + 0x78), le.data(), 4);
    }
    return b;
}

// A cut or broken file says it is damaged, in one line and nothing else on stderr.
TEST(HostileSheets, BrokenCompoundFilesSayTheyAreDamaged) {
    const Bytes good = xls_file(biff_workbook("", biff_label(0, 0, "W1")));
    std::vector<RefusedCase> cases;
    for (std::size_t cut = 600; cut < good.size(); cut += 347) {
        cases.push_back({"cut", Bytes(good.begin(), good.begin() + static_cast<long>(cut)),
                         SheetError::Damaged, "已损坏"});
    }
    cases.push_back({"mini stream shorter than its entry says",
                     with_stream_size(good, "Workbook", 2000), SheetError::Damaged, "已损坏"});
    cases.push_back({"stream entry larger than the file", with_stream_size(good, "Workbook", 9000),
                     SheetError::Damaged, "已损坏"});
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        SheetResult r;
        EXPECT_EQ("", stderr_of_parse(c.file, r));
        EXPECT_EQ(c.error, r.error) << message(r);
        EXPECT_NE(std::string::npos, message(r).find(c.detail)) << message(r);
    }
}

}  // namespace
}  // namespace qvprt::files

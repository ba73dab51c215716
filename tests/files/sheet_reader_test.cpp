// The spreadsheet readers on small made files: CSV quoting and encodings, and every kind of broken
// or hostile file, each refused with its own message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_messages.h"
#include "files/file_test_util.h"
#include "files/sheet_fixtures.h"
#include "files/sheet_reader.h"
#include "sheet_fuzz_input.h"
#include "text/gbk.h"

namespace qvprt::files {
namespace {

using testing::Bytes;

Bytes bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Every file is parsed under the name t, so each error message must quote “t”. A corpus name, when
// given, keeps the bytes first.
SheetResult parse(const Bytes& b, const std::string& corpus_name = {}) {
    if (!corpus_name.empty()) {
        testing::keep_in_corpus(corpus_name, b);
    }
    return parse_sheet(b, "t");
}

// A row past the end gives "<no row>", a text no test expects, so a missing row fails the
// comparison instead of indexing out of range.
std::string cell_text(const Sheet& s, std::size_t row, int col) {
    return row < s.rows.size() ? cell_at(s.rows[row], col).text : "<no row>";
}

using testing::Rows;
using testing::texts;

// '?' in an expectation stands for U+FFFD.
Rows with_replacement_chars(Rows rows) {
    // Every '?' becomes the three UTF-8 bytes EF BF BD, so no expectation can ask for a literal
    // question mark. "线?" means 线 followed by U+FFFD.
    for (auto& row : rows) {
        for (std::string& cell : row) {
            std::string out;
            for (char ch : cell) {
                out += ch == '?' ? std::string("\xEF\xBF\xBD") : std::string(1, ch);
            }
            cell = out;
        }
    }
    return rows;
}

// delimiter and encoding are what the reader must report having used, and options is what it is
// asked for. Auto as an expected delimiter is used where no delimiter was found or the found one
// is not among the fixed choices.
struct CsvCase {
    const char* what;
    std::string file;
    Rows rows;  // every row, every cell up to the row's last one
    Delimiter delimiter = Delimiter::Comma;
    TextEncoding encoding = TextEncoding::Utf8;
    ReadOptions options = {};
};

// Each case is parsed as dir/线号.csv. The sheet and its only name must be the file name without the
// directory.
void check_text_cases(const std::vector<CsvCase>& cases) {
    for (const CsvCase& c : cases) {
        SCOPED_TRACE(c.what);
        testing::keep_in_corpus(std::string("csv-") + c.what + ".csv", bytes(c.file));
        const SheetResult r = parse_sheet(bytes(c.file), "dir/线号.csv", c.options);
        ASSERT_TRUE(r.ok()) << text::gbk_to_utf8(r.message);
        EXPECT_EQ(SheetKind::Csv, r.kind);
        EXPECT_EQ(with_replacement_chars(c.rows), texts(r.sheet));
        EXPECT_EQ(c.delimiter, r.delimiter);
        EXPECT_EQ(c.encoding, r.encoding);
        EXPECT_EQ(std::vector<std::string>{"线号.csv"}, r.sheet_names);
        EXPECT_EQ("线号.csv", r.sheet.name);
        EXPECT_FALSE(r.sheet.more_rows);
        // CSV cells are only ever text: a cell is Empty exactly when its text is empty and String
        // otherwise, so "3" never becomes a number.
        for (const SheetRow& row : r.sheet.rows) {
            for (const SheetCell& cell : row) {
                EXPECT_EQ(cell.text.empty() ? CellType::Empty : CellType::String, cell.type);
            }
        }
    }
}

TEST(SheetReader, CsvRecordsAsSpreadsheetsWriteThem) {
    // In "empty records are rows" the input has seven records. The two empty ones after Z are
    // trailing and dropped, the empty ones before Z stay as rows {}, and ",Y,," ends at Y. In the
    // unclosed-quote case the only comma is inside the quote, so no delimiter is found.
    check_text_cases({
        {"quoted commas and doubled quotes",
         "\"A,B\",\"say \"\"hi\"\"\",3\r\n",
         {{"A,B", "say \"hi\"", "3"}}},
        {"line break inside quotes",
         "\"L1\nL2\",x\r\nnext,y\r\n",
         {{"L1\nL2", "x"}, {"next", "y"}}},
        {"CR, LF and CRLF ends, last line without one",
         "a,1\rb,2\nc,3\r\nd,4",
         {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}},
        {"fields keep spaces; every column kept",
         " A , B ,5,x,y\n",
         {{" A ", " B ", "5", "x", "y"}}},
        // Not a bitmap, nor a GIF picture.
        {"text that begins like a picture", "BM-1,X1\nGIF8,2\n", {{"BM-1", "X1"}, {"GIF8", "2"}}},
        {"a quote inside a field is text", "ab\"c,d\n", {{"ab\"c", "d"}}},
        // Record numbers are the sheet's row numbers: empty records are rows too, and a row ends
        // at its last field with text.
        {"empty records are rows",
         "\n,,7\n,Y,,\n\nZ\n\n\n",
         {{}, {"", "", "7"}, {"", "Y"}, {}, {"Z"}}},
        {"unclosed quote runs to the end", "\"open,x\nmore", {{"open,x\nmore"}}, Delimiter::Auto},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF\xE7\xBA\xBF,1\n", {{"线", "1"}}},
        {"GBK without mark",
         "\xCF\xDF\xBA\xC5,2\n",
         {{"线号", "2"}},
         Delimiter::Comma,
         TextEncoding::Gbk},
        // A byte that is no GBK code: U+FFFD in its cell, nothing lost elsewhere.
        {"GBK with a stray byte",
         "\xCF\xDF\x80,\xBA\xC5,\xFF\xFF\xFF\n",
         {{"线?", "号", "???"}},
         Delimiter::Comma,
         TextEncoding::Gbk},
        // Common hanzi whose GBK codes are also valid UTF-8 (Greek and Cyrillic letters there).
        {"GBK that is valid UTF-8",
         "\xCE\xBB"
         "1,\xD0\xA1"
         "2\n",
         {{"位1", "小2"}},
         Delimiter::Comma,
         TextEncoding::Gbk},
        {"UTF-8 signs of a wire list stay UTF-8", "10\xCE\xA9,5\xC2\xB0\n", {{"10Ω", "5°"}}},
        // Accented letters inside words: a Western list in UTF-8, valid GBK as well ("D茅bit").
        {"UTF-8 accented words stay UTF-8",
         "D\xC3\xA9"
         "bit;N\xC2\xB0\nEmpf\xC3\xA4nger;\xC3\x9C"
         "ber\n",
         {{"Débit", "N°"}, {"Empfänger", "Über"}},
         Delimiter::Semicolon},
        // The same bytes among digits are GBK hanzi ("毛" read as UTF-8 is "ë").
        {"GBK that reads as accented letters among digits",
         "\xC3\xAB"
         "1,2\xC3\xAB\n",
         {{"毛1", "2毛"}},
         Delimiter::Comma,
         TextEncoding::Gbk},
        // Valid GBK as well ("W馃榾"), but GBK text next to never forms four-byte sequences.
        {"UTF-8 emoji stays UTF-8",
         "W\xF0\x9F\x98\x80\n",
         {{"W\xF0\x9F\x98\x80"}},
         Delimiter::Auto},
        // The UTF-8 line is valid GBK too, but reads as two common hanzi in UTF-8.
        {"GBK file with a UTF-8 line",
         "\xCF\xDF\xBA\xC5,1\n\xE7\xBA\xBF\xE5\x8F\xB7,2\n\xCF\xDF,3\n",
         {{"线号", "1"}, {std::string(6, '?'), "2"}, {"线", "3"}},
         Delimiter::Comma,
         TextEncoding::Gbk},
        {"UTF-8 file with a GBK line",
         "\xE7\xBA\xBF,1\n\xCF\xDF,2\n\xE5\x8F\xB7,3\n",
         {{"线", "1"}, {"??", "2"}, {"号", "3"}}},
        // What web exports write so that Excel keeps the zeros, quoted or not; a formula that
        // is more than a string stays as written.
        {"=\"007\" as Excel shows it",
         "=\"007\",\"=\"\"0815\"\"\",=\"a\"\"b\",=\"1\"&\"2\",=A1\n",
         {{"007", "0815", "a\"b", "=\"1\"&\"2\"", "=A1"}}},
    });
}

// Of ',', tab and ';', the one outside quotes on the most of the first 100 non-empty lines; a tie
// goes to ',', then tab.
TEST(SheetReader, TheDelimiterIsFoundByOneRule) {
    // The first 100 lines hold one comma each and the next 150 hold semicolons. Only the first 100
    // non-empty lines vote, so ',' wins and each semicolon line stays a single cell.
    std::string late_semicolons;
    for (int i = 0; i < 100; ++i) {
        late_semicolons += "w" + std::to_string(i) + ",x\n";
    }
    for (int i = 0; i < 150; ++i) {
        late_semicolons += "a;b;c\n";
    }
    // 250 rows, filled below with what a comma reading gives.
    Rows late_rows(250, std::vector<std::string>{});
    for (int i = 0; i < 100; ++i) {
        late_rows[static_cast<std::size_t>(i)] = {"w" + std::to_string(i), "x"};
    }
    for (int i = 100; i < 250; ++i) {
        late_rows[static_cast<std::size_t>(i)] = {"a;b;c"};
    }
    // Lines are counted, not characters. In the ';' list, ';' is on all four lines and ',' only on
    // two. In "decimal commas" both are on both lines, a tie that commas between digits settle for
    // ';'.
    check_text_cases({
        {"a ';' list whose cross-sections are written 1,5",
         "Nr;Von;Nach;Querschnitt\n1;X1:1;K1:A1;1,5\n2;X1:2;K1:A2;2,5\n3;X1:3;K2:A1;1\n",
         {{"Nr", "Von", "Nach", "Querschnitt"},
          {"1", "X1:1", "K1:A1", "1,5"},
          {"2", "X1:2", "K1:A2", "2,5"},
          {"3", "X1:3", "K2:A1", "1"}},
         Delimiter::Semicolon},
        {"a comma file with a ';' in some lines stays a comma file",
         "W1,X1;2,K1\nW2,X2,K2\n",
         {{"W1", "X1;2", "K1"}, {"W2", "X2", "K2"}}},
        {"tab text with commas in its fields",
         "Id\tDescription\n1\tCable, 2 x 0.25\n2\tFerrule, YE\n",
         {{"Id", "Description"}, {"1", "Cable, 2 x 0.25"}, {"2", "Ferrule, YE"}},
         Delimiter::Tab},
        {"a tie of comma and tab goes to the comma", "a,b\nc\td\n", {{"a", "b"}, {"c\td"}}},
        {"a tie of tab and ';' goes to the tab",
         "a;b\nc\td\n",
         {{"a;b"}, {"c", "d"}},
         Delimiter::Tab},
        {"quotes hide delimiters",
         "\"a,b\";c\n\"d,e\";f\ng,h\n",
         {{"a,b", "c"}, {"d,e", "f"}, {"g,h"}},
         Delimiter::Semicolon},
        {"none found: one column", "W-1\nW-2 x\n", {{"W-1"}, {"W-2 x"}}, Delimiter::Auto},
        // A tie between ',' and ';': decimal commas in the ';' fields decide for ';'.
        {"decimal commas",
         "W1;1,5;X1:1\nW2;2,5;X1:2\n",
         {{"W1", "1,5", "X1:1"}, {"W2", "2,5", "X1:2"}},
         Delimiter::Semicolon},
        {"a tie without them", "a,b;c\nd,e;f\n", {{"a", "b;c"}, {"d", "e;f"}}, Delimiter::Comma},
        {"only the first 100 non-empty lines count", late_semicolons, late_rows},
    });
}

// A label export pads every field to one width; its fields are read without the padding, and
// the result list says so. Spaces that are no padding stay.
TEST(SheetReader, PaddedLabelExportsAreReadWithoutThePadding) {
    // Widths are counted in characters. In the first case every field is 10 wide, "=A1-X1:10 "
    // too. In the second, the first column is 5 on every line with each hanzi as one character,
    // while in UTF-8 bytes "   线号" would be 9. Padding is still removed when last fields lost
    // theirs or a ';' ends each line, but fields of mixed widths, or a single line, keep their
    // spaces.
    check_text_cases({
        {"three labels a line, the last line shorter",
         "=A1-X1:1  ;=A1-X1:2  ;=A1-X1:10 \n=A1-X2:1  ;=A1-X2:2  \n",
         {{"=A1-X1:1", "=A1-X1:2", "=A1-X1:10"}, {"=A1-X2:1", "=A1-X2:2"}},
         Delimiter::Semicolon},
        {"padding before the text, hanzi counted as one character each, a blank field",
         "   线号;    端子\n  W12;  X1:1\n     ;  X1:2\n",
         {{"线号", "端子"}, {"W12", "X1:1"}, {"", "X1:2"}},
         Delimiter::Semicolon},
        {"an editor stripped the padding of a line's last field",
         "W1    ;X1:1  \nW22   ;X1:22\nW3    ;X3\n",
         {{"W1", "X1:1"}, {"W22", "X1:22"}, {"W3", "X3"}},
         Delimiter::Semicolon},
        {"a separator after every label",
         "W1  ;W2  ;W3  ;\nW10 ;W11 ;\n",
         {{"W1", "W2", "W3"}, {"W10", "W11"}},
         Delimiter::Semicolon},
        {"widths differ: the spaces are the text's own",
         "W1 ;X1\nW22;X2 \nW3;X3\n",
         {{"W1 ", "X1"}, {"W22", "X2 "}, {"W3", "X3"}},
         Delimiter::Semicolon},
        {"one line proves no width", "W1  ;X1  \n", {{"W1  ", "X1  "}}, Delimiter::Semicolon},
    });
    // A padded file gives exactly one note, saying that the spaces at both ends of fields were
    // removed. An unpadded file gives none.
    const SheetResult r = parse_sheet(bytes("W1  ;X1  \nW2  ;X2  \n"), "labels.txt");
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(1u, r.notes.size());
    EXPECT_NE(std::string::npos, text::gbk_to_utf8(r.notes[0]).find("已去掉字段两端的空格"));
    EXPECT_TRUE(parse_sheet(bytes("W1;X1\nW2;X2\n"), "plain.txt").notes.empty());
}

TEST(SheetReader, ExcelsSepLineSetsTheDelimiter) {
    // A sep= line counts only as the first line, after any byte-order mark, with exactly one
    // non-quote character after the '='. Anywhere else, or with more after it, it is an ordinary
    // row.
    check_text_cases({
        {"sep=; is not a row",
         "sep=;\r\nA;1\r\n2;3\r\n",
         {{"A", "1"}, {"2", "3"}},
         Delimiter::Semicolon},
        {"sep=, against a file that looks like ';'",
         "sep=,\na;b,c\nd;e,f\n",
         {{"a;b", "c"}, {"d;e", "f"}}},
        {"sep= and a tab", "sep=\t\na\tb;c\n", {{"a", "b;c"}}, Delimiter::Tab},
        {"after the byte-order mark",
         "\xEF\xBB\xBFsep=;\na;b\n",
         {{"a", "b"}},
         Delimiter::Semicolon},
        // The box has no '|': it stays on 自动, which finds the line again.
        {"any one character", "sep=|\nW1|X1:1,2\n", {{"W1", "X1:1,2"}}, Delimiter::Auto},
        {"a quote is no delimiter", "sep=\"\na,b\n", {{"sep=\""}, {"a", "b"}}},
        {"sep= followed by more is a row", "sep=;x\na,b\n", {{"sep=;x"}, {"a", "b"}}},
        {"sep= on a later line is a row",
         "a;b\nc;d\nsep=,\n",
         {{"a", "b"}, {"c", "d"}, {"sep=,"}},
         Delimiter::Semicolon},
    });
}

// Always writes a byte-order mark, FE FF or FF FE, then each UTF-16 unit in the chosen order;
// callers wanting no mark cut off the first two bytes. A char16_t holds one unit, so an emoji
// arrives as its two surrogates.
std::string utf16(const std::u16string& s, bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : s) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += big_endian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

TEST(SheetReader, TextEncodingsAndOptions) {
    // The text ends with an emoji, two UTF-16 units, and a lone high surrogate that must become
    // U+FFFD. The quotes around X1:1 are CSV quoting, not part of the text.
    const std::u16string unicode_text = u"线号\t起点\r\nW1\t\"X1:1\"\r\n\U0001F600\t\xD800";
    // Each options object sets one field and leaves the rest at their defaults.
    ReadOptions tab, semicolon, gbk, utf8, le, latin;
    latin.encoding = TextEncoding::Windows1252;
    tab.delimiter = Delimiter::Tab;
    semicolon.delimiter = Delimiter::Semicolon;
    gbk.encoding = TextEncoding::Gbk;
    utf8.encoding = TextEncoding::Utf8;
    le.encoding = TextEncoding::Utf16Le;
    // The encoding asked for wins over detection. In "GBK asked for", three bytes read as GBK give
    // one character and a leftover byte, the U+FFFD. A delimiter asked for wins over a sep= line,
    // which is still not read as a row.
    check_text_cases({
        // Excel's "Unicode text"; a lone surrogate is no character.
        {"UTF-16LE with its mark",
         utf16(unicode_text, false),
         {{"线号", "起点"}, {"W1", "X1:1"}, {"\xF0\x9F\x98\x80", "?"}},
         Delimiter::Tab,
         TextEncoding::Utf16Le},
        {"UTF-16BE with its mark",
         utf16(unicode_text, true),
         {{"线号", "起点"}, {"W1", "X1:1"}, {"\xF0\x9F\x98\x80", "?"}},
         Delimiter::Tab,
         TextEncoding::Utf16Be},
        {"UTF-16LE without a mark, as asked",
         utf16(u"a;b", false).substr(2),
         {{"a", "b"}},
         Delimiter::Semicolon,
         TextEncoding::Utf16Le,
         le},
        {"the delimiter asked for",
         "a,b;c\td\n",
         {{"a,b", "c\td"}},
         Delimiter::Semicolon,
         TextEncoding::Utf8,
         semicolon},
        {"the delimiter asked for over a sep= line",
         "sep=,\na,b\tc\n",
         {{"a,b", "c"}},
         Delimiter::Tab,
         TextEncoding::Utf8,
         tab},
        // Valid UTF-8 ("线"), read as GBK as asked; the next line is GBK either way.
        {"GBK asked for",
         "\xE7\xBA\xBF\n\xCF\xDF\n",
         {{"绾?"}, {"线"}},
         Delimiter::Auto,
         TextEncoding::Gbk,
         gbk},
        {"Windows-1252 asked for",
         "Empf\xE4nger;\x80 5;\x93x\x94\n",
         {{"Empfänger", "€ 5", "“x”"}},
         Delimiter::Semicolon,
         TextEncoding::Windows1252,
         latin},
        {"UTF-8 asked for",
         "\xCF\xDF,1\n",
         {{"??", "1"}},
         Delimiter::Comma,
         TextEncoding::Utf8,
         utf8},
    });
}

// Line ends of CR alone, after more than 64 KB of ASCII: each line is judged by itself, and the
// ASCII lines vote for neither encoding.
TEST(SheetReader, CarriageReturnLinesAreJudgedOneByOne) {
    // Each line is W plus four digits, a comma, 54 x and a CR: 61 bytes. 1,200 lines make 73,200
    // bytes, past 64 KB (65,536), before any non-ASCII byte appears.
    std::string ascii;
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 1200; ++i) {
        const std::string w = "W" + std::to_string(1000 + i);
        ascii += w + "," + std::string(54, 'x') + "\r";
        rows.push_back({w, std::string(54, 'x')});
    }
    // Appends the last, non-ASCII row to a copy of the 1,200 ASCII rows.
    auto with = [&](std::vector<std::string> last) {
        std::vector<std::vector<std::string>> all = rows;
        all.push_back(std::move(last));
        return all;
    };
    // Only the last line can tell the encodings apart, so it alone decides the reported encoding
    // in each case.
    check_text_cases({
        {"UTF-8", ascii + "\xE7\xBA\xBF\xE5\x8F\xB7,\xE8\xB5\xB7\xE7\x82\xB9\r",
         with({"线号", "起点"}), Delimiter::Comma, TextEncoding::Utf8},
        {"GBK", ascii + "\xCF\xDF\xBA\xC5,\xC6\xF0\xB5\xE3\r", with({"线号", "起点"}),
         Delimiter::Comma, TextEncoding::Gbk},
    });
}

TEST(SheetReader, RowsPastTheLastKeptOneAreNotedNotLost) {
    std::string file;
    // kMaxSheetRow lines, the last expected to be r1999, so the limit here is 2,000 rows.
    for (int i = 0; i < kMaxSheetRow; ++i) {
        file += "r" + std::to_string(i) + ",,1\n";
    }
    // After the full rows come two empty records and one of empty fields. Nothing with text lies
    // beyond the limit, so more_rows stays false.
    const SheetResult all = parse(bytes(file + "\n\n,,\n"));
    ASSERT_EQ(static_cast<std::size_t>(kMaxSheetRow), all.sheet.rows.size());
    EXPECT_EQ("r1999", cell_text(all.sheet, kMaxSheetRow - 1, 0));
    EXPECT_FALSE(all.sheet.more_rows);

    // One x in a record past the limit is enough to set more_rows.
    const SheetResult more = parse(bytes(file + "\n\n,,x\n"));
    ASSERT_EQ(static_cast<std::size_t>(kMaxSheetRow), more.sheet.rows.size());
    EXPECT_TRUE(more.sheet.more_rows);

    using namespace testing;
    // Row 2000 holds values in ZZ and AAA. AAA lies past the column limit, so the row ends with
    // ZZ's 2. Row 2001 holds only an empty styled cell, which sets no more_rows, and row 2 was
    // never written, so it stays empty.
    const SheetResult xlsx = parse(xlsx_file(
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2000\"><c r=\"ZZ2000\"><v>2</v></c>"
        "<c r=\"AAA2000\"><v>3</v></c></row><row r=\"2001\"><c r=\"A2001\" s=\"0\"/></row>"));
    ASSERT_TRUE(xlsx.ok()) << text::gbk_to_utf8(xlsx.message);
    ASSERT_EQ(2000u, xlsx.sheet.rows.size());
    EXPECT_EQ(static_cast<std::size_t>(kMaxSheetColumns), xlsx.sheet.rows[1999].size());
    EXPECT_EQ(2.0, xlsx.sheet.rows[1999].back().number);
    EXPECT_TRUE(xlsx.sheet.rows[1].empty());
    EXPECT_FALSE(xlsx.sheet.more_rows);
    // A value in row 2001 sets more_rows. The empty rows between are not filled in, so only row 1
    // is kept.
    const SheetResult xlsx_more =
        parse(xlsx_file("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2001\"><c "
                        "r=\"B2001\"><v>2</v></c></row>"));
    EXPECT_TRUE(xlsx_more.sheet.more_rows);
    EXPECT_EQ(1u, xlsx_more.sheet.rows.size());

    // BIFF rows and columns are zero-based: (1, 255) is IV2, the last of 256 columns. Row 2000 is
    // the 2001st row, past the limit.
    const SheetResult xls = parse(
        xls_file(biff_workbook("", biff_label(1, 255, "IV2") + biff_label(2000, 0, "below"))));
    ASSERT_TRUE(xls.ok()) << text::gbk_to_utf8(xls.message);
    EXPECT_EQ("IV2", cell_text(xls.sheet, 1, 255));
    EXPECT_EQ(256u, xls.sheet.rows[1].size());
    EXPECT_TRUE(xls.sheet.more_rows);

    // 1,999 repeated empty rows put the next row at index 1,999. Its 700 empty columns and five
    // repeated Z cells run past the column limit, so the row is cut at kMaxSheetColumns with Z
    // last. The row after it sets more_rows.
    const SheetResult ods = parse(
        ods_file("<table:table-row table:number-rows-repeated=\"1999\"/><table:table-row>"
                 "<table:table-cell table:number-columns-repeated=\"700\"/><table:table-cell "
                 "table:number-columns-repeated=\"5\" office:value-type=\"string\"><text:p>Z"
                 "</text:p></table:table-cell></table:table-row><table:table-row><table:table-cell "
                 "office:value-type=\"float\" office:value=\"1\"/></table:table-row>"));
    ASSERT_TRUE(ods.ok()) << text::gbk_to_utf8(ods.message);
    ASSERT_EQ(2000u, ods.sheet.rows.size());
    EXPECT_EQ(static_cast<std::size_t>(kMaxSheetColumns), ods.sheet.rows[1999].size());
    EXPECT_EQ("Z", cell_text(ods.sheet, 1999, kMaxSheetColumns - 1));
    EXPECT_TRUE(ods.sheet.more_rows);
}

// detail must appear in the UTF-8 message. An empty detail is found at position 0 in any message,
// so it checks nothing.
struct BrokenCase {
    const char* what;
    Bytes file;
    SheetError error;
    std::string detail;  // the message holds it (UTF-8), when given
};

// Returns depth opening <x> tags and no closing ones.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) {
        s += "<x>";
    }
    return s;
}

TEST(SheetReader, BrokenAndHostileFilesAreRefusedWithTheirMessage) {
    using namespace testing;
    // Sound files, cut in half below for the truncated cases.
    const Bytes good_xlsx =
        xlsx_file("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>W1</t></is></c></row>");
    const Bytes good_xls = xls_file(biff_workbook("", biff_label(0, 0, "W1")));
    // Worked sizes: the sheet offset 1 << 30 (1,073,741,824) points far past a 37-byte stream. The
    // shared-string table holds one string while the cell asks for index 7. The label claims 500
    // characters where 3 follow. 65 << 20 is 68,157,440 bytes, just over the 64 MB that the
    // message names.
    const std::vector<BrokenCase> cases = {
        {"zero-length", {}, SheetError::Empty, "空文件"},
        {"web page without a table", bytes("\r\n<html><body><p>x</p></body></html>"),
         SheetError::Html, "没有表格"},
        {"single-file web page", bytes("MIME-Version: 1.0\r\nContent-Type: multipart/related"),
         SheetError::Html, "MHT"},
        {"a web archive saved by Internet Explorer",
         bytes("From: <Saved by Windows Internet Explorer 8>\r\nSubject: wires\r\nDate: Mon, 1 "
               "Jan 2024 10:00:00 +0800\r\nMIME-Version: 1.0\r\nContent-Type: "
               "multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"--=_NextPart\"\r\n\r\n"
               "----=_NextPart\r\nContent-Type: "
               "text/html\r\n\r\n<table><tr><td>W1</td></tr></table>"),
         SheetError::Html, "MHT"},
        {"XML of another kind", bytes("<?xml version=\"1.0\"?><project/>"),
         SheetError::NotSpreadsheet, "XML文件"},
        {"PDF", bytes("%PDF-1.4\n..."), SheetError::NotSpreadsheet, "PDF文件"},
        {"BMP", bytes(std::string("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0(\0", 16)),
         SheetError::NotSpreadsheet, "BMP图片"},
        {"binary", bytes(std::string("ab\0cd", 5)), SheetError::NotSpreadsheet, "不是电子表格"},
        {"a zip without a workbook", make_zip({{"word/document.xml", "<w/>"}}),
         SheetError::OtherZip, "ZIP"},
        {"a text document's zip",
         make_zip(
             {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<a/>"}}),
         SheetError::OtherZip, ""},
        {"a compound file without a workbook", make_ole({{"WordDocument", "x"}}),
         SheetError::OtherCompound, "OLE"},
        {"Excel 95 in a compound file", make_ole({{"Book", bof(5)}}), SheetError::OldExcel,
         "Excel 95"},
        {"Excel 4 stream", bytes(std::string("\x09\x04\x06\x00\x00\x00\x10\x00\x00\x00", 10)),
         SheetError::OldExcel, ""},
        {"BIFF5 workbook stream",
         xls_file(biff(0x0809, le16(0x0500) + le16(5) + std::string(4, '\0')) + eof()),
         SheetError::OldExcel, ""},
        {"encrypted .xlsx", make_ole({{"EncryptionInfo", "x"}, {"EncryptedPackage", "y"}}),
         SheetError::Encrypted, "密码"},
        {"encrypted .xls", xls_file(biff_workbook(biff(0x002F, std::string(6, '\0')), "")),
         SheetError::Encrypted, ""},
        {"truncated .xlsx", Bytes(good_xlsx.begin(), good_xlsx.begin() + good_xlsx.size() / 2),
         SheetError::Damaged, "ZIP"},
        {"truncated .xls", Bytes(good_xls.begin(), good_xls.begin() + good_xls.size() / 2),
         SheetError::Damaged, ""},
        {"workbook stream cut inside a record",
         xls_file(biff_workbook("", biff_label(0, 0, "W1")).substr(0, 60)), SheetError::Damaged,
         ""},
        {"sheet offset past the stream",
         xls_file(bof(5) + biff(0x0085, le32(1u << 30) + le16(0) + std::string("\1\0S", 3)) +
                  eof()),
         SheetError::Damaged, "位置"},
        {"shared string index past the table",
         xls_file(biff_workbook(biff(0x00FC, le32(1) + le32(1) + biff_text("a")),
                                biff(0x00FD, le16(0) + le16(0) + le16(0) + le32(7)))),
         SheetError::Damaged, "共享字符串"},
        {"string longer than its record",
         xls_file(biff_workbook("", biff(0x0204, le16(0) + le16(0) + le16(0) + le16(500) +
                                                     std::string(1, '\0') + "abc"))),
         SheetError::Damaged, "不完整"},
        {"xlsx shared string index past the table", xlsx_file("<row><c t=\"s\"><v>5</v></c></row>"),
         SheetError::Damaged, "共享字符串"},
        {"xlsx XML nested without end", xlsx_file(nested(100000)), SheetError::Damaged, "嵌套"},
        {"xlsx XML broken", xlsx_file("<row><c><v>1</c></row>"), SheetError::Damaged, "XML"},
        {"xlsx without sheets",
         xlsx_file("", {{"xl/workbook.xml", "<workbook><sheets/></workbook>"}}),
         SheetError::NoSheet, ""},
        {"xlsx sheet part missing",
         xlsx_file("", {{"xl/_rels/workbook.xml.rels",
                         "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
                         "Target=\"worksheets/none.xml\"/></Relationships>"}}),
         SheetError::Damaged, "缺少“xl/worksheets/none.xml”"},
        {"ods XML nested without end", ods_file(nested(5000)), SheetError::Damaged, "嵌套"},
        {"ods bad number",
         ods_file("<table:table-row><table:table-cell office:value-type=\"float\" "
                  "office:value=\"1x\"/></table:table-row>"),
         SheetError::Damaged, "1x"},
        // 65 MiB of spaces pack into about 65 KB.
        {"zip bomb", xlsx_file("", {{"xl/worksheets/sheet1.xml", std::string(65u << 20, ' ')}}),
         SheetError::PartTooLarge, "64MB"},
    };
    // Every refusal must quote the file name and leave no rows behind.
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SheetResult r = parse(c.file);
        EXPECT_EQ(c.error, r.error);
        const std::string message = text::gbk_to_utf8(r.message);
        EXPECT_NE(std::string::npos, message.find(c.detail)) << message;
        EXPECT_NE(std::string::npos, message.find("“t”")) << message;
        EXPECT_TRUE(r.sheet.rows.empty());
    }
}

// sheet_error_message fills its placeholders in order: for NoSheet the sheet asked for (3) and the
// count (2), for PartTooLarge the part and the limit in MB.
TEST(SheetReader, MessagesAsTheUserReadsThem) {
    EXPECT_EQ(text::gbk("文件“a.xls”是网页（HTML），但其中没有表格，未读入任何内容。"),
              sheet_error_message(SheetError::Html, "a.xls"));
    EXPECT_EQ(text::gbk("文件“a.xls”中没有第3个工作表（共有2个），未读入任何内容。"),
              sheet_error_message(SheetError::NoSheet, "a.xls", "3", "2"));
    EXPECT_EQ(
        text::gbk(
            "文件“b.xlsx”中的“xl/worksheets/sheet1.xml”解压后超过128MB，可能是恶意构造的文件，"
            "未读入任何内容。"),
        sheet_error_message(SheetError::PartTooLarge, "b.xlsx", "xl/worksheets/sheet1.xml", "128"));
    // A path that cannot be opened gives OpenFailed, and the message must begin (find returns 0)
    // with the can't-open text and the quoted path.
    const SheetResult missing = read_sheet("/nonexistent/线号.xlsx");
    EXPECT_EQ(SheetError::OpenFailed, missing.error);
    EXPECT_EQ(0u,
              text::gbk_to_utf8(missing.message).find("无法打开文件“/nonexistent/线号.xlsx”："));
}

// Counts in headers and repeat attributes are never trusted to size anything.
TEST(SheetReader, AbsurdCountsCostNothing) {
    using namespace testing;
    // The table header claims 0xFFFFFFFF strings in both counts, yet one string follows. The read
    // must still succeed, with only at index 0.
    const SheetResult sst =
        parse(xls_file(biff_workbook(
                  biff(0x00FC, le32(0xFFFFFFFF) + le32(0xFFFFFFFF) + biff_text("only")),
                  biff(0x00FD, le16(0) + le16(0) + le16(0) + le32(0)))),
              "xls-absurd-sst.xls");
    ASSERT_TRUE(sst.ok()) << text::gbk_to_utf8(sst.message);
    EXPECT_EQ("only", cell_text(sst.sheet, 0, 0));

    // Two billion repeats of a row with three R cells and two billion empty columns, then a row
    // repeated INT64_MAX times. Rows stop at kMaxSheetRow, trailing empty cells add nothing to a
    // row's size, and the last kept row still has R in column C.
    const SheetResult ods = parse(
        ods_file("<table:table-row table:number-rows-repeated=\"2000000000\"><table:table-cell "
                 "table:number-columns-repeated=\"3\" "
                 "office:value-type=\"string\"><text:p>R</text:p></table:table-cell>"
                 "<table:table-cell table:number-columns-repeated=\"2000000000\"/>"
                 "</table:table-row><table:table-row "
                 "table:number-rows-repeated=\"9223372036854775807\">"
                 "<table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>"),
        "ods-repeats.ods");
    ASSERT_TRUE(ods.ok()) << text::gbk_to_utf8(ods.message);
    ASSERT_EQ(static_cast<std::size_t>(kMaxSheetRow), ods.sheet.rows.size());
    EXPECT_EQ(3u, ods.sheet.rows.back().size());
    EXPECT_EQ("R", cell_text(ods.sheet, kMaxSheetRow - 1, 2));
    EXPECT_TRUE(ods.sheet.more_rows);

    // XFD1 is column 16,384, past the column limit, and row 4,294,967,296 is 2^32, beyond any
    // 32-bit row number. Only row 1 remains.
    const SheetResult xlsx =
        parse(xlsx_file("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c><c "
                        "r=\"XFD1\"><v>1</v></c></row>"
                        "<row r=\"4294967296\"><c><v>2</v></c></row>"),
              "xlsx-absurd-rows.xlsx");
    ASSERT_TRUE(xlsx.ok()) << text::gbk_to_utf8(xlsx.message);
    ASSERT_EQ(1u, xlsx.sheet.rows.size());
}

// The pieces the samples use rarely: a string split across CONTINUE records with a change from
// 8-bit to 16-bit characters, and cells and rows without an r attribute.
TEST(SheetReader, SplitStringsAndUnnumberedCells) {
    using namespace testing;
    // The table declares 4 characters. The first record carries "ab" as 8-bit text, and the
    // CONTINUE record starts with flag 1, so its four bytes are two 16-bit characters.
    const std::string sst =
        biff(0x00FC, le32(1) + le32(1) + le16(4) + std::string(1, '\0') + "ab") +
        biff(0x003C, std::string(1, '\1') + std::string("\xBF\x7E\xF7\x53", 4));
    // The cell at row 0, column 1 takes string 0 of the table.
    const SheetResult xls =
        parse(xls_file(biff_workbook(sst, biff(0x00FD, le16(0) + le16(1) + le16(0) + le32(0)))),
              "xls-continue.xls");
    ASSERT_TRUE(xls.ok()) << text::gbk_to_utf8(xls.message);
    EXPECT_EQ("ab线号", cell_text(xls.sheet, 0, 1));

    // A formula's text result arrives in the STRING record after it, even when a cell of a later
    // row came between them and the rows had to grow.
    const std::string formula =
        biff(0x0006, le16(0) + le16(0) + le16(0) + std::string("\0\0\0\0\0\0\xFF\xFF", 8) +
                         le16(0) + le32(0) + le16(0));
    // The formula at (0, 0) gets its text from the STRING record that follows, even though a label
    // at row 900 comes between them and grows the rows first.
    const SheetResult moved =
        parse(xls_file(biff_workbook(
                  "", formula + biff_label(900, 0, "far") + biff(0x0207, biff_text("cached")))),
              "xls-formula-string.xls");
    ASSERT_TRUE(moved.ok()) << text::gbk_to_utf8(moved.message);
    EXPECT_EQ("cached", cell_text(moved.sheet, 0, 0));
    EXPECT_EQ("far", cell_text(moved.sheet, 900, 0));

    // Cells without r take the next column and rows without r the next row. t="b" gives a boolean,
    // t="e" keeps the error text, and the cell with <f> keeps its value 2 and is flagged as a
    // formula.
    const SheetResult xlsx =
        parse(xlsx_file("<row><c t=\"inlineStr\"><is><t>A1</t></is></c><c "
                        "t=\"inlineStr\"><is><t>B1</t></is></c></row>"
                        "<row><c t=\"b\"><v>1</v></c><c "
                        "t=\"e\"><v>#N/A</v></c><c><f>1+1</f><v>2</v></c></row>"),
              "xlsx-no-r.xlsx");
    ASSERT_TRUE(xlsx.ok()) << text::gbk_to_utf8(xlsx.message);
    ASSERT_EQ(2u, xlsx.sheet.rows.size());
    EXPECT_EQ("B1", cell_text(xlsx.sheet, 0, 1));
    EXPECT_TRUE(xlsx.sheet.rows[1][0].boolean);
    EXPECT_EQ("#N/A", cell_text(xlsx.sheet, 1, 1));
    EXPECT_EQ(2.0, xlsx.sheet.rows[1][2].number);
    EXPECT_TRUE(xlsx.sheet.rows[1][2].formula);
}

// What the fuzz targets found, named by the reader they were found in.
TEST(SheetReader, FuzzFindingsStaySound) {
    // QVPRT_SHEET_FUZZ_DATA names a directory of saved inputs. A file's prefix picks the reader,
    // and any other name goes to the CSV one.
    for (const auto& entry : std::filesystem::directory_iterator(QVPRT_SHEET_FUZZ_DATA)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const SheetKind kind = name.starts_with("xlsx-")   ? SheetKind::Xlsx
                               : name.starts_with("xls-")  ? SheetKind::Xls
                               : name.starts_with("ods-")  ? SheetKind::Ods
                               : name.starts_with("html-") ? SheetKind::Html
                               : name.starts_with("xml-")  ? SheetKind::Xml2003
                                                           : SheetKind::Csv;
        const Bytes b = testing::read_bytes(entry.path().string());
        // The input must pass fuzz::sound through its own reader. Through parse_sheet, the message
        // must be empty exactly when the result is ok.
        EXPECT_TRUE(fuzz::sound(fuzz::parse_fuzz_input(kind, b.data(), b.size()),
                                kind == SheetKind::Csv || kind == SheetKind::Html));
        const SheetResult r = parse_sheet(b, "t");
        EXPECT_EQ(r.ok(), r.message.empty());
    }
}

}  // namespace
}  // namespace qvprt::files

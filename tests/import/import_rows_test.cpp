// Cells to texts and the choice of rows an import writes.
#include "import/import_rows.h"

#include <gtest/gtest.h>

#include "text/gbk.h"

namespace qvprt::importing {
namespace {

using files::CellType;
using files::SheetCell;
using files::SheetRow;

// The cases show that trimming drops trailing zeros after a point and then a bare trailing point,
// so "10." becomes "10" and "0.000000" becomes "0". Text with no point, such as "100", stays as it
// is, and a lone "." also stays.
TEST(ImportRows, TrimNumberText) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"12.000000", "12"},  {"2.500000", "2.5"},   {"0.000000", "0"}, {"100.000000", "100"},
        {"3.250000", "3.25"}, {"-0.500000", "-0.5"}, {"100", "100"},    {"0", "0"},
        {".", "."},           {"10.", "10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.out, trim_number_text(c.in)) << c.in;
    }
}

// Each case pairs a value and a cell format with the text expected. Negative zero prints as "0",
// and 1e20 is written out in full digits with no exponent.
TEST(ImportRows, NumberText) {
    const struct {
        double value;
        const char* format;
        const char* text;
    } cases[] = {
        {12, "", "12"},
        {3.25, "", "3.25"},
        {100, "", "100"},
        {0, "", "0"},
        {-0.0, "", "0"},
        {-5, "", "-5"},
        {0.1111111, "0.0000000", "0.111111"},  // six decimals at most, as "%0f" writes them
        {1e20, "", "100000000000000000000"},
        // Only a pure zeros format pads: the wire number the cell shows.
        {7, "000", "007"},
        {42, "0000", "0042"},
        {-7, "000", "-007"},
        {1234, "000", "1234"},
        {7.5, "000", "7.5"},
        {7, "0.00", "7"},
        {7, "#,##0", "7"},
        {7, "builtin:1", "7"},
    };
    // Padding happens only for a whole number under a format of nothing but zeros. A negative pads
    // after its sign, so -7 under "000" becomes "-007". A number wider than the pad, like 1234, is
    // left whole. 7.5 or any other format falls back to the plain text.
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, number_text(c.value, c.format)) << c.value << " " << c.format;
    }
}

// A CR LF pair becomes one space, and so does each lone CR, LF or tab. Two CR LF pairs therefore
// give two spaces. Every other control byte is dropped without a space, so "\x01\x1F" gives an
// empty text, while printable text such as "W 1~" passes unchanged.
TEST(ImportRows, ControlCharactersNeverReachTheText) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"A\r\nB", "A B"},
        {"A\nB", "A B"},
        {"A\rB", "A B"},
        {"A\tB", "A B"},
        {"A\r\n\r\nB", "A  B"},
        {"\x1A"
         "X\x1C"
         "2\x12",
         "X2"},
        {"\x01\x1F", ""},
        {"W 1~", "W 1~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.out, sanitize_cell_text(c.in)) << c.in;
    }
}

// Cross-sections and formulas of a wire list hold digits GBK has no code for: each becomes the
// mark the 上标 or 下标 command writes, then the digit; other characters GBK lacks stay refused.
TEST(ImportRows, ScriptDigitsBecomeMarks) {
    const struct {
        const char* in;
        const char* gbk;  // empty: refused
    } cases[] = {
        {"1,5mm²",
         "1,5mm\xAA\xF2"
         "2"},
        {"10mm²k",
         "10mm\xAA\xF2"
         "2k"},
        {"x¹³⁰⁴⁹",
         "x\xAA\xF2"
         "1\xAA\xF2"
         "3\xAA\xF2"
         "0\xAA\xF2"
         "4\xAA\xF2"
         "9"},
        {"H₂O₀₉",
         "H\xAA\xF3"
         "2O\xAA\xF3"
         "0\xAA\xF3"
         "9"},
        {"m²😀", ""},
        {"⁺", ""},
    };
    for (const auto& c : cases) {
        // The cell is built in an immediately called lambda so that the result can be a const
        // CellText.
        const CellText t = cell_text([&] {
            SheetCell cell;
            cell.type = CellType::String;
            cell.text = c.in;
            return cell;
        }());
        EXPECT_EQ(c.gbk, t.gbk) << c.in;
        // Refused is expected exactly when the expected GBK text is empty, so none of these cases
        // has a legitimately empty result. One character GBK lacks, such as the emoji or the
        // superscript plus, refuses the whole cell, even after digits that converted.
        EXPECT_EQ(*c.gbk == '\0', t.refused) << c.in;
    }
}

// String, Number, Date and Bool each set the cell type and only the fields that type is read from.
SheetCell String(const char* utf8) {
    SheetCell c;
    c.type = CellType::String;
    c.text = utf8;
    return c;
}

SheetCell Number(double v, const char* format = "") {
    SheetCell c;
    c.type = CellType::Number;
    c.number = v;
    c.format = format;
    return c;
}

// The serial goes into the number field beside the broken-down date. The elapsed-time cases read
// it: 10.632060185185185 days × 24 = 255.169 hours, and 0.169 h is 10 min 10 s, giving
// "255:10:10".
SheetCell Date(files::SheetDateTime d, const char* format = "", double serial = 0) {
    SheetCell c;
    c.type = CellType::Date;
    c.date = d;
    c.format = format;
    c.number = serial;
    return c;
}

// The boolean field keeps its default here. The CellText test sets it to true before use.
SheetCell Bool() {
    SheetCell c;
    c.type = CellType::Bool;
    return c;
}

// Boolean, error and default-constructed cells all give an empty text that is not refused, unlike
// a string GBK cannot encode.
TEST(ImportRows, CellText) {
    SheetCell boolean = Bool();
    boolean.boolean = true;
    SheetCell error;
    error.type = CellType::Error;
    error.text = "#DIV/0!";
    const struct {
        SheetCell cell;
        std::string gbk;
        bool refused;
    } cases[] = {
        {String("电机M1"), text::gbk("电机M1"), false},
        {String("x\ny"), "x y", false},
        {String("A\xF0\x9F\x98\x80"), "", true},  // an emoji has no GBK code
        {String("\xF0\xA0\x80\x80"), "", true},   // U+20000: only a four-byte GB18030 code
        {Number(12), "12", false},
        {Number(7, "000"), "007", false},
        {Date({true, false, 2021, 1, 2, 0, 0, 0}), "2021-01-02", false},
        {Date({true, false, 2014, 12, 31, 8, 17, 40}), "2014-12-31", false},
        {Date({false, false, 1899, 12, 30, 11, 12, 12}), "11:12:12", false},
        {Date({false, true, 1899, 12, 30, 5, 0, 9}), "05:00:09", false},
        // 27:17:54 elapsed is the day after the null date.
        {Date({false, true, 1899, 12, 31, 27, 17, 54}), "1899-12-31", false},
        // An elapsed-time format shows the hours, however many days they make.
        {Date({false, true, 1899, 12, 31, 27, 17, 54}, "[hh]:mm:ss"), "27:17:54", false},
        {Date({true, false, 1900, 1, 10, 15, 10, 10}, "[h]:mm:ss", 10.632060185185185), "255:10:10",
         false},
        {Date({true, false, 1900, 1, 10, 15, 10, 10}, "[mm]:ss", 10.632060185185185), "255:10:10",
         false},
        {Date({true, false, 1900, 1, 10, 15, 10, 10}, "\"[h]\" yyyy-mm-dd", 10.63), "1900-01-10",
         false},
        {Date({true, false, 1900, 1, 10, 15, 10, 10}, "[$-409]yyyy-mm-dd", 10.63), "1900-01-10",
         false},
        // Hours, minutes and seconds alone, literals between them: the time of day, never the
        // (null) date the value is kept on.
        {Date({true, false, 1899, 12, 31, 10, 30, 15}, "hh\":\"mm\":\"ss"), "10:30:15", false},
        {Date({true, false, 1899, 12, 31, 14, 5, 0}, "hh\":\"mm\\ AM/PM"), "14:05:00", false},
        {Date({true, false, 1900, 1, 10, 15, 10, 10}, "Long Time", 10.63), "15:10:10", false},
        {Date({true, false, 2000, 1, 1, 8, 0, 0}, "yyyy\"年\"m\"月\"d\"日\""), "2000-01-01", false},
        {boolean, "", false},
        {error, "", false},
        {SheetCell{}, "", false},
    };
    // The date cases show which formats pick the date, the time of day or elapsed hours. "[mm]:ss"
    // still prints hours. A bracketed h inside quotes, or a "[$-409]" prefix, is not elapsed, so
    // the date is shown.
    for (const auto& c : cases) {
        const CellText t = cell_text(c.cell);
        EXPECT_EQ(c.gbk, t.gbk) << c.cell.text << c.cell.number;
        EXPECT_EQ(c.refused, t.refused) << c.cell.text;
    }
}

// A whole number alone counts; a date, a code or a decimal in the repeat column counts 1 and a
// number past 100 counts 100, each said so, never 100 copies without a word.
TEST(ImportRows, Repeat) {
    using R = RepeatRead;
    // Empty or blank text counts 1 and is Ok. Spaces around the number, a leading + and leading
    // zeros are accepted. Zero, negatives and anything with a non-digit inside count 1 as Invalid.
    const struct {
        const char* text;
        ImportRepeat repeat;
    } cases[] = {
        {"", {1, R::Ok}},
        {"  ", {1, R::Ok}},
        {"3", {3, R::Ok}},
        {" 7 ", {7, R::Ok}},
        {"+8", {8, R::Ok}},
        {"007", {7, R::Ok}},
        {"100", {100, R::Ok}},
        {"0", {1, R::Invalid}},
        {"-5", {1, R::Invalid}},
        {"abc", {1, R::Invalid}},
        {"12abc", {1, R::Invalid}},
        {"2.7", {1, R::Invalid}},
        {"2024-11-09", {1, R::Invalid}},
        {"10/11/14", {1, R::Invalid}},
        {"1 2", {1, R::Invalid}},
        {"123", {100, R::Capped}},
        {"250", {100, R::Capped}},
        {"99999999999999999999999", {100, R::Capped}},
        {"-99999999999999999999999", {1, R::Invalid}},
    };
    // Values above 100, even ones too long for any integer type, are Capped at 100. The same
    // length with a minus sign is Invalid, not capped.
    for (const auto& c : cases) {
        EXPECT_EQ(c.repeat, read_import_repeat(c.text)) << c.text;
    }
}

// The cases fit a rule where the line break adds one byte only when b is not empty. 30 + 1 + 19 =
// 50 fits and 30 + 1 + 20 = 51 does not. 50 bytes with an empty b fit, and an empty a with 49
// bytes of b fits.
TEST(ImportRows, OneRecordHoldsFiftyBytesWithTheLineBreak) {
    const std::string s30(30, 'a'), s19(19, 'b'), s20(20, 'b'), s21(21, 'b');
    const struct {
        std::string a, b;
        bool fits;
    } cases[] = {
        {s30, s19, true},
        // 30 + 20 with the line break would store 51 bytes and lose the last one.
        {s30, s20, false},
        {s30, s21, false},
        {std::string(50, 'a'), "", true},
        {std::string(51, 'a'), "", false},
        {"", std::string(49, 'b'), true},
        {"", std::string(50, 'b'), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.fits, fits_one_record(c.a, c.b)) << c.a.size() << "+" << c.b.size();
    }
}

// Tabs split cells, and CR LF, LF or a lone CR each end a row. A final row end adds no extra row.
// Every row is padded with empty cells to three columns, and columns past the third are dropped. A
// quoted cell may hold tabs, line breaks and doubled quotes, while a quote after other text stays
// literal.
TEST(ImportRows, ClipboardRanges) {
    const struct {
        const char* clip;
        std::vector<std::vector<std::string>> rows;  // A, B, C; "-" for an empty cell
    } cases[] = {
        {"a\tb\t3\r\nc\td\t4\r\n", {{"a", "b", "3"}, {"c", "d", "4"}}},
        {"a\tb\nc\td", {{"a", "b", "-"}, {"c", "d", "-"}}},
        {"a\rb\r", {{"a", "-", "-"}, {"b", "-", "-"}}},
        {"\"x\ty\"\t\"line1\nline2\"\t\"say \"\"hi\"\"\"\r\n",
         {{"x\ty", "line1\nline2", "say \"hi\""}}},
        {"a\t\t5\tignored\tmore\r\n", {{"a", "-", "5"}}},
        {"\t\t\r\nz\r\n", {{"-", "-", "-"}, {"z", "-", "-"}}},
        {"5\"\tx", {{"5\"", "x", "-"}}},
    };
    for (const auto& c : cases) {
        const std::vector<SheetRow> rows = parse_clipboard_rows(c.clip);
        std::vector<std::vector<std::string>> got;
        for (const SheetRow& r : rows) {
            std::vector<std::string> cells;
            for (const SheetCell& cell : r) {
                // Empty cells show as "-" so a missing cell can be told apart from a cell whose
                // text is empty.
                cells.push_back(cell.type == CellType::Empty ? "-" : cell.text);
            }
            got.push_back(cells);
        }
        EXPECT_EQ(c.rows, got) << c.clip;
    }
}

// One value followed by a single CR LF or LF is not a range, and single_value strips that ending.
// A tab, a second line, or even an empty second line as in "a\n\n", makes it a range.
TEST(ImportRows, RangeOrSingleValue) {
    const struct {
        const char* clip;
        bool range;
        const char* single;
    } cases[] = {
        {"W007", false, "W007"}, {"W007\r\n", false, "W007"},   {"W007\n", false, "W007"},
        {"a\tb", true, nullptr}, {"a\r\nb\r\n", true, nullptr}, {"a\n\n", true, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.range, is_cell_range(c.clip)) << c.clip;
        // single_value is only checked for clips that are not ranges.
        if (c.single != nullptr) {
            EXPECT_EQ(c.single, single_value(c.clip));
        }
    }
}

}  // namespace
}  // namespace qvprt::importing

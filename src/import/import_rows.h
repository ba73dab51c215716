#pragma once
// The cells a spreadsheet gives the grid, as GBK texts, and the cells pasted from one. Which rows
// are written is the import plan's (import_plan.h). No editor state is touched here.

#include <string>
#include <string_view>
#include <vector>

#include "files/sheet_reader.h"

namespace qvprt::importing {

// Drops the zeros after a decimal point, then a point left at the end: "12.000000" gives "12",
// "2.500000" gives "2.5". A text without a point is left alone.
std::string trim_number_text(std::string text);

// A number cell as the grid gets it: "%0f" trimmed, or, for a whole number whose format is only
// zeros ("000"), the number padded to that width as the sheet shows it ("007").
std::string number_text(double value, std::string_view format);

// Text of a cell with its line breaks (CR LF, LF or CR) and tabs made one space each and every
// other character below U+0020 dropped: in a segment's text those bytes are printer codes.
// Superscript and subscript digits (², ₃), which GBK lacks and wire lists are full of, become
// the 上标 or 下标 mark (U+E051, U+E052 as Unicode shows the marks) followed by the digit.
std::string sanitize_cell_text(std::string_view utf8);

struct CellText {
    std::string gbk;
    bool refused = false;  // a character without a one- or two-byte GBK code; `gbk` is empty
};

// Strings, numbers and dates become the text the cell shows (an elapsed time as its hours,
// "255:10:10"); booleans, errors and empty cells give an empty text.
CellText cell_text(const files::SheetCell& cell);

// The repeat count a cell's text gives: a whole number alone (blanks and a sign aside) in 1..100;
// an empty text gives 1. Anything else is not taken as it would print: a text that is no whole
// number, or one below 1, gives 1 (Invalid), one above 100 gives 100 (Capped), so a date or a
// code in the repeat column never prints 100 copies without a word.
enum class RepeatRead { Ok, Invalid, Capped };
struct ImportRepeat {
    int repeat = 1;
    RepeatRead read = RepeatRead::Ok;
    bool operator==(const ImportRepeat&) const = default;
};
ImportRepeat read_import_repeat(std::string_view text);
inline int import_repeat(std::string_view text) {
    return read_import_repeat(text).repeat;
}

// Whether the two lines, joined by the line break when there is a second one, fit one record.
bool fits_one_record(std::string_view line1, std::string_view line2);

// Puts `cell` into column `column` (0 is A) of `row`, which grows to hold it where it can.
void set_cell(files::SheetRow& row, int column, files::SheetCell cell);

// Columns a paste fills: 字段内容, 下行内容 and 重复.
inline constexpr int kPasteColumns = 3;

// Cells copied from a spreadsheet program: tab-separated fields, records ended by CR LF, LF or
// CR, quoted fields (which may hold tabs, line breaks and doubled quotes) as those programs put
// them on the clipboard. Every cell is a string. Only the first three fields of a record count.
std::vector<files::SheetRow> parse_clipboard_rows(std::string_view utf8);

// Whether pasted text is a range of cells (a tab or a line break after the one a single copied
// cell ends with) rather than one value.
bool is_cell_range(std::string_view utf8);

// A single pasted value without the line break a copied cell ends with.
std::string single_value(std::string_view utf8);

}  // namespace qvprt::importing

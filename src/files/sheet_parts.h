#pragma once
// Pieces the spreadsheet readers share: what a reader hands back before the message is made, and
// the rules of dates and number formats that .xls, .xlsx and .ods have in common.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/sheet_reader.h"

namespace qvprt::files::sheet {

using Bytes = std::span<const std::uint8_t>;

struct Parsed {
    SheetError error = SheetError::None;
    std::string d1, d2;  // details for the message, UTF-8
    Sheet sheet;
    // Every sheet's name in the workbook's order, the one that opens first and the one read.
    std::vector<std::string> sheet_names;
    int active_sheet = 0;
    int sheet_index = 0;
    Delimiter delimiter = Delimiter::Auto;
    TextEncoding encoding = TextEncoding::Auto;
    std::vector<std::string> notes;  // UTF-8
};

inline Parsed failed(SheetError e, std::string d1 = {}, std::string d2 = {}) {
    Parsed p;
    p.error = e;
    p.d1 = std::move(d1);
    p.d2 = std::move(d2);
    return p;
}
inline Parsed damaged(std::string what) {
    return failed(SheetError::Damaged, std::move(what));
}
// Past one of the workbook caps: "`what`超过`cap`个".
inline Parsed too_many(const char* what, long long cap) {
    return failed(SheetError::TooComplex, std::string(what) + "超过" + std::to_string(cap) + "个");
}

// Which sheet of `names` to read: `wanted` (-1: `active`), or a failure when there is none such.
// The result's sheet_names, active_sheet and sheet_index are set either way.
bool choose_sheet(Parsed& p, std::vector<std::string> names, int active, int wanted);

// The cells of one sheet as a reader finds them, kept within the sheet's limits: rows below
// kMaxSheetRow and columns past ZZ are not kept, but a value below the last row kept marks the
// sheet as having more rows.
class SheetBuilder {
  public:
    // Places a cell at 0-based `row` and `column`; an empty cell only clears one placed before.
    // False once the cells or their text pass the sheet's caps (failure() says which).
    bool put(long long row, long long column, SheetCell cell);
    // Row `row` whole, as a reader of rows in order gives it; its cells past the last one that is
    // not empty are dropped.
    bool put_row(long long row, const SheetRow& cells);
    // Rows from `row` on are past what is kept: a reader in row order may stop once it has seen
    // a value there (more_rows()).
    static bool past_end(long long row) { return row >= kMaxSheetRow; }
    bool more_rows() const { return sheet_.more_rows; }
    void mark_more_rows() { sheet_.more_rows = true; }
    bool ok() const { return !over_cells_ && !over_text_; }
    Parsed failure() const;
    // The sheet, its trailing empty cells and rows dropped.
    Sheet take(std::string name);

  private:
    bool count(long long cells, long long text);
    Sheet sheet_;
    long long cells_ = 0;
    long long text_ = 0;
    bool over_cells_ = false;
    bool over_text_ = false;
};

// A value quoted in a message: its first 64 bytes, "…" after a cut.
std::string shown(std::string_view value);

// Appends to a cell's text up to kMaxCellTextBytes in all, never splitting a UTF-8 sequence.
void append_capped(std::string& to, std::string_view s);
inline std::string capped(std::string_view s) {
    std::string out;
    append_capped(out, s);
    return out;
}

// Shared strings kept end to end: a table of millions of short strings costs four bytes each
// beside its text, where one std::string each would cost 32.
class StringPool {
  public:
    void add(std::string_view s) {
        bytes_.append(s);
        ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    }
    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t from = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(from, ends_[i] - from);
    }

  private:
    std::string bytes_;
    std::vector<std::uint32_t> ends_;  // the pool stays far below 4 GB: strings are capped
};

// A cell the file holds no valid value for: an error cell with no text, which the import shows
// as an empty text, never as a value the sheet does not have.
inline SheetCell invalid_cell() {
    SheetCell c;
    c.type = CellType::Error;
    return c;
}

// Each reader reads sheet `sheet` in the workbook's order, -1 the active one.
// Delimited text; `name` is the file's name, the one sheet's name.
Parsed parse_csv(Bytes bytes, const ReadOptions& options = {}, std::string name = {});
Parsed parse_xls(Bytes bytes, int sheet = -1);                   // an OLE2 compound file
Parsed parse_biff(std::string_view stream, int sheet = -1);      // its workbook stream
Parsed parse_zip(Bytes bytes, SheetKind& kind, int sheet = -1);  // .xlsx or .ods
Parsed parse_html(Bytes bytes, int sheet = -1);
Parsed parse_xml2003(Bytes bytes, int sheet = -1);
// A QElectroTech project: sheets 线端 and 导线, made from its conductors.
Parsed parse_qet(Bytes bytes, int sheet = -1);
// An EPLAN labelling export: one sheet per page.
Parsed parse_eplan(Bytes bytes, int sheet = -1);

// How a text without a byte-order mark reads best: Utf8 or Gbk, judged line by line.
TextEncoding judge_text_encoding(std::string_view s);

// Days between 0001-01-01 (proleptic Gregorian) and the date; its inverse.
long long days_from_civil(long long y, int m, int d);
void civil_from_days(long long days, int& y, int& m, int& d);

// A workbook serial as the workbook shows it: day 1 is 1900-01-01 (with the 1900 system's phantom
// 29 February folded onto the 28th), or 1904-01-02 in the 1904 system. Empty when out of range.
std::optional<SheetDateTime> serial_date(double serial, bool date1904);
// ISO 8601 date, date-time or time of day, rounded to the second; `serial` counts days from
// 1899-12-30 (`null_days` from days_from_civil).
// Empty when the text is no such date, with `impossible` set when it is well formed but names a
// day the calendar lacks (2020-02-31) or one past 9999-12-31.
std::optional<SheetDateTime> iso_date(std::string_view s, long long null_days, double& serial,
                                      bool* impossible = nullptr);

// Date formats by id and by code (text in quotes, escapes, [colours] and [$-locales] do not count).
bool builtin_date_format(int id);
bool date_format_code(std::string_view code);
// A date format whose only date parts are hours, minutes and seconds, whatever literals stand
// between them (hh":"mm":"ss, h:mm AM/PM): its cells show a time of day.
bool time_format_code(std::string_view code);
// The code a built-in id stands for, "builtin:N" where it depends on the locale; empty for General.
std::string builtin_format_code(int id);

// The code and date-ness of number format `id`, from the codes the workbook spells out (.xls
// FORMAT records, .xlsx numFmts) or else the built-in table.
struct NumberFormat {
    std::string code;
    bool is_date = false;
};
NumberFormat number_format(long long id, const std::map<long long, std::string>& codes);

// Number cell with format `code` (empty: General): a Number, or a Date where the code is a date
// format; an error cell for NaN, infinities and dates the workbook cannot show.
SheetCell number_cell(double value, std::string code, bool is_date, bool date1904);

// A number as a workbook's XML writes a value: blanks around it and a leading '+' allowed,
// nothing else after it.
bool parse_double(std::string_view s, double& v);

// UTF-8 text with every malformed sequence as U+FFFD.
std::string valid_utf8(std::string_view s);
bool is_utf8(std::string_view s);

}  // namespace qvprt::files::sheet

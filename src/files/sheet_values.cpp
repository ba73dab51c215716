// Values shared by the spreadsheet readers: dates from serials and ISO texts, number formats.
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "compat/charconv.h"
#include "compat/qt.h"
#include "files/sheet_parts.h"

namespace qvprt::files {

// Picks one of three shapes: a value without a date prints as time only, and its hours may run
// past two digits for a long duration; a date at exactly midnight prints as the date alone, so
// 2000-01-31 00:00:00 gives "2000-01-31"; anything else joins both with a T.
std::string iso_text(const SheetDateTime& d) {
    char buf[64];
    if (!d.has_date) {
        std::snprintf(buf, sizeof buf, "%02lld:%02d:%02d", d.hours, d.minute, d.second);
    } else if (d.hours == 0 && d.minute == 0 && d.second == 0) {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    } else {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02lld:%02d:%02d", d.year, d.month, d.day,
                      d.hours, d.minute, d.second);
    }
    return buf;
}

namespace sheet {

// Leading spaces and plus signs and trailing spaces are dropped before parsing, so " +12.5 " reads
// as 12.5. Success needs the whole remaining text consumed; an empty or all-space string fails
// even though from_chars would not run past it.
bool parse_double(std::string_view s, double& v) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '+')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    const auto [end, ec] = compat::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// A value for a message, cut to its first 64 bytes plus an ellipsis. The cut backs off over UTF-8
// continuation bytes so no character is split, which can leave fewer than 64 bytes before the
// ellipsis.
std::string shown(std::string_view value) {
    std::string out;
    std::size_t n = std::min<std::size_t>(value.size(), 64);
    if (n < value.size()) {
        while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80) {
            --n;
        }
        out.assign(value.substr(0, n));
        out += "…";
        return out;
    }
    return std::string(value);
}

// Appends to a cell's text without letting it pass kMaxCellTextBytes in total; once full, later
// pieces are dropped. With 4090 bytes already held and a 10-byte piece, at most 6 bytes go in,
// fewer if byte 6 falls inside a multibyte character.
void append_capped(std::string& to, std::string_view s) {
    if (to.size() >= kMaxCellTextBytes) {
        return;
    }
    std::size_t n = std::min(s.size(), kMaxCellTextBytes - to.size());
    if (n < s.size()) {
        // Back off to the start of the sequence the cut would split.
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) {
            --n;
        }
    }
    to.append(s.substr(0, n));
}

// An active index outside the names falls back to the first sheet, and a negative request means
// the active one. A request past the last sheet fails with NoSheet, giving the request counted
// from 1 and the count; with no names at all even the default request 0 fails as "1" of "0".
bool choose_sheet(Parsed& p, std::vector<std::string> names, int active, int wanted) {
    const int count = static_cast<int>(names.size());
    p.sheet_names = std::move(names);
    p.active_sheet = active >= 0 && active < count ? active : 0;
    if (wanted < 0) {
        wanted = p.active_sheet;
    }
    if (wanted >= count) {
        p.error = SheetError::NoSheet;
        p.d1 = std::to_string(wanted + 1);
        p.d2 = std::to_string(count);
        return false;
    }
    p.sheet_index = wanted;
    return true;
}

// Adds to the running totals of cells and text bytes. The over flags are sticky: once a limit is
// passed, a later negative delta from a replaced row does not clear them, and ok() stays false.
bool SheetBuilder::count(long long cells, long long text) {
    cells_ += cells;
    text_ += text;
    over_cells_ = over_cells_ || cells_ > kMaxSheetCells;
    over_text_ = over_text_ || text_ > kMaxSheetTextBytes;
    return ok();
}

namespace {

long long text_bytes(const SheetCell& c) {
    return static_cast<long long>(c.text.size() + c.format.size());
}

}  // namespace

// Cells with a negative row or column, or a column past ZZ, are skipped without error. Cells
// filling the gap before the new column count too, so a first cell at column F of an empty row
// adds six cells.
bool SheetBuilder::put(long long row, long long column, SheetCell cell) {
    if (!ok() || row < 0 || column < 0 || column >= kMaxSheetColumns) {
        return ok();
    }
    const bool empty = cell.type == CellType::Empty;
    // Rows past those kept store nothing; only a non-empty cell marks that the sheet has more
    // data.
    if (past_end(row)) {
        sheet_.more_rows = sheet_.more_rows || !empty;
        return true;
    }
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    // An empty cell outside the cells already held would only grow the row with padding, so it is
    // skipped.
    if (empty && (r >= sheet_.rows.size() || c >= sheet_.rows[r].size())) {
        return true;
    }
    if (r >= sheet_.rows.size()) {
        sheet_.rows.resize(r + 1);
    }
    SheetRow& cells = sheet_.rows[r];
    long long grown = 0;
    if (c >= cells.size()) {
        grown = static_cast<long long>(c + 1 - cells.size());
        if (!count(grown, 0)) {
            return false;
        }
        cells.resize(c + 1);
    }
    // Text is counted as a difference, so writing a cell twice does not count the first text
    // again.
    const long long text = text_bytes(cell) - text_bytes(cells[c]);
    cells[c] = std::move(cell);
    return count(0, text);
}

// Stores a whole row at once. Trailing empty cells are trimmed first and a row with nothing left
// is ignored, so it neither grows the sheet nor marks more rows.
bool SheetBuilder::put_row(long long row, const SheetRow& cells) {
    if (!ok() || row < 0) {
        return ok();
    }
    std::size_t n = std::min(cells.size(), static_cast<std::size_t>(kMaxSheetColumns));
    while (n > 0 && cells[n - 1].type == CellType::Empty) {
        --n;
    }
    if (n == 0) {
        return true;
    }
    if (past_end(row)) {
        sheet_.more_rows = true;
        return true;
    }
    long long text = 0;
    for (std::size_t i = 0; i < n; ++i) {
        text += text_bytes(cells[i]);
    }
    const auto r = static_cast<std::size_t>(row);
    if (r < sheet_.rows.size()) {
        // A row given again replaces what it held.
        long long old = 0;
        for (const SheetCell& c : sheet_.rows[r]) {
            old += text_bytes(c);
        }
        // The cell delta can be negative when the new row is shorter than the one it replaces.
        if (!count(static_cast<long long>(n) - static_cast<long long>(sheet_.rows[r].size()),
                   text - old)) {
            return false;
        }
    } else {
        if (!count(static_cast<long long>(n), text)) {
            return false;
        }
        sheet_.rows.resize(r + 1);
    }
    sheet_.rows[r].assign(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
}

// Reports whichever limit stopped the sheet, the cell count first when both were passed.
Parsed SheetBuilder::failure() const {
    if (over_cells_) {
        return too_many("单元格", kMaxSheetCells);
    }
    return failed(SheetError::TooComplex,
                  "单元格中的文字超过" + std::to_string(kMaxSheetTextBytes >> 20) + "MB");
}

// Trailing empty cells and then trailing empty rows are removed, keeping the rule that a row ends
// at its last non-empty cell. The counters reset, but the over flags stay.
Sheet SheetBuilder::take(std::string name) {
    for (SheetRow& r : sheet_.rows) {
        while (!r.empty() && r.back().type == CellType::Empty) {
            r.pop_back();
        }
    }
    while (!sheet_.rows.empty() && sheet_.rows.back().empty()) {
        sheet_.rows.pop_back();
    }
    sheet_.name = std::move(name);
    cells_ = 0;
    text_ = 0;
    return std::move(sheet_);
}

// Howard Hinnant's civil calendar algorithms, shifted so that 0001-01-01 is day 0.
long long days_from_civil(long long y, int m, int d) {
    // Counting starts from March so the leap day falls at the end of the year; January and
    // February belong to the year before. For 0001-01-01 this gives doe 306, which the final shift
    // turns into day 0; 0001-03-01 gives 59.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153LL * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 306;
}

void civil_from_days(long long z, int& y, int& m, int& d) {
    // Inverse of days_from_civil: the 306-day shift moves day 0 back to the March-based epoch
    // before splitting off 400-year eras, years and months.
    z += 306;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

namespace {

// Hours are not wrapped at 24, so a count of seconds past one day stays in the hours of a
// duration.
void set_time(SheetDateTime& t, long long secs) {
    t.hours = secs / 3600;
    t.minute = static_cast<int>(secs / 60 % 60);
    t.second = static_cast<int>(secs % 60);
}

// Excel's last day, 9999-12-31, as a 1900 serial and as a day count.
constexpr double kMaxSerial = 2958466.0;
// Day count of 9999-12-31, so a serial in range can be checked against it after rounding and
// offsets.
const long long kLastDay = days_from_civil(9999, 12, 31);

}  // namespace

// Negative, non-finite and too-large serials have no date. The serial is rounded to whole seconds
// before splitting, so 0.99999999 becomes day 1 at 00:00:00. A serial below one day becomes a time
// of day without date.
std::optional<SheetDateTime> serial_date(double serial, bool date1904) {
    if (!std::isfinite(serial) || serial < 0 || serial >= kMaxSerial) {
        return std::nullopt;
    }
    const long long total = std::llround(serial * 86400.0);
    long long days = total / 86400;
    SheetDateTime t;
    set_time(t, total % 86400);
    if (days == 0) {
        t.has_date = false;
        return t;
    }
    // In the 1900 system, serial 1 becomes 1899-12-30 plus 2 days, 1900-01-01; serial 59 plus 1
    // and serial 60 both give 1900-02-28; serial 61 is 1900-03-01.
    if (date1904) {
        days += days_from_civil(1904, 1, 1);
    } else {
        // The 1900 system counts a 29 February 1900 that never was: serials below it are a day
        // later than a plain count from 1899-12-30, and the phantom day itself shows as the 28th.
        days += days_from_civil(1899, 12, 30) + (days < 60 ? 1 : 0);
    }
    // Rounding to the second, or the 1904 system's offset, may carry a serial past Excel's last
    // day; no year past 9999 is shown.
    if (days > kLastDay) {
        return std::nullopt;
    }
    civil_from_days(days, t.year, t.month, t.day);
    return t;
}

namespace {

// Reads exactly n decimal digits at pos; fails if the text is too short or any of them is not a
// digit.
bool digits(std::string_view s, std::size_t pos, std::size_t n, int& out) {
    if (pos + n > s.size()) {
        return false;
    }
    out = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// "HH:MM:SS[.fff]" at `pos`: seconds of the day, with the fraction.
bool iso_time(std::string_view s, std::size_t pos, double& secs) {
    // HH:MM is required and :SS optional; the fraction takes as many digits as follow. Anything
    // after it is not looked at.
    int h = 0, mi = 0, se = 0;
    if (!digits(s, pos, 2, h) || pos + 2 >= s.size() || s[pos + 2] != ':' ||
        !digits(s, pos + 3, 2, mi)) {
        return false;
    }
    std::size_t p = pos + 5;
    if (p < s.size() && s[p] == ':') {
        if (!digits(s, p + 1, 2, se)) {
            return false;
        }
        p += 3;
    }
    double frac = 0, scale = 0.1;
    if (p < s.size() && s[p] == '.') {
        for (++p; p < s.size() && s[p] >= '0' && s[p] <= '9'; ++p) {
            frac += (s[p] - '0') * scale;
            scale /= 10;
        }
    }
    // A zone suffix (Z, +08:00) is taken as written: workbooks keep local times.
    if (h > 24 || mi > 59 || se > 60) {
        return false;
    }
    secs = h * 3600.0 + mi * 60.0 + se + frac;
    return true;
}

}  // namespace

std::optional<SheetDateTime> iso_date(std::string_view s, long long null_days, double& serial,
                                      bool* impossible) {
    // Callers that do not need to tell an impossible date from bad syntax pass null; the flag then
    // goes to a local.
    bool dummy = false;
    bool& bad = impossible != nullptr ? *impossible : dummy;
    bad = false;
    SheetDateTime t;
    double secs = 0;
    // A colon at the third character means a time without date; 24:00 or a time that rounds to a
    // whole day is refused, since it has no day to move into.
    if (s.size() >= 5 && s[2] == ':') {
        if (!iso_time(s, 0, secs)) {
            return std::nullopt;
        }
        const long long whole = std::llround(secs);
        if (whole >= 86400) {
            return std::nullopt;
        }
        t.has_date = false;
        set_time(t, whole);
        serial = secs / 86400.0;
        return t;
    }
    int y = 0, m = 0, d = 0;
    // Only syntax is checked here: an unreadable date returns nothing with the impossible flag
    // left false.
    if (!digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, m) || s[7] != '-' ||
        !digits(s, 8, 2, d) || m < 1 || m > 12 || d < 1 || d > 31) {
        return std::nullopt;
    }
    // A date may be followed by a time after T or a space; any other character after the date is
    // ignored.
    if (s.size() > 10 && (s[10] == 'T' || s[10] == ' ') && !iso_time(s, 11, secs)) {
        return std::nullopt;
    }
    // A day the month does not have is not moved into the next month, nor is 24:00 of the last
    // day carried into year 10000.
    static constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kMonthDays[m - 1] || (m == 2 && d == 29 && !leap)) {
        bad = true;
        return std::nullopt;
    }
    long long whole = std::llround(secs);
    // A time of 24:00 carries into the next day, so 2000-01-31T24:00 becomes 2000-02-01 00:00:00.
    long long days = days_from_civil(y, m, d) + whole / 86400;
    whole %= 86400;
    if (days > kLastDay) {
        bad = true;
        return std::nullopt;
    }
    civil_from_days(days, t.year, t.month, t.day);
    set_time(t, whole);
    // The serial counts days from the caller's null date, with the time of day as its fraction.
    serial = static_cast<double>(days - null_days) + static_cast<double>(whole) / 86400.0;
    return t;
}

// Built-in number format ids counted as dates or times; an id outside these ranges is not.
bool builtin_date_format(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

namespace {

// A format code without its quoted text, escaped and padding characters and bracketed parts.
std::string format_letters(std::string_view code) {
    // Quoted text is dropped whole, or to the end when unclosed; a backslash, underscore or
    // asterisk is dropped with the character it guards; bracketed parts go too. So hh":"mm gives
    // hhmm and [h]:mm:ss gives :mm:ss.
    std::string s;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const std::size_t end = code.find('"', i + 1);
            i = end == std::string_view::npos ? code.size() : end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (c == '[') {
            const std::size_t end = code.find(']', i + 1);
            i = end == std::string_view::npos ? code.size() : end;
        } else {
            s += c;
        }
    }
    return s;
}

}  // namespace

bool time_format_code(std::string_view code) {
    std::string s = format_letters(code);
    // AM/PM and A/P mark a twelve-hour clock; their letters are no date parts.
    for (const std::string_view marker : {"AM/PM", "am/pm", "A/P", "a/p"}) {
        for (std::size_t at = s.find(marker); at != std::string::npos; at = s.find(marker)) {
            s.erase(at, marker.size());
        }
    }
    // Since m stands for both month and minute, a time needs an h or an s and no y or d; the code
    // must also pass as a date code. mm:ss passes; d-mmm stops at its d.
    bool clock = false;
    for (const char c : s) {
        switch (c) {
            case 'y':
            case 'Y':
            case 'd':
            case 'D':
                return false;
            case 'h':
            case 'H':
            case 's':
            case 'S':
                clock = true;
                break;
            default:
                break;
        }
    }
    return clock && date_format_code(code);
}

bool date_format_code(std::string_view code) {
    const std::string s = format_letters(code);
    // Scientific and text codes are never dates.
    if (s == "0.00E+00" || s == "##0.0E+0" || s == "@") {
        return false;
    }
    // The code counts as a date when its date letters outnumber its digit placeholders: yyyy-mm-dd
    // gives 8 against 0, 0.00 gives 0 against 3, and a tie or an empty code is no date.
    int date_chars = 0, number_chars = 0;
    for (char c : s) {
        switch (c) {
            case 'y':
            case 'm':
            case 'd':
            case 'h':
            case 's':
            case 'Y':
            case 'M':
            case 'D':
            case 'H':
            case 'S':
                ++date_chars;
                break;
            case '0':
            case '#':
            case '?':
                ++number_chars;
                break;
            default:
                break;
        }
    }
    // "General" holds letters of a date code too.
    if (s.find("eneral") != std::string::npos || s.find("ENERAL") != std::string::npos) {
        return false;
    }
    return date_chars > number_chars;
}

// Id 0 is General, shown as an empty code; ids without a code here keep their number as
// "builtin:N".
std::string builtin_format_code(int id) {
    switch (id) {
        case 0:
            return {};
        case 1:
            return "0";
        case 2:
            return "0.00";
        case 3:
            return "#,##0";
        case 4:
            return "#,##0.00";
        case 5:
            return "$#,##0_);($#,##0)";
        case 6:
            return "$#,##0_);[Red]($#,##0)";
        case 7:
            return "$#,##0.00_);($#,##0.00)";
        case 8:
            return "$#,##0.00_);[Red]($#,##0.00)";
        case 9:
            return "0%";
        case 10:
            return "0.00%";
        case 11:
            return "0.00E+00";
        case 12:
            return "# ?/?";
        case 13:
            return "# ?\?/?\?";
        case 14:
            return "m/d/yy";
        case 15:
            return "d-mmm-yy";
        case 16:
            return "d-mmm";
        case 17:
            return "mmm-yy";
        case 18:
            return "h:mm AM/PM";
        case 19:
            return "h:mm:ss AM/PM";
        case 20:
            return "h:mm";
        case 21:
            return "h:mm:ss";
        case 22:
            return "m/d/yy h:mm";
        case 37:
            return "#,##0_);(#,##0)";
        case 38:
            return "#,##0_);[Red](#,##0)";
        case 39:
            return "#,##0.00_);(#,##0.00)";
        case 40:
            return "#,##0.00_);[Red](#,##0.00)";
        case 41:
            return "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)";
        case 42:
            return "_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)";
        case 43:
            return "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"?\?_);_(@_)";
        case 44:
            return "_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"?\?_);_(@_)";
        case 45:
            return "mm:ss";
        case 46:
            return "[h]:mm:ss";
        case 47:
            return "mm:ss.0";
        case 48:
            return "##0.0E+0";
        case 49:
            return "@";
        default:
            return "builtin:" + std::to_string(id);
    }
}

// A code the workbook defines wins, except for id 0, which stays General. Workbook codes are
// judged as dates by their letters, built-in ids by their number. Ids outside 0 to 65535 get an
// empty result.
NumberFormat number_format(long long id, const std::map<long long, std::string>& codes) {
    if (const auto it = codes.find(id); it != codes.end() && id != 0) {
        return {it->second, date_format_code(it->second)};
    }
    if (id < 0 || id > 0xFFFF) {
        return {};
    }
    return {builtin_format_code(static_cast<int>(id)), builtin_date_format(static_cast<int>(id))};
}

SheetCell number_cell(double value, std::string code, bool is_date, bool date1904) {
    SheetCell c;
    c.number = value;
    // General in any of these spellings is stored as the empty code.
    if (code == "General" || code == "GENERAL" || code == "general") {
        code.clear();
    }
    // An infinite or NaN value makes no number cell.
    if (!std::isfinite(value)) {
        return invalid_cell();
    }
    c.format = std::move(code);
    if (is_date) {
        // A serial outside the calendar the workbook can show has no date to print.
        std::optional<SheetDateTime> d = serial_date(value, date1904);
        if (!d) {
            return invalid_cell();
        }
        c.type = CellType::Date;
        c.date = *d;
        return c;
    }
    c.type = CellType::Number;
    return c;
}

// Strict UTF-8: C0, C1 and bytes above F4 never lead, a truncated or broken sequence fails, and
// decoded values below the length's minimum, above 10FFFF or among the surrogates fail. E0 80 80
// decodes to 0, below 0x800, so it is refused.
bool is_utf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2, min = 0x80, cp = b & 0x1Fu;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3, min = 0x800, cp = b & 0x0Fu;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4, min = 0x10000, cp = b & 0x07u;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(len) > n) {
            return false;
        }
        for (int k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += static_cast<std::size_t>(len);
    }
    return true;
}

// Valid text is returned unchanged; otherwise it goes through QString::fromUtf8, which substitutes
// the sequences it cannot decode, so the result is valid UTF-8.
std::string valid_utf8(std::string_view s) {
    if (is_utf8(s)) {
        return std::string(s);
    }
    return QString::fromUtf8(s.data(), static_cast<qt_size>(s.size())).toStdString();
}

}  // namespace sheet

// An XML Spreadsheet 2003 file can name a format instead of spelling it; these three named formats
// count as times besides any code that passes the test.
bool time_format(std::string_view code) {
    // Excel 2003 XML's named time formats, beside the codes.
    return code == "Long Time" || code == "Medium Time" || code == "Short Time" ||
           sheet::time_format_code(code);
}

}  // namespace qvprt::files

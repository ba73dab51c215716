#include "import/import_rows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "model/segment_list.h"
#include "text/gbk.h"

namespace qvprt::importing {

using files::CellType;
using files::SheetCell;

std::string trim_number_text(std::string text) {
    if (text.find('.') == std::string::npos) {
        return text;
    }
    while (text.size() >= 2 && text.back() == '0') {
        text.pop_back();
    }
    while (text.size() >= 2 && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

namespace {

bool only_zeros(std::string_view format) {
    return !format.empty() && format.find_first_not_of('0') == std::string_view::npos;
}

// Whole numbers that "%lld" holds exactly.
constexpr double kLargestWhole = 9007199254740992.0;  // 2^53

// A format that counts elapsed time ("[h]:mm:ss", "[mm]:ss"): hours past 24 and no calendar.
bool elapsed_format(std::string_view format) {
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '"') {
            const std::size_t close = format.find('"', i + 1);
            if (close == std::string_view::npos) {
                return false;
            }
            i = close;
        } else if (c == '\\') {
            ++i;
        } else if (c == '[') {
            const std::size_t close = format.find(']', i + 1);
            if (close == std::string_view::npos) {
                return false;
            }
            const std::string_view inside = format.substr(i + 1, close - i - 1);
            const char first = inside.empty() ? '\0' : static_cast<char>(inside[0] | 0x20);
            if ((first == 'h' || first == 'm' || first == 's') &&
                inside.find_first_not_of(std::string{first, static_cast<char>(first & ~0x20)}) ==
                    std::string_view::npos) {
                return true;
            }
            i = close;
        }
    }
    return false;
}

std::string date_text(const SheetCell& cell) {
    const files::SheetDateTime& d = cell.date;
    char buf[48];
    if (elapsed_format(cell.format)) {
        long long hours = d.hours;
        int minute = d.minute, second = d.second;
        if (!d.duration) {
            // The reader gave the day the serial reaches; the sheet shows the hours it holds.
            const long long total = std::llround(std::fabs(cell.number) * 86400.0);
            hours = total / 3600;
            minute = static_cast<int>(total / 60 % 60);
            second = static_cast<int>(total % 60);
        }
        std::snprintf(buf, sizeof buf, "%02lld:%02d:%02d", hours, minute, second);
    } else if (!files::time_format(cell.format) && (d.has_date || (d.duration && d.hours >= 24))) {
        // A duration of a day or more reaches a date; the reader counts it from the null date.
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    } else {
        std::snprintf(buf, sizeof buf, "%02lld:%02d:%02d", d.hours, d.minute, d.second);
    }
    return buf;
}

CellText encode(std::string_view utf8) {
    text::EncodeResult r = text::utf8_to_gbk(sanitize_cell_text(utf8));
    if (!r.ok) {
        return {{}, true};
    }
    return {std::move(r.bytes), false};
}

}  // namespace

std::string number_text(double value, std::string_view format) {
    if (value == 0) {
        value = 0;  // no "-0" for a negative zero
    }
    char buf[400];
    if (only_zeros(format) && std::isfinite(value) && value == std::floor(value) &&
        std::fabs(value) < kLargestWhole) {
        const long long whole = std::llabs(static_cast<long long>(value));
        std::snprintf(buf, sizeof buf, "%s%0*lld", value < 0 ? "-" : "",
                      static_cast<int>(format.size()), whole);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%0f", value);
    return trim_number_text(buf);
}

namespace {

// The digit a superscript (true) or subscript (false) digit at the start of `s` stands for, and
// its length in bytes; 0 when there is none.
std::size_t script_digit(std::string_view s, char& digit, bool& super) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.size() >= 2 && b(0) == 0xC2 && (b(1) == 0xB2 || b(1) == 0xB3 || b(1) == 0xB9)) {
        digit = b(1) == 0xB9 ? '1' : static_cast<char>('2' + (b(1) - 0xB2));
        super = true;
        return 2;
    }
    if (s.size() >= 3 && b(0) == 0xE2) {
        // U+2070, U+2074..U+2079: ⁰ ⁴..⁹; U+2080..U+2089: ₀..₉.
        if (b(1) == 0x81 && (b(2) == 0xB0 || (b(2) >= 0xB4 && b(2) <= 0xB9))) {
            digit = static_cast<char>('0' + (b(2) - 0xB0));
            super = true;
            return 3;
        }
        if (b(1) == 0x82 && b(2) >= 0x80 && b(2) <= 0x89) {
            digit = static_cast<char>('0' + (b(2) - 0x80));
            super = false;
            return 3;
        }
    }
    return 0;
}

}  // namespace

std::string sanitize_cell_text(std::string_view utf8) {
    // The marks as Unicode shows them: AA F2 and AA F3 in the user-defined area.
    static constexpr std::string_view kSuperMark = "\xEE\x81\x91";  // U+E051
    static constexpr std::string_view kSubMark = "\xEE\x81\x92";    // U+E052
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        char digit = 0;
        bool super = false;
        if (const std::size_t n = script_digit(utf8.substr(i), digit, super); n > 0) {
            out += super ? kSuperMark : kSubMark;
            out += digit;
            i += n - 1;
            continue;
        }
        // A no-break space (&nbsp; in a web page's cells) shows as a space and has no GBK code.
        if (c == '\xC2' && i + 1 < utf8.size() && utf8[i + 1] == '\xA0') {
            out += ' ';
            ++i;
            continue;
        }
        if (c == '\r') {
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') {
                ++i;
            }
            out += ' ';
        } else if (c == '\n' || c == '\t') {
            out += ' ';
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            out += c;
        }
    }
    return out;
}

CellText cell_text(const SheetCell& cell) {
    switch (cell.type) {
        case CellType::String:
            return encode(cell.text);
        case CellType::Number:
            return {number_text(cell.number, cell.format), false};
        case CellType::Date:
            return {date_text(cell), false};
        case CellType::Empty:
        case CellType::Bool:
        case CellType::Error:
            break;
    }
    return {};
}

ImportRepeat read_import_repeat(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    text = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return {model::kMinRepeat, RepeatRead::Invalid};
    }
    const std::size_t digits = text.find_first_not_of('0');
    if (negative || digits == std::string_view::npos) {
        return {model::kMinRepeat, RepeatRead::Invalid};  // zero or below
    }
    // More than three digits after the leading zeros are past 100, however many.
    if (text.size() - digits > 3) {
        return {model::kMaxRepeat, RepeatRead::Capped};
    }
    int v = 0;
    for (const char c : text.substr(digits)) {
        v = v * 10 + (c - '0');
    }
    return v > model::kMaxRepeat ? ImportRepeat{model::kMaxRepeat, RepeatRead::Capped}
                                 : ImportRepeat{v, RepeatRead::Ok};
}

bool fits_one_record(std::string_view line1, std::string_view line2) {
    return model::fit_text(model::joined_length(line1, line2)).fits();
}

namespace {

// Rows of a fixed width take what fits; growing rows grow.
template <typename Row>
void put_cell(Row& row, std::size_t i, SheetCell&& cell) {
    if constexpr (requires(Row & r) { r.resize(std::size_t{}); }) {
        if (row.size() <= i) {
            row.resize(i + 1);
        }
    } else if (i >= row.size()) {
        return;
    }
    row[i] = std::move(cell);
}

}  // namespace

void set_cell(files::SheetRow& row, int column, files::SheetCell cell) {
    if (column >= 0) {
        put_cell(row, static_cast<std::size_t>(column), std::move(cell));
    }
}

namespace {

bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

std::vector<files::SheetRow> parse_clipboard_rows(std::string_view s) {
    std::vector<files::SheetRow> rows;
    files::SheetRow row;
    int column = 0;
    std::string field;
    bool any = false;  // the record has begun
    auto end_field = [&] {
        if (column < kPasteColumns && !field.empty()) {
            SheetCell cell;
            cell.type = CellType::String;
            cell.text = field;
            set_cell(row, column, std::move(cell));
        }
        field.clear();
        ++column;
    };
    auto end_record = [&] {
        end_field();
        // Every record has the three cells, empty ones too.
        set_cell(row, kPasteColumns - 1, files::cell_at(row, kPasteColumns - 1));
        rows.push_back(row);
        row = files::SheetRow{};
        column = 0;
        any = false;
    };
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"' && field.empty()) {
            // A quoted field runs to the quote that is not doubled; what follows it up to the
            // next tab or line end is kept as it stands.
            any = true;
            ++i;
            while (i < s.size()) {
                if (s[i] == '"') {
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += s[i++];
            }
            continue;
        }
        if (c == '\t') {
            any = true;
            end_field();
            ++i;
            continue;
        }
        if (is_line_end(c)) {
            i += (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
            end_record();
            continue;
        }
        any = true;
        field += c;
        ++i;
    }
    if (any || !field.empty()) {
        end_record();
    }
    return rows;
}

namespace {

// The text without one line end at its end.
std::string_view without_final_line_end(std::string_view s) {
    if (s.ends_with("\r\n")) {
        s.remove_suffix(2);
    } else if (!s.empty() && is_line_end(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace

bool is_cell_range(std::string_view utf8) {
    const std::string_view s = without_final_line_end(utf8);
    return s.find_first_of("\t\r\n") != std::string_view::npos;
}

std::string single_value(std::string_view utf8) {
    return std::string(without_final_line_end(utf8));
}

}  // namespace qvprt::importing

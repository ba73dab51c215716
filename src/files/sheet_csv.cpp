// Delimited text as Excel, WPS, LibreOffice, ECAD programs and web systems save it: fields split
// at commas, semicolons or tabs, quoted fields holding delimiters, doubled quotes and line breaks;
// UTF-8, GBK or (with its byte-order mark) UTF-16. Every record is a row, an empty one too, so
// that row numbers are the record numbers a spreadsheet program shows.
//
// Without a byte-order mark the encoding is judged line by line. A line that is valid UTF-8 and
// valid GBK at once (short GBK texts often are) goes to the reading in which its characters are
// the more likely in a Chinese wire list; the file is read in the encoding most lines take, and a
// line that takes the other one keeps only its ASCII: its other bytes become U+FFFD, which the
// import reports as characters that cannot be printed instead of taking mojibake.
#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>
#include <vector>

#include "files/sheet_parts.h"
#include "text/gbk.h"

namespace qvprt::files::sheet {
namespace {

enum class Encoding { Utf8, Gbk };

constexpr std::size_t kJudgedBytes = 64 << 10;
constexpr long long kCountedLines = 100'000;
// The judge reads no further than this: a sample of that size has long made up its mind, and a
// 60 MB file of hanzi lines would otherwise be judged line by line before its first row is read.
constexpr std::size_t kJudgedSampleBytes = 4 << 20;
const std::string kAsciiBytes = [] {
    std::string all;
    for (int c = 1; c < 0x80; ++c) {
        all += static_cast<char>(c);
    }
    return all;
}();

bool is_gbk(std::string_view s) {
    return text::decode_gbk(s).ok;
}

// Likelihood points of a character: 2 for the 3755 common hanzi (GB2312 level 1), Chinese and
// full-width punctuation, the signs wire lists use (° ± µ × ² ³ Ω) and characters past U+FFFF
// (four-byte sequences, which GBK text next to never forms); 1 for the other hanzi and other
// three-byte characters; 0 for the two-byte rest (Greek and Cyrillic letters, accented Latin),
// which is what GBK text read as UTF-8 mostly turns into.
int utf8_points(char32_t c) {
    if (c >= 0x10000) {
        return 2;
    }
    switch (c) {
        case 0xB0:
        case 0xB1:
        case 0xB2:
        case 0xB3:
        case 0xB5:
        case 0xD7:
        case 0x3A9:
        case 0x3BC:
        case 0x2103:
            return 2;
        default:
            break;
    }
    if ((c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF) ||
        (c >= 0x2010 && c <= 0x2026)) {
        return 2;
    }
    if (c >= 0x4E00 && c <= 0x9FFF) {
        const text::EncodeResult g = text::encode_gbk(std::u16string(1, static_cast<char16_t>(c)));
        const auto lead = g.ok && g.bytes.size() == 2 ? static_cast<unsigned char>(g.bytes[0]) : 0;
        return lead >= 0xB0 && lead <= 0xD7 ? 2 : 1;
    }
    return c >= 0x800 ? 1 : 0;
}

// The same points for a GBK code by its lead byte: level-1 hanzi B0-D7, punctuation A1-A3,
// level-2 hanzi D8-F7.
int gbk_points(unsigned char lead) {
    if ((lead >= 0xB0 && lead <= 0xD7) || (lead >= 0xA1 && lead <= 0xA3)) {
        return 2;
    }
    return lead >= 0xD8 && lead <= 0xF7 ? 1 : 0;
}

bool ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether a line valid in both encodings reads more likely as UTF-8: average points per
// character, a tie going to UTF-8. An accented Latin letter next to an ASCII letter ("Débit",
// "Empfänger") is a word of a Western list and counts as much as a common hanzi; standing among
// digits and signs it is what GBK read as UTF-8 turns into, and counts nothing.
bool likelier_utf8(std::string_view line) {
    long long u_points = 0, u_chars = 0;
    for (std::size_t i = 0; i < line.size();) {
        // The line is valid UTF-8: the lead byte gives the length.
        const auto b = static_cast<unsigned char>(line[i]);
        const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
        for (int k = 1; k < len; ++k) {
            c = (c << 6) |
                (static_cast<unsigned char>(line[i + static_cast<std::size_t>(k)]) & 0x3Fu);
        }
        if (c >= 0x80) {
            const std::size_t after = i + static_cast<std::size_t>(len);
            const bool in_word = c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7 &&
                                 ((i > 0 && ascii_letter(line[i - 1])) ||
                                  (after < line.size() && ascii_letter(line[after])));
            u_points += in_word ? 2 : utf8_points(c);
            ++u_chars;
        }
        i += static_cast<std::size_t>(len);
    }
    long long g_points = 0, g_chars = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto b = static_cast<unsigned char>(line[i]);
        if (b >= 0x80) {
            g_points += gbk_points(b);
            ++g_chars;
            ++i;
        }
    }
    return u_points * g_chars >= g_points * u_chars;
}

// The encoding a line fits; empty for ASCII, which reads the same in both.
std::optional<Encoding> judge_line(std::string_view line) {
    // A line far longer than any record of a wire list is judged by its first 64 KB, up to its
    // last ASCII byte there, so that no character is cut.
    if (line.size() > kJudgedBytes) {
        line = line.substr(0, kJudgedBytes);
        const std::size_t ascii = line.find_last_of(kAsciiBytes);
        if (ascii != std::string_view::npos) {
            line = line.substr(0, ascii + 1);
        }
    }
    if (std::none_of(line.begin(), line.end(), [](char c) { return (c & 0x80) != 0; })) {
        return std::nullopt;
    }
    // A line valid in neither reads as GBK with stray bytes, which U+FFFD then shows.
    const bool utf8 = is_utf8(line) && (!is_gbk(line) || likelier_utf8(line));
    return utf8 ? Encoding::Utf8 : Encoding::Gbk;
}

std::string_view line_at(std::string_view s, std::size_t from) {
    const std::size_t end = s.find_first_of("\r\n", from);
    return s.substr(from, end == std::string_view::npos ? std::string_view::npos : end + 1 - from);
}

// The encoding most lines fit, UTF-8 on a tie. Only lines with a byte past ASCII count, so the
// search goes from one such byte to the next; a hundred times a wire list's thousand rows decide,
// in the first 4 MB.
Encoding file_encoding(std::string_view s) {
    long long utf8_lines = 0, gbk_lines = 0;
    for (std::size_t from = 0;
         from < s.size() && from < kJudgedSampleBytes && utf8_lines + gbk_lines < kCountedLines;) {
        const auto high = std::find_if(s.begin() + static_cast<std::ptrdiff_t>(from), s.end(),
                                       [](char c) { return (c & 0x80) != 0; });
        if (high == s.end()) {
            break;
        }
        // CR alone ends a line too (old Mac lists); a line judged on its ASCII alone votes for
        // neither encoding.
        const std::size_t at = static_cast<std::size_t>(high - s.begin());
        const std::size_t nl = s.find_last_of("\r\n", at);
        const std::size_t start = nl == std::string_view::npos || nl < from ? from : nl + 1;
        const std::string_view line = line_at(s, start);
        if (const std::optional<Encoding> e = judge_line(line)) {
            ++(*e == Encoding::Utf8 ? utf8_lines : gbk_lines);
        }
        from = start + std::max<std::size_t>(line.size(), 1);
    }
    return gbk_lines > utf8_lines ? Encoding::Gbk : Encoding::Utf8;
}

// A field of a line that took the other encoding: its ASCII, and U+FFFD for every other byte.
std::string foreign_field(std::string_view field) {
    std::string out;
    for (char c : field) {
        if ((c & 0x80) == 0) {
            out += c;
        } else {
            out += "\xEF\xBF\xBD";
        }
    }
    return out;
}

// The text as a sequence of units: its bytes, or its UTF-16 code units in either byte order. The
// structure of a record (quotes, delimiters, line ends) is ASCII in every encoding.
struct Bytes8 {
    using String = std::string;
    std::string_view s;
    std::size_t size() const { return s.size(); }
    char16_t operator[](std::size_t i) const { return static_cast<unsigned char>(s[i]); }
};

struct Units16 {
    using String = std::u16string;
    const std::uint8_t* p = nullptr;
    std::size_t n = 0;
    bool big_endian = false;
    std::size_t size() const { return n; }
    char16_t operator[](std::size_t i) const {
        const unsigned a = p[2 * i], b = p[2 * i + 1];
        return static_cast<char16_t>(big_endian ? (a << 8) | b : a | (b << 8));
    }
};

template <class Text>
struct Field {
    typename Text::String text;  // quotes removed, at most kMaxCellTextBytes units
    std::size_t start = 0;       // where the field begins in the text
};

constexpr int kNoDelimiter = -1;
constexpr int kDetectedLines = 100;

bool line_end(char16_t c) {
    return c == '\r' || c == '\n';
}

// Reads the record at `pos` and moves `pos` past its line end. `count` is its number of fields;
// the first kMaxSheetColumns of them go into `fields` when given, the others are passed over.
// Returns the length of the record without its line end. A quote opens a quoted field only at
// the field's start, and an unclosed one runs to the end of the text; what stands between a
// closing quote and the next delimiter is kept as it stands.
template <class Text>
std::size_t read_record(const Text& s, std::size_t& pos, int delim,
                        std::vector<Field<Text>>* fields, std::size_t& count) {
    const std::size_t n = s.size();
    const std::size_t begin = pos;
    std::size_t end = n;
    count = 0;
    for (;;) {
        Field<Text>* f = nullptr;
        if (fields != nullptr && count < static_cast<std::size_t>(kMaxSheetColumns)) {
            if (fields->size() <= count) {
                fields->emplace_back();
            }
            f = &(*fields)[count];
            f->text.clear();
            f->start = pos;
        }
        ++count;
        if (pos < n && s[pos] == '"') {
            for (++pos; pos < n; ++pos) {
                if (s[pos] == '"') {
                    if (pos + 1 < n && s[pos + 1] == '"') {
                        ++pos;
                    } else {
                        ++pos;
                        break;
                    }
                }
                // A cell keeps no more than the cap; the rest of the field is passed over.
                if (f != nullptr && f->text.size() < kMaxCellTextBytes) {
                    f->text += static_cast<typename Text::String::value_type>(s[pos]);
                }
            }
        }
        const std::size_t from = pos;
        while (pos < n && s[pos] != delim && !line_end(s[pos])) {
            ++pos;
        }
        if (f != nullptr && f->text.size() < kMaxCellTextBytes) {
            const std::size_t kept = std::min(pos - from, kMaxCellTextBytes - f->text.size());
            if constexpr (std::is_same_v<Text, Bytes8>) {
                f->text.append(s.s.substr(from, kept));
            } else {
                for (std::size_t i = from; i < from + kept; ++i) {
                    f->text += s[i];
                }
            }
        }
        if (pos < n && s[pos] == delim) {
            ++pos;
            continue;
        }
        end = pos;
        if (pos < n && s[pos] == '\r') {
            pos += (pos + 1 < n && s[pos + 1] == '\n') ? 2 : 1;
        } else if (pos < n) {
            ++pos;
        }
        break;
    }
    return end - begin;
}

// A number written with a decimal comma, as a ';' list from a European spreadsheet holds them
// ("1,5", "-0,75").
template <class String>
bool decimal_comma_number(const String& f) {
    std::size_t i = 0;
    if (i < f.size() && (f[i] == '-' || f[i] == '+')) {
        ++i;
    }
    std::size_t before = 0, after = 0;
    for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i) {
        ++before;
    }
    if (i >= f.size() || f[i] != ',') {
        return false;
    }
    for (++i; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i) {
        ++after;
    }
    return before > 0 && after > 0 && i == f.size();
}

// Of ',', tab and ';', the one that stands outside quotes in the most of the first 100 non-empty
// lines (records, as read with that delimiter); a tie goes to the earlier one, except that ';'
// wins a tie with ',' when its fields hold numbers with a decimal comma ("W1;1,5;X1:1").
// kNoDelimiter when none does.
template <class Text>
int find_delimiter(const Text& s, std::size_t pos) {
    int best = kNoDelimiter;
    int best_lines = 0;
    std::vector<Field<Text>> fields;
    for (const char16_t d : {u',', u'\t', u';'}) {
        std::size_t at = pos;
        int lines = 0;
        bool decimal_commas = false;
        for (int seen = 0; seen < kDetectedLines;) {
            // Runs of empty lines cost one pass, however many there are.
            while (at < s.size() && line_end(s[at])) {
                ++at;
            }
            if (at >= s.size()) {
                break;
            }
            std::size_t count = 0;
            const bool look = d == u';' && !decimal_commas;
            read_record(s, at, d, look ? &fields : nullptr, count);
            ++seen;
            lines += count > 1 ? 1 : 0;
            if (look && count > 1) {
                const std::size_t kept = std::min(count, fields.size());
                for (std::size_t k = 0; k < kept && !decimal_commas; ++k) {
                    decimal_commas = decimal_comma_number(fields[k].text);
                }
            }
        }
        if (lines > best_lines ||
            (lines == best_lines && lines > 0 && d == u';' && best == ',' && decimal_commas)) {
            best = d;
            best_lines = lines;
        }
    }
    return best;
}

// Excel's directive "sep=;" (or any one character after "sep=", a tab included) alone on the first
// line: the delimiter, with `pos` moved past the line; kNoDelimiter when the first line is none
// such. A quote cannot separate fields, and a multi-byte character is no one character here.
template <class Text>
int sep_line(const Text& s, std::size_t& pos) {
    const std::size_t n = s.size();
    if (pos + 5 > n) {
        return kNoDelimiter;
    }
    auto lower = [&](std::size_t i) {
        const char16_t c = s[i];
        return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c - 'A' + 'a') : c;
    };
    const char16_t d = s[pos + 4];
    if (lower(pos) != 's' || lower(pos + 1) != 'e' || lower(pos + 2) != 'p' || s[pos + 3] != '=' ||
        d == '"' || (d < 0x20 && d != '\t') || d >= 0x80 ||
        (pos + 5 < n && !line_end(s[pos + 5]))) {
        return kNoDelimiter;
    }
    pos += 5;
    if (pos < n && s[pos] == '\r') {
        ++pos;
    }
    if (pos < n && s[pos] == '\n') {
        ++pos;
    }
    return d;
}

// Windows-1252: Latin-1 but for 0x80-0x9F, where it has the euro sign, quotes and a few letters.
std::string windows1252_to_utf8(std::string_view s) {
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    for (const char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        const char16_t c = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : static_cast<char16_t>(b);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string utf8_of(const std::u16string& u) {
    std::string out;
    for (std::size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 &&
            u[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate: no character stands there
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// ="007": the formula web exports write so that Excel keeps leading zeros shows the text in its
// quotes (a doubled quote there stands for one). Anything else is kept as written.
std::string excel_text(std::string s) {
    if (s.size() < 3 || !s.starts_with("=\"") || s.back() != '"') {
        return s;
    }
    std::string inner;
    for (std::size_t i = 2; i + 1 < s.size(); ++i) {
        if (s[i] == '"') {
            if (i + 2 < s.size() && s[i + 1] == '"') {
                ++i;
            } else {
                return s;  // a quote that ends the string early: a longer formula
            }
        }
        inner += s[i];
    }
    return inner;
}

// The records of the text as rows, each field decoded by `decode(field)`.
template <class Text, class Decode>
Parsed read_rows(const Text& s, std::size_t pos, int delim, Decode decode) {
    SheetBuilder sheet;
    std::vector<Field<Text>> fields;
    SheetRow row;
    for (long long r = 0; pos < s.size(); ++r) {
        if (SheetBuilder::past_end(r)) {
            // Only whether a value follows counts now; runs of empty records cost one pass.
            while (pos < s.size() && line_end(s[pos])) {
                ++pos;
            }
            if (pos >= s.size()) {
                break;
            }
        }
        std::size_t count = 0;
        read_record(s, pos, delim, &fields, count);
        count = std::min(count, fields.size());
        row.clear();
        for (std::size_t i = 0; i < count; ++i) {
            if (fields[i].text.empty()) {
                continue;
            }
            row.resize(i + 1);
            row[i].type = CellType::String;
            row[i].text = capped(excel_text(decode(fields[i])));
        }
        if (!sheet.put_row(r, row)) {
            return sheet.failure();
        }
        if (sheet.more_rows()) {
            break;
        }
    }
    Parsed p;
    p.sheet = sheet.take({});
    return p;
}

Delimiter delimiter_of(int d) {
    switch (d) {
        case ',':
            return Delimiter::Comma;
        case ';':
            return Delimiter::Semicolon;
        case '\t':
            return Delimiter::Tab;
        default:
            return Delimiter::Auto;
    }
}

int delimiter_char(Delimiter d) {
    switch (d) {
        case Delimiter::Comma:
            return ',';
        case Delimiter::Semicolon:
            return ';';
        case Delimiter::Tab:
            return '\t';
        case Delimiter::Auto:
            break;
    }
    return kNoDelimiter;
}

template <class Text, class Decode>
Parsed read_text(const Text& s, const ReadOptions& options, Decode decode) {
    std::size_t pos = 0;
    int delim = sep_line(s, pos);
    if (options.delimiter != Delimiter::Auto) {
        delim = delimiter_char(options.delimiter);
    } else if (delim == kNoDelimiter) {
        delim = find_delimiter(s, pos);
    }
    Parsed p = read_rows(s, pos, delim, decode);
    p.delimiter = delimiter_of(delim);
    return p;
}

// Label exports (EPLAN's text form) pad every field with spaces to a fixed width. A text is taken
// for one when, in its first records, every field of a column has one width (in characters),
// except a line's last field, which an editor may have stripped of its padding, and some field
// carries padding: its fields are then read without it. A list whose fields merely begin or end
// with a space differs in width from line to line, and keeps its spaces.
std::size_t chars_of(const std::string& utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

bool padded_fixed_width(const Sheet& sheet) {
    const auto first_lines = [&](auto&& visit) {
        int lines = 0;
        for (const SheetRow& row : sheet.rows) {
            if (row.empty()) {
                continue;
            }
            if (++lines > kDetectedLines) {
                break;
            }
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (!row[c].text.empty()) {
                    visit(row[c].text, c, c + 1 == row.size());
                }
            }
        }
        return lines;
    };
    std::vector<std::size_t> width;
    bool padded = false;
    const int lines = first_lines([&](const std::string& t, std::size_t c, bool) {
        width.resize(std::max(width.size(), c + 1), 0);
        width[c] = std::max(width[c], chars_of(t));
        padded = padded || t.front() == ' ' || t.back() == ' ';
    });
    if (!padded || lines < 2) {
        return false;
    }
    bool fixed = true;
    first_lines([&](const std::string& t, std::size_t c, bool last) {
        const bool stripped = last && t.back() != ' ' && chars_of(t) < width[c];
        fixed = fixed && (stripped || chars_of(t) == width[c]);
    });
    return fixed;
}

// Drops the padding of every field; a field of spaces alone is then empty.
void trim_padding(Sheet& sheet) {
    for (SheetRow& row : sheet.rows) {
        for (SheetCell& cell : row) {
            const std::size_t from = cell.text.find_first_not_of(' ');
            if (from == std::string::npos) {
                cell = SheetCell{};
                continue;
            }
            cell.text = cell.text.substr(from, cell.text.find_last_not_of(' ') + 1 - from);
        }
        while (!row.empty() && row.back().type == CellType::Empty) {
            row.pop_back();
        }
    }
    while (!sheet.rows.empty() && sheet.rows.back().empty()) {
        sheet.rows.pop_back();
    }
}

}  // namespace

TextEncoding judge_text_encoding(std::string_view s) {
    return file_encoding(s) == Encoding::Gbk ? TextEncoding::Gbk : TextEncoding::Utf8;
}

Parsed parse_csv(Bytes bytes, const ReadOptions& options, std::string name) {
    Parsed one;
    if (!choose_sheet(one, {name}, 0, options.sheet)) {
        return one;
    }
    std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    TextEncoding bom = TextEncoding::Auto;
    std::size_t bom_size = 0;
    if (s.starts_with("\xEF\xBB\xBF")) {
        bom = TextEncoding::Utf8;
        bom_size = 3;
    } else if (s.starts_with("\xFF\xFE")) {
        bom = TextEncoding::Utf16Le;
        bom_size = 2;
    } else if (s.starts_with("\xFE\xFF")) {
        bom = TextEncoding::Utf16Be;
        bom_size = 2;
    }
    TextEncoding enc = options.encoding != TextEncoding::Auto ? options.encoding : bom;
    // "UTF-16" asked for a file whose mark says big-endian: the mark knows.
    if (enc == TextEncoding::Utf16Le && bom == TextEncoding::Utf16Be) {
        enc = bom;
    }
    // A mark is passed over only when it is the mark of the encoding read.
    if (enc == bom) {
        s.remove_prefix(bom_size);
    }
    const bool judged = enc == TextEncoding::Auto;
    Encoding file = Encoding::Utf8;
    if (judged) {
        file = file_encoding(s);
        enc = file == Encoding::Gbk ? TextEncoding::Gbk : TextEncoding::Utf8;
    }
    Parsed p;
    if (enc == TextEncoding::Utf16Le || enc == TextEncoding::Utf16Be) {
        const Units16 text{reinterpret_cast<const std::uint8_t*>(s.data()), s.size() / 2,
                           enc == TextEncoding::Utf16Be};
        p = read_text(text, options, [](const Field<Units16>& f) { return utf8_of(f.text); });
    } else if (!judged) {
        p = read_text(Bytes8{s}, options, [enc](const Field<Bytes8>& f) {
            return enc == TextEncoding::Gbk           ? text::gbk_to_utf8(f.text)
                   : enc == TextEncoding::Windows1252 ? windows1252_to_utf8(f.text)
                                                      : valid_utf8(f.text);
        });
    } else {
        // The line the last field began in, found again only when a field begins past it.
        std::size_t line_from = 0;
        std::string_view line = line_at(s, 0);
        std::optional<Encoding> line_fits = judge_line(line);
        p = read_text(Bytes8{s}, options, [&](const Field<Bytes8>& f) {
            if (f.start >= line_from + line.size()) {
                // The line before ended in a line end at or after its end, before the field.
                const std::size_t end = s.find_last_of("\r\n", f.start - 1);
                line_from = end == std::string_view::npos ? 0 : end + 1;
                line = line_at(s, line_from);
                line_fits = judge_line(line);
            }
            if (line_fits && *line_fits != file) {
                return foreign_field(f.text);
            }
            return file == Encoding::Utf8 ? valid_utf8(f.text) : text::gbk_to_utf8(f.text);
        });
    }
    if (p.error != SheetError::None) {
        return p;
    }
    p.encoding = enc;
    if (padded_fixed_width(p.sheet)) {
        trim_padding(p.sheet);
        p.notes.push_back("各字段等宽、以空格补齐（标签导出），已去掉字段两端的空格。");
    }
    p.sheet.name = std::move(name);
    p.sheet_names = std::move(one.sheet_names);
    return p;
}

}  // namespace qvprt::files::sheet

// Comma-separated text as Excel, WPS and LibreOffice save it: quoted fields may hold commas,
// doubled quotes and line breaks. Only columns A to C are decoded, so whatever the other columns
// hold costs nothing.
//
// Without a byte-order mark the encoding is judged line by line. A line that is valid UTF-8 and
// valid GBK at once (short GBK texts often are) goes to the reading in which its characters are
// the more likely in a Chinese wire list; the file is read in the encoding most lines take, and a
// line that takes the other one keeps only its ASCII: its other bytes become U+FFFD, which the
// import reports as characters that cannot be printed instead of taking mojibake.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "files/sheet_parts.h"
#include "text/gbk.h"

namespace qvprt::files::sheet {
namespace {

enum class Encoding { Utf8, Gbk };

constexpr std::size_t kJudgedBytes = 64 << 10;
constexpr long long kCountedLines = 100'000;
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

// Whether a line valid in both encodings reads more likely as UTF-8: average points per
// character, a tie going to UTF-8.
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
            u_points += utf8_points(c);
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
    const std::size_t end = s.find('\n', from);
    return s.substr(from, end == std::string_view::npos ? std::string_view::npos : end + 1 - from);
}

// The encoding most lines fit, UTF-8 on a tie. Only lines with a byte past ASCII count, so the
// search goes from one such byte to the next; a hundred times a wire list's thousand rows decide.
Encoding file_encoding(std::string_view s) {
    long long utf8_lines = 0, gbk_lines = 0;
    for (std::size_t from = 0; from < s.size() && utf8_lines + gbk_lines < kCountedLines;) {
        const auto high = std::find_if(s.begin() + static_cast<std::ptrdiff_t>(from), s.end(),
                                       [](char c) { return (c & 0x80) != 0; });
        if (high == s.end()) {
            break;
        }
        const std::size_t at = static_cast<std::size_t>(high - s.begin());
        const std::size_t nl = s.rfind('\n', at);
        const std::size_t start = nl == std::string_view::npos || nl < from ? from : nl + 1;
        const std::string_view line = line_at(s, start);
        ++(judge_line(line) == Encoding::Utf8 ? utf8_lines : gbk_lines);
        from = start + line.size();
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

}  // namespace

Parsed parse_csv(Bytes bytes) {
    std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Encoding file = Encoding::Utf8;
    bool judged = false;
    if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF") {
        s.remove_prefix(3);
    } else {
        file = file_encoding(s);
        judged = true;
    }
    // The line the last field began in, found again only when a field begins past it.
    std::size_t line_from = 0;
    std::string_view line = judged ? line_at(s, 0) : std::string_view();
    std::optional<Encoding> line_fits = judged ? judge_line(line) : std::nullopt;
    auto decode = [&](std::size_t start, const std::string& field) {
        if (judged && start >= line_from + line.size()) {
            // The line before ended in a line feed at or after its end, before `start`.
            line_from = s.rfind('\n', start - 1) + 1;
            line = line_at(s, line_from);
            line_fits = judge_line(line);
        }
        if (line_fits && *line_fits != file) {
            return capped(foreign_field(field));
        }
        return capped(file == Encoding::Utf8 ? valid_utf8(field) : text::gbk_to_utf8(field));
    };
    Parsed p;
    std::size_t pos = 0;
    const std::size_t n = s.size();
    // Columns A to C of the record as they stand in the file, decoded only for a record that is
    // kept: a file of millions of skipped lines costs no more than its bytes.
    std::array<std::string, kSheetColumns> raw;
    std::array<std::size_t, kSheetColumns> starts{};
    int kept = 0;
    while (pos < n && kept < kSheetRows) {
        for (std::string& f : raw) {
            f.clear();
        }
        for (std::size_t col = 0;; ++col) {
            const bool keep = col < kSheetColumns;
            std::string* field = keep ? &raw[col] : nullptr;
            if (keep) {
                starts[col] = pos;
            }
            if (s[pos] == '"') {
                // A quote opens a quoted field only at its start; an unclosed one runs to the end.
                for (++pos; pos < n; ++pos) {
                    if (s[pos] == '"') {
                        if (pos + 1 < n && s[pos + 1] == '"') {
                            ++pos;
                        } else {
                            ++pos;
                            break;
                        }
                    }
                    // A cell keeps no more than the cap; the rest of the field is skipped.
                    if (keep && field->size() < kMaxCellTextBytes) {
                        *field += s[pos];
                    }
                }
            }
            // Unquoted text, or what stands between a closing quote and the next comma.
            const std::size_t from = pos;
            while (pos < n && s[pos] != ',' && s[pos] != '\r' && s[pos] != '\n') {
                ++pos;
            }
            if (keep) {
                field->append(s.substr(from, std::min(pos - from, kMaxCellTextBytes)));
            }
            if (pos < n && s[pos] == ',') {
                ++pos;
                if (pos < n) {
                    continue;
                }
            } else if (pos < n && s[pos] == '\r') {
                pos += (pos + 1 < n && s[pos + 1] == '\n') ? 2 : 1;
            } else if (pos < n) {
                ++pos;
            }
            break;
        }
        // A record without text in A and B is skipped by the import: it is not kept.
        if (raw[0].empty() && raw[1].empty()) {
            continue;
        }
        SheetRow& row = p.sheet.rows.emplace_back();
        for (std::size_t col = 0; col < kSheetColumns; ++col) {
            if (!raw[col].empty()) {
                row[col].type = CellType::String;
                row[col].text = decode(starts[col], raw[col]);
            }
        }
        ++kept;
    }
    return p;
}

}  // namespace qvprt::files::sheet

/*
 * Converts between GBK bytes, UTF-16 and UTF-8, and finds and replaces text within GBK bytes. A
 * two-byte code is decoded by arithmetic in the user-defined area, then by the kPinned table, and
 * only otherwise by iconv's GB18030 converter; encoding checks in the same order and refuses any
 * character that would not come back as a plain two-byte code. decode_gbk stops at the first bad
 * offset, while gbk_to_utf16 substitutes U+FFFD and goes on. encode_gbk stops at the first refused
 * character, and gbk() retries with that character replaced by '?'. The UTF-8 conversions are done
 * by hand, without iconv.
 */
#include "text/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace qvprt::text {
namespace {

// Bytes below 0x80 stand alone as ASCII; 0x80 and 0xFF begin no code.
bool is_lead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
// GB 18030 second bytes 0x30..0x39 start a four-byte code; GBK trail bytes exclude them.
bool is_trail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
}

// The user-defined area that holds the printer's marks and symbols: AA A1 .. AF FE, 94 codes a
// lead byte, in order from U+E000. Kept out of any library's hands.
constexpr unsigned char kUserFirstLead = 0xAA;
constexpr unsigned char kUserLastLead = 0xAF;
bool is_user_area(unsigned char lead, unsigned char trail) {
    return lead >= kUserFirstLead && lead <= kUserLastLead && trail >= 0xA1 && trail <= 0xFE;
}
char16_t user_area_char(unsigned char lead, unsigned char trail) {
    // For example, AB A3 gives 0xE000 + 94 + 2 = U+E060; the whole area runs from U+E000 to
    // U+E233.
    return static_cast<char16_t>(0xE000 + (lead - kUserFirstLead) * 94 + (trail - 0xA1));
}

// Codes whose meaning changed between the editions of GB 18030 (2000, 2005, 2022), so that each
// glibc release maps them its own way. We keep one meaning everywhere: the private-use characters
// that the files written so far hold.
struct Pinned {
    std::uint16_t code;
    char16_t ch;
};
// The table is searched in both directions: decode_pair maps code to character and encode_char
// maps character to code. encode_char also refuses any library output that lands on a pinned code,
// so each pinned code keeps a single character.
constexpr std::array<Pinned, 24> kPinned{{
    {0xA6D9, 0xE78D}, {0xA6DA, 0xE78E}, {0xA6DB, 0xE78F}, {0xA6DC, 0xE790}, {0xA6DD, 0xE791},
    {0xA6DE, 0xE792}, {0xA6DF, 0xE793}, {0xA6EC, 0xE794}, {0xA6ED, 0xE795}, {0xA6F3, 0xE796},
    {0xFE51, 0xE816}, {0xFE52, 0xE817}, {0xFE53, 0xE818}, {0xFE59, 0xE81E}, {0xFE61, 0xE826},
    {0xFE66, 0xE82B}, {0xFE67, 0xE82C}, {0xFE6C, 0xE831}, {0xFE6D, 0xE832}, {0xFE76, 0xE83B},
    {0xFE7E, 0xE843}, {0xFE90, 0xE854}, {0xFE91, 0xE855}, {0xFEA0, 0xE864},
}};
// What newer editions give those codes instead; without a two-byte code here, as before.
bool is_moved_char(char32_t c) {
    return (c >= 0xFE10 && c <= 0xFE19) || (c >= 0x9FB4 && c <= 0x9FBB);
}

// One converter of each direction per thread: opening one costs more than converting a whole
// row's texts, and the grid converts texts cell by cell.
class Converter {
  public:
    // When iconv_open fails, cd_ holds (iconv_t)-1, and every convert then answers 0.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != invalid()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in` whole into `out`; answers the bytes written, or 0 when it cannot.
    std::size_t convert(const char* in, std::size_t in_size, char* out, std::size_t out_size) {
        if (cd_ == invalid()) {
            return 0;
        }
        // Resetting the state first means an earlier failed call leaves no shift state behind.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in_p = const_cast<char*>(in);  // iconv's signature; it never writes there
        char* out_p = out;
        std::size_t in_left = in_size;
        std::size_t out_left = out_size;
        const std::size_t n = iconv(cd_, &in_p, &in_left, &out_p, &out_left);
        // A conversion that stops early counts as a failure, just as an error does.
        if (n == static_cast<std::size_t>(-1) || in_left != 0) {
            return 0;
        }
        return out_size - out_left;
    }

  private:
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t cd_;
};

Converter& decoder() {
    // thread_local gives each thread its own descriptor, opened at first use and closed when the
    // thread ends.
    thread_local Converter c("UTF-16LE", "GB18030");
    return c;
}
Converter& encoder() {
    thread_local Converter c("GB18030", "UTF-16LE");
    return c;
}

// Decodes one two-byte code; returns U+FFFD when it has no mapping.
char16_t decode_pair(unsigned char lead, unsigned char trail) {
    // The user area is checked first and pinned codes next, so neither ever reaches iconv.
    if (is_user_area(lead, trail)) {
        return user_area_char(lead, trail);
    }
    const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
    for (const Pinned& p : kPinned) {
        if (p.code == code) {
            return p.ch;
        }
    }
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    unsigned char out[8];
    // Anything but exactly one UTF-16 unit, including a failure, answers U+FFFD.
    if (decoder().convert(pair, 2, reinterpret_cast<char*>(out), sizeof out) != 2) {
        return 0xFFFD;
    }
    return static_cast<char16_t>(out[0] | out[1] << 8);
}

// The two-byte code of one BMP character, or false.
bool encode_char(char16_t c, char (&code)[2]) {
    // The range is U+E000 to U+E233: U+E060 gives n = 96, so the lead is AB and the trail is A3.
    if (c >= 0xE000 && c < user_area_char(kUserLastLead, 0xFE) + 1) {
        const int n = c - 0xE000;
        code[0] = static_cast<char>(kUserFirstLead + n / 94);
        code[1] = static_cast<char>(0xA1 + n % 94);
        return true;
    }
    for (const Pinned& p : kPinned) {
        if (p.ch == c) {
            code[0] = static_cast<char>(p.code >> 8);
            code[1] = static_cast<char>(p.code & 0xFF);
            return true;
        }
    }
    if (is_moved_char(c)) {
        return false;
    }
    // The input is UTF-16LE, so the low byte comes first.
    const char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    char out[8];
    // Outputs of one or four bytes are refused here, as are errors.
    if (encoder().convert(in, 2, out, sizeof out) != 2) {
        return false;
    }
    const auto lead = static_cast<unsigned char>(out[0]);
    const auto trail = static_cast<unsigned char>(out[1]);
    // Only a true two-byte code outside the user area is kept; the trail check also rules out a
    // four-byte code's second byte.
    if (!is_lead(lead) || !is_trail(trail) || is_user_area(lead, trail)) {
        return false;
    }
    const auto code_value = static_cast<std::uint16_t>(lead << 8 | trail);
    // A character that iconv maps onto a pinned code is refused, because that code decodes to its
    // pinned character instead.
    if (std::any_of(kPinned.begin(), kPinned.end(),
                    [&](const Pinned& p) { return p.code == code_value; })) {
        return false;
    }
    code[0] = out[0];
    code[1] = out[1];
    return true;
}

}  // namespace

std::size_t gbk_find(std::string_view bytes, std::string_view needle, std::size_t from) {
    if (needle.empty()) {
        // An empty needle matches at `from` if it lies within the bytes.
        return from <= bytes.size() ? from : std::string_view::npos;
    }
    // The first byte is compared alone first: most characters differ there, and a whole compare
    // per character is most of a compilation's time.
    const char first = needle[0];
    const std::size_t n = needle.size();
    // i advances by gbk_char_length rather than by one byte, so a match can only start at an
    // offset this walk reaches.
    for (std::size_t i = from; i < bytes.size(); i += gbk_char_length(bytes, i)) {
        // The remaining-length test keeps the inner compare inside the bytes.
        if (bytes[i] != first || bytes.size() - i < n) {
            continue;
        }
        std::size_t k = 1;
        while (k < n && bytes[i + k] == needle[k]) {
            ++k;
        }
        if (k == n) {
            return i;
        }
    }
    return std::string_view::npos;
}

int gbk_count(std::string_view bytes, std::string_view needle, std::size_t* last) {
    int count = 0;
    std::size_t found = std::string_view::npos;
    if (!needle.empty()) {
        for (std::size_t i = gbk_find(bytes, needle); i != std::string_view::npos;
             i = gbk_find(bytes, needle, i + needle.size())) {
            ++count;
            found = i;
        }
    }
    if (last != nullptr) {
        *last = found;
    }
    return count;
}

int gbk_replace_all(std::string& bytes, std::string_view needle, std::string_view replacement) {
    if (needle.empty()) {
        return 0;
    }
    int count = 0;
    for (std::size_t i = gbk_find(bytes, needle); i != std::string_view::npos;
         i = gbk_find(bytes, needle, i + replacement.size())) {
        bytes.replace(i, needle.size(), replacement);
        ++count;
    }
    return count;
}

bool gbk_replace_first(std::string& bytes, std::string_view needle, std::string_view replacement) {
    const std::size_t i = needle.empty() ? std::string_view::npos : gbk_find(bytes, needle);
    if (i == std::string_view::npos) {
        return false;
    }
    bytes.replace(i, needle.size(), replacement);
    return true;
}

// On failure, text holds what was decoded before the fault, ok stays false, and bad_offset is the
// offending byte. Faults are a byte of 0x80 or 0xFF, a lead byte at the end, a bad trail, or a
// pair with no mapping.
DecodeResult decode_gbk(std::string_view gbk) {
    DecodeResult r;
    r.text.reserve(gbk.size());
    for (std::size_t i = 0; i < gbk.size();) {
        const auto b = static_cast<unsigned char>(gbk[i]);
        if (b < 0x80) {
            r.text.push_back(static_cast<char16_t>(b));
            ++i;
            continue;
        }
        if (!is_lead(b) || i + 1 >= gbk.size() ||
            !is_trail(static_cast<unsigned char>(gbk[i + 1]))) {
            r.bad_offset = i;
            return r;
        }
        const char16_t c = decode_pair(b, static_cast<unsigned char>(gbk[i + 1]));
        if (c == 0xFFFD) {
            r.bad_offset = i;
            return r;
        }
        r.text.push_back(c);
        i += 2;
    }
    r.ok = true;
    return r;
}

// This version is lenient: a byte that begins no pair becomes U+FFFD on its own and the next byte
// is tried again, while an unmapped pair becomes one U+FFFD.
std::u16string gbk_to_utf16(std::string_view gbk) {
    std::u16string out;
    out.reserve(gbk.size());
    for (std::size_t i = 0; i < gbk.size();) {
        const auto b = static_cast<unsigned char>(gbk[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char16_t>(b));
            ++i;
        } else if (is_lead(b) && i + 1 < gbk.size() &&
                   is_trail(static_cast<unsigned char>(gbk[i + 1]))) {
            out.push_back(decode_pair(b, static_cast<unsigned char>(gbk[i + 1])));
            i += 2;
        } else {
            out.push_back(0xFFFD);
            ++i;
        }
    }
    return out;
}

std::string gbk_to_utf8(std::string_view gbk) {
    return utf16_to_utf8(gbk_to_utf16(gbk));
}

EncodeResult encode_gbk(std::u16string_view utf16) {
    EncodeResult r;
    std::string out;
    out.reserve(utf16.size() * 2);
    std::size_t index = 0;
    // index counts code points, not UTF-16 units, so refused_index counts a surrogate pair as one.
    for (std::size_t i = 0; i < utf16.size(); ++index) {
        char32_t c = utf16[i];
        std::size_t units = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            units = 2;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            i += units;
            continue;
        }
        // Supplementary characters and lone surrogates never have a two-byte code.
        char code[2];
        if (units == 1 && !(c >= 0xD800 && c <= 0xDFFF) &&
            encode_char(static_cast<char16_t>(c), code)) {
            out.append(code, 2);
            i += units;
            continue;
        }
        // refused holds the whole code point, so a supplementary character is reported above
        // 0xFFFF.
        r.refused = c;
        r.refused_index = index;
        return r;
    }
    r.ok = true;
    r.bytes = std::move(out);
    return r;
}

EncodeResult utf8_to_gbk(std::string_view utf8) {
    return encode_gbk(utf8_to_utf16(utf8));
}

std::string code_point_name(char32_t c) {
    char buf[16];
    // The name has at least four hex digits: 0x4E2D gives "U+4E2D".
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

std::string utf16_to_utf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size() * 3);
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = '?';  // a lone surrogate has no UTF-8 form
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | c >> 6));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | c >> 12));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | c >> 18));
            out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto cont = [&](std::size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = byte(i);
        char32_t c = 0xFFFD;
        std::size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
            c = static_cast<char32_t>((b & 0x1F) << 6 | (byte(i + 1) & 0x3F));
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
            const auto v = static_cast<char32_t>((b & 0x0F) << 12 | (byte(i + 1) & 0x3F) << 6 |
                                                 (byte(i + 2) & 0x3F));
            // Overlong forms and surrogates are no characters.
            if (v >= 0x800 && !(v >= 0xD800 && v <= 0xDFFF)) {
                c = v;
                len = 3;
            }
        } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            const auto v = static_cast<char32_t>((b & 0x07) << 18 | (byte(i + 1) & 0x3F) << 12 |
                                                 (byte(i + 2) & 0x3F) << 6 | (byte(i + 3) & 0x3F));
            if (v >= 0x10000 && v <= 0x10FFFF) {
                c = v;
                len = 4;
            }
        }
        // A byte that starts no well-formed sequence stands for one U+FFFD, and the next byte
        // is read afresh.
        if (c >= 0x10000) {
            // For example, U+1F600 becomes D83D DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += len;
    }
    return out;
}

}  // namespace qvprt::text

namespace qvprt::text {
std::string gbk(std::string_view utf8) {
    std::u16string u = utf8_to_utf16(utf8);
    // Each pass replaces one refused character with '?', which always encodes, so the loop ends
    // after one pass per refused character.
    for (;;) {
        EncodeResult r = encode_gbk(u);
        if (r.ok) {
            return r.bytes;
        }
        // Replace the refused character (one or two UTF-16 units) by '?' and go on.
        std::size_t unit = 0;
        // refused_index counts code points, so the units are walked to find where the refused
        // character starts.
        for (std::size_t cp = 0; cp < r.refused_index; ++cp) {
            unit += (u[unit] >= 0xD800 && u[unit] <= 0xDBFF && unit + 1 < u.size()) ? 2 : 1;
        }
        // A refused code point above 0xFFFF came from a surrogate pair, so two units are replaced.
        const std::size_t len = (r.refused > 0xFFFF) ? 2 : 1;
        u.replace(unit, len, u"?");
    }
}
}  // namespace qvprt::text

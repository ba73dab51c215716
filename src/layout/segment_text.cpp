#include "layout/segment_text.h"

#include <algorithm>

#include "layout/symbol_table.h"
#include "text/bytes.h"
#include "text/gbk.h"

namespace qvprt::layout {
namespace {

// Longest prefix of `s` of at most `limit` bytes that does not end inside a two-byte character.
std::size_t whole_character_prefix(std::string_view s, std::size_t limit) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t next = i + text::gbk_char_length(s, i);
        if (next > limit) {
            break;
        }
        i = next;
    }
    return i;
}

// Moves the symbols into the printer's code range, walking by characters so that no byte pair
// across two characters is taken for a symbol.
void move_symbols_to_printer_range(char* bytes, std::size_t length) {
    const std::string_view s(bytes, length);
    for (std::size_t i = 0; i < length;) {
        const std::size_t step = text::gbk_char_length(s, i);
        if (step == 2 && symbol_index(static_cast<unsigned char>(bytes[i]),
                                      static_cast<unsigned char>(bytes[i + 1])) >= 0) {
            bytes[i] = static_cast<char>(model::SYMBOL_PRINTER_LEAD);
        }
        i += step;
    }
}

// The superscript and subscript marks become their one-byte codes, in one walk by characters: a
// code is one byte where its mark was two, so no later character changes its place as a
// character, and the walk does what replacing the one mark everywhere and then the other does.
void marks_to_script_codes(std::string& s) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t step = text::gbk_char_length(s, i);
        const auto is = [&](std::string_view mark) {
            return step == 2 && s[i] == mark[0] && s[i + 1] == mark[1];
        };
        if (is(model::MARK_SUPERSCRIPT)) {
            s[out++] = model::CODE_SUPERSCRIPT;
        } else if (is(model::MARK_SUBSCRIPT)) {
            s[out++] = model::CODE_SUBSCRIPT;
        } else {
            for (std::size_t k = 0; k < step; ++k) {
                s[out++] = s[i + k];
            }
        }
        i += step;
    }
    s.resize(out);
}
static_assert(model::MARK_SUPERSCRIPT.size() == 2 && model::MARK_SUBSCRIPT.size() == 2);

// What the one-walk punctuation replacement below relies on.
constexpr bool punctuation_fits_one_walk() {
    for (const PunctuationPair& p : punctuation_table) {
        const auto lead = static_cast<unsigned char>(p.replaced[0]);
        if (p.replaced.size() != 2 || (lead != 0xA1 && lead != 0xA3) || p.by.size() > 2) {
            return false;
        }
        for (const char c : p.by) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                return false;
            }
        }
    }
    return true;
}
static_assert(punctuation_fits_one_walk());

// The table's rows by their character: every replaced character has lead A1 or A3, so a trail
// byte and one bit for the lead find its row without a search.
struct PunctuationIndex {
    std::array<const PunctuationPair*, 2 * 256> at{};
    constexpr PunctuationIndex() {
        for (const PunctuationPair& p : punctuation_table) {
            const auto lead = static_cast<unsigned char>(p.replaced[0]);
            const auto trail = static_cast<unsigned char>(p.replaced[1]);
            at[(lead == 0xA3 ? 256 : 0) + trail] = &p;
        }
    }
};
constexpr PunctuationIndex punctuation_index;

}  // namespace

MarkCount count_marks(std::string_view cell, std::string_view mark) {
    MarkCount m;
    m.count = text::gbk_count(cell, mark, &m.last);
    return m;
}

// One walk by characters does what the table's rows do one after the other: every replaced
// character is a two-byte one and every replacement is ASCII, so no row can match what another
// row wrote, and the text's characters stay where they were.
void replace_punctuation(std::string& s) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t step = text::gbk_char_length(s, i);
        const PunctuationPair* hit = nullptr;
        if (step == 2) {
            const auto lead = static_cast<unsigned char>(s[i]);
            if (lead == 0xA1 || lead == 0xA3) {
                hit = punctuation_index
                          .at[(lead == 0xA3 ? 256u : 0u) + static_cast<unsigned char>(s[i + 1])];
            }
        }
        if (hit != nullptr) {
            // Never longer than what it replaces, so writing in place stays behind the reading.
            for (const char c : hit->by) {
                s[out++] = c;
            }
        } else {
            s[out++] = s[i];
            if (step == 2) {
                s[out++] = s[i + 1];
            }
        }
        i += step;
    }
    s.resize(out);
}

bool compile_segment_text(model::SegmentNode& record, std::string_view first_line,
                          std::string_view second_line, bool edit_form, bool* cut) {
    std::string scratch;
    return compile_segment_text(record, first_line, second_line, edit_form, cut, scratch);
}

bool compile_segment_text(model::SegmentNode& record, std::string_view first_line,
                          std::string_view second_line, bool edit_form, bool* cut, std::string& s) {
    model::join_lines(s, first_line, second_line);

    if (!edit_form) {
        marks_to_script_codes(s);
    }

    if (text::gbk_find(s, model::MARK_SERIAL) == std::string_view::npos) {
        record.has_serial = 0;
        record.serial_natural = 0;
        record.serial_padded = 0;
        record.serial_upper = 0;
        record.serial_lower = 0;
    } else if (record.has_serial != 0) {
        const std::pair<std::uint8_t, char> types[] = {
            {record.serial_natural, model::CODE_SERIAL_NATURAL},
            {record.serial_padded, model::CODE_SERIAL_PADDED},
            {record.serial_lower, model::CODE_SERIAL_LOWER},
            {record.serial_upper, model::CODE_SERIAL_UPPER},
        };
        for (const auto& [flag, code] : types) {
            if (flag != 0) {
                text::gbk_replace_first(s, model::MARK_SERIAL, std::string_view(&code, 1));
            }
        }
    }

    replace_punctuation(s);

    const model::TextFit fit = model::fit_text(s);
    const bool overlong = fit.full();
    // Cutting inside a character would hand the printer half of one.
    const std::size_t kept =
        overlong ? whole_character_prefix(s, s.size() + static_cast<std::size_t>(fit.room()))
                 : s.size();
    if (cut != nullptr) {
        *cut = kept < s.size();
    }
    s.resize(kept);

    // Counted over what is kept: a mark that was cut off has no place in the record.
    if (edit_form) {
        record.superscript_count =
            static_cast<std::uint8_t>(count_marks(s, model::MARK_SUPERSCRIPT).count);
        record.subscript_count =
            static_cast<std::uint8_t>(count_marks(s, model::MARK_SUBSCRIPT).count);
    } else {
        record.superscript_count =
            static_cast<std::uint8_t>(std::count(s.begin(), s.end(), model::CODE_SUPERSCRIPT));
        record.subscript_count =
            static_cast<std::uint8_t>(std::count(s.begin(), s.end(), model::CODE_SUBSCRIPT));
        move_symbols_to_printer_range(s.data(), s.size());
    }
    record.script_count =
        static_cast<std::uint8_t>(record.superscript_count + record.subscript_count);

    model::set_text(record, s);
    // Only a second line makes two lines: a break byte inside line 1 alone does not.
    if (second_line.empty()) {
        record.double_line = 0;
    }
    return overlong;
}

}  // namespace qvprt::layout

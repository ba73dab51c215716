#pragma once
// The record of one segment and the doubly linked list of records in grid order. Records never
// move while others are inserted or removed: the editor keeps pointers to the current one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>

#include "model/job_settings.h"
#include "model/text_codes.h"

namespace qvprt::model {

inline constexpr int kMaxRows = 1000;
inline constexpr int kMinRepeat = 1;
inline constexpr int kMaxRepeat = 100;
inline constexpr int kMinLengthMm = 6;
inline constexpr int kMaxLengthMm = 150;
// Two lines share the height of one: larger sizes have no room for the second line.
inline constexpr int kMaxDoubleLineFontSize = 3;

struct SegmentNode {
    std::uint8_t reserved0 = 0;
    std::uint8_t has_serial = 0;
    std::uint8_t serial_natural = 0;
    std::uint8_t serial_padded = 0;
    std::uint8_t serial_upper = 0;
    std::uint8_t serial_lower = 0;
    std::uint8_t double_line = 0;
    std::uint8_t script_count = 0;
    std::uint8_t superscript_count = 0;
    std::uint8_t subscript_count = 0;
    std::uint8_t auto_length = 0;
    std::uint8_t auto_font = 0;
    std::uint8_t wide_char_count = 0;
    char decoration = kDecorationNone;
    std::uint8_t serial_width = 0;
    std::uint8_t spare15 = 0;
    std::uint8_t spare16 = 0;
    std::uint8_t file_text_length = 0;
    std::uint8_t text_length = 0;
    char spare_mark = 'N';
    std::array<char, 2> direction = kHorizontal;
    std::uint8_t font_size = 0;
    std::uint8_t char_scale = 0;
    std::array<char, 4> material{};
    std::array<char, 4> length_text{};
    std::array<char, 3> material_param{};
    std::array<char, 5> repeat_text{};
    std::uint16_t repeat = 1;
    std::uint16_t content_dots = 0;
    std::uint16_t content_dots2 = 0;
    std::uint16_t length_dots = 0;
    std::uint16_t feed_dots = 0;
    std::uint16_t total_count = 0;
    std::uint16_t serial_count = 0;
    std::array<char, 4> serial_start{};
    std::array<char, 4> serial_end{};
    std::array<char, kMaxTextBytes + 1> text{};
    std::array<char, 5> repeat_text4{};
    std::uint8_t enabled = 1;
    std::uint8_t is_current = 0;
    // Walk the list by these; only SegmentList writes them (a copy that must keep or drop its place
    // goes through assign_fields or unlinked_copy).
    SegmentNode* prev = nullptr;
    SegmentNode* next = nullptr;
    bool operator==(const SegmentNode&) const = default;
};

// Whether two records hold the same fields, their links aside: one comparison of the bytes up to
// the last field before the links. Equal bytes always mean equal fields; a padding byte between
// fields (there is none today) could only make equal records look different.
static_assert(offsetof(SegmentNode, prev) - (offsetof(SegmentNode, is_current) + 1) <
                  alignof(SegmentNode*),
              "is_current is the last field before the links; same_fields compares up to it");
inline bool same_fields(const SegmentNode& a, const SegmentNode& b) {
    return std::memcmp(&a, &b, offsetof(SegmentNode, is_current) + sizeof a.is_current) == 0;
}

// Writes the repeat count in its three places at once.
void set_repeat(SegmentNode& n, int repeat);

void init_segment_defaults(SegmentNode& n, const JobSettings& s);

// The records of a job in grid order. The list alone makes and frees records; each stays at its
// address until it is erased, so the editor and the encoders may hold pointers and walk the
// `next`/`prev` links.
class SegmentList {
  public:
    SegmentList() = default;
    ~SegmentList() { clear(); }
    SegmentList(SegmentList&& other) noexcept;
    SegmentList& operator=(SegmentList&& other) noexcept;
    SegmentList(const SegmentList&) = delete;
    SegmentList& operator=(const SegmentList&) = delete;

    SegmentNode* head() { return head_; }
    const SegmentNode* head() const { return head_; }
    SegmentNode* tail() { return tail_; }
    const SegmentNode* tail() const { return tail_; }
    bool empty() const { return head_ == nullptr; }
    int size() const { return size_; }

    // A new record with the defaults of `s`, linked directly after `record`, or made the head when
    // `record` is null.
    SegmentNode* insert_after(SegmentNode* record, const JobSettings& s);
    SegmentNode* push_back(const JobSettings& s) { return insert_after(tail_, s); }
    // A copy of `record`'s fields, linked at the end of this list (its own links are not taken).
    SegmentNode* push_back_copy(const SegmentNode& record);
    // Gives `record` the fields of `value` and keeps its own place in the list (its links).
    static void assign_fields(SegmentNode& record, const SegmentNode& value);
    // A copy of the record's fields that belongs to no list (its links cleared).
    static SegmentNode unlinked_copy(const SegmentNode& record);
    // Unlinks and frees `record`; answers the record that takes its place: the next one, else the
    // previous one, else nullptr when it was alone.
    SegmentNode* erase(SegmentNode* record);
    // Moves every record of `other` to the end of this list, where they keep their addresses;
    // answers the first of them (nullptr when `other` was empty).
    SegmentNode* splice_back(SegmentList&& other);
    void clear();

    // Follows `next` `index` times from the head, stopping at the tail; a negative index gives the
    // tail, an empty list nullptr.
    SegmentNode* at(int index);
    const SegmentNode* at(int index) const;

  private:
    // Links the new record `n` directly after `record` (the head when null) and answers it.
    SegmentNode* link_after(SegmentNode* record, SegmentNode* n);

    SegmentNode* head_ = nullptr;
    SegmentNode* tail_ = nullptr;
    int size_ = 0;
};

// Records from `head` to the tail, by their links.
int segment_count(const SegmentNode* head);

// A record goes to the printer, the U-disk file and the preview only when it is ticked and holds
// text.
inline bool is_printable(const SegmentNode& n) {
    return n.enabled != 0 && n.text_length != 0;
}

// --- The record's text: the one place that stores it with the counters derived from it ---
//
// Two counts of double-byte characters exist, and both are the system's:
// - measured_wide_chars: bytes above 0xA0, halved. Compilation and measurement use it, and it is
//   what a record's wide_char_count holds: the width tables take a character as wide by bytes past
//   the GB2312 punctuation row's start, and line 1's share is counted the same way.
// - printer_wide_chars: bytes of 0xA0 or above, halved. The printer's firmware counts this way, so
//   the job stream and the U-disk file carry this count, worked out while the record is encoded.
// They differ only for a text holding the byte 0xA0 itself.
inline constexpr bool is_measured_wide_byte(unsigned char b) {
    return b > 0xA0;
}
inline constexpr bool is_printer_wide_byte(unsigned char b) {
    return b >= 0xA0;
}
std::uint8_t measured_wide_chars(std::string_view text);
std::uint8_t printer_wide_chars(const SegmentNode& n);

// Line 1, and when line 2 is not empty the line break and line 2.
std::string join_lines(std::string_view line1, std::string_view line2);
// The bytes the two lines take as a record stores them (join_lines' length).
inline std::size_t joined_length(std::string_view line1, std::string_view line2) {
    return line1.size() + (line2.empty() ? 0 : 1 + line2.size());
}
// The same into `out`, whose buffer a caller joining many rows keeps.
void join_lines(std::string& out, std::string_view line1, std::string_view line2);
// The stored text (its first text_length bytes).
std::string_view record_text(const SegmentNode& n);
// Stores `text` (edit or printer form, at most kMaxTextBytes; longer text is cut, which no caller
// should need) with text_length, double_line (the text holds a line break) and wide_char_count.
void set_text(SegmentNode& n, std::string_view text);
// The fields set_text writes, for a change that may have to put them back.
inline auto text_fields(SegmentNode& n) {
    return std::tie(n.text, n.text_length, n.double_line, n.wide_char_count);
}
// Empties the text only, as the delete command does for the last row: the other counters keep their
// values until the next text is stored or compiled.
void clear_text(SegmentNode& n);

}  // namespace qvprt::model

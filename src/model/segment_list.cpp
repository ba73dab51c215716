/*
 * Keeps a job's segment records in a doubly linked list that owns its nodes, and derives each
 * record's text fields. New records take the job's defaults through init_segment_defaults.
 * link_after links and counts one node at a time, while splice_back links a whole run; erase,
 * splice_back and clear keep head_, tail_ and size_ in step. set_text cuts text to kMaxTextBytes
 * and recomputes double_line and wide_char_count from the kept bytes, and record_text reads it
 * back within the same bound.
 */
#include "model/segment_list.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "text/bytes.h"

namespace qvprt::model {

// Keeps the number twice: plain, and zero-padded to at least four digits, so 7 gives "7" and
// "0007".
void set_repeat(SegmentNode& n, int repeat) {
    n.repeat = static_cast<std::uint16_t>(repeat);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", repeat);
    text::copy_field(n.repeat_text, buf);
    std::snprintf(buf, sizeof buf, "%.4d", repeat);
    text::copy_field(n.repeat_text4, buf);
}

// Resetting the whole record first means nothing from a reused node survives. Lengths are kept in
// dots: the default 20 mm at 12 dots per mm gives 240, and the feed starts equal to the length.
void init_segment_defaults(SegmentNode& n, const JobSettings& s) {
    n = SegmentNode{};
    n.auto_length = s.default_auto_length;
    n.auto_font = s.default_auto_font;
    n.decoration = s.default_decoration;
    n.direction = s.default_direction;
    n.font_size = s.default_font_size;
    n.material = s.material_code;
    n.length_text = s.default_length_text;
    n.material_param = s.material_param;
    set_repeat(n, s.default_repeat);
    n.length_dots = static_cast<std::uint16_t>(s.default_length_mm * dots_per_mm);
    n.feed_dots = n.length_dots;
}

SegmentList::SegmentList(SegmentList&& other) noexcept
    : head_(std::exchange(other.head_, nullptr)),
      tail_(std::exchange(other.tail_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

SegmentList& SegmentList::operator=(SegmentList&& other) noexcept {
    // Without this check, a self-move would clear the nodes it is about to take back.
    if (this != &other) {
        clear();
        head_ = std::exchange(other.head_, nullptr);
        tail_ = std::exchange(other.tail_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SegmentNode* SegmentList::insert_after(SegmentNode* record, const JobSettings& s) {
    auto* n = new SegmentNode;
    init_segment_defaults(*n, s);
    return link_after(record, n);
}

SegmentNode* SegmentList::push_back_copy(const SegmentNode& record) {
    return link_after(tail_, new SegmentNode(record));
}

// Copies every field but restores the record's own links, so the list around it stays intact.
void SegmentList::assign_fields(SegmentNode& record, const SegmentNode& value) {
    SegmentNode* const prev = record.prev;
    SegmentNode* const next = record.next;
    record = value;
    record.prev = prev;
    record.next = next;
}

SegmentNode SegmentList::unlinked_copy(const SegmentNode& record) {
    SegmentNode copy = record;
    copy.prev = copy.next = nullptr;
    return copy;
}

// A null record puts n at the front. A null next makes n the new tail.
SegmentNode* SegmentList::link_after(SegmentNode* record, SegmentNode* n) {
    SegmentNode* next = record != nullptr ? record->next : head_;
    n->prev = record;
    n->next = next;
    if (record != nullptr) {
        record->next = n;
    } else {
        head_ = n;
    }
    if (next != nullptr) {
        next->prev = n;
    } else {
        tail_ = n;
    }
    ++size_;
    return n;
}

// Returns a neighbour to carry on from: the next node, or the previous one when the tail was
// erased, or null once the list is empty.
SegmentNode* SegmentList::erase(SegmentNode* record) {
    if (record == nullptr) {
        return nullptr;
    }
    SegmentNode* prev = record->prev;
    SegmentNode* next = record->next;
    if (prev != nullptr) {
        prev->next = next;
    } else {
        head_ = next;
    }
    if (next != nullptr) {
        next->prev = prev;
    } else {
        tail_ = prev;
    }
    --size_;
    delete record;
    return next != nullptr ? next : prev;
}

// Moves the other list's nodes without copying and leaves that list empty. Returns the first moved
// node, or null when there was nothing to move or the list was moved into itself.
SegmentNode* SegmentList::splice_back(SegmentList&& other) {
    SegmentNode* first = other.head_;
    if (first == nullptr || &other == this) {
        return nullptr;
    }
    if (tail_ != nullptr) {
        tail_->next = first;
        first->prev = tail_;
    } else {
        head_ = first;
    }
    tail_ = other.tail_;
    size_ += other.size_;
    other.head_ = other.tail_ = nullptr;
    other.size_ = 0;
    return first;
}

void SegmentList::clear() {
    SegmentNode* n = tail_;
    while (n != nullptr) {
        SegmentNode* p = n->prev;
        delete n;
        n = p;
    }
    head_ = tail_ = nullptr;
    size_ = 0;
}

SegmentNode* SegmentList::at(int index) {
    return const_cast<SegmentNode*>(std::as_const(*this).at(index));
}

const SegmentNode* SegmentList::at(int index) const {
    // A negative index, the last index or any index past it gives the tail, which is null for an
    // empty list.
    if (index < 0 || index >= size_ - 1) {
        return tail_;
    }
    // Rows are appended and written near the end as often as near the start: walk from the
    // nearer end, so that filling a list row by row stays linear.
    const SegmentNode* n;
    if (index <= size_ / 2) {
        n = head_;
        for (int i = 0; i < index; ++i) {
            n = n->next;
        }
    } else {
        n = tail_;
        for (int i = size_ - 1; i > index; --i) {
            n = n->prev;
        }
    }
    return n;
}

int segment_count(const SegmentNode* head) {
    int count = 0;
    for (; head != nullptr; head = head->next) {
        ++count;
    }
    return count;
}

namespace {

// Halving turns byte counts into character counts: two two-byte characters whose bytes all count
// make 4 bytes and give 2. An odd count rounds down.
std::uint8_t halved_count(std::string_view text, bool (*counts)(unsigned char)) {
    int high = 0;
    for (const char c : text) {
        high += counts(static_cast<unsigned char>(c)) ? 1 : 0;
    }
    return static_cast<std::uint8_t>(high / 2);
}

}  // namespace

std::uint8_t measured_wide_chars(std::string_view text) {
    return halved_count(text, is_measured_wide_byte);
}

std::uint8_t printer_wide_chars(const SegmentNode& n) {
    return halved_count(record_text(n), is_printer_wide_byte);
}

void join_lines(std::string& out, std::string_view line1, std::string_view line2) {
    out.assign(line1);
    if (!line2.empty()) {
        out += CODE_LINE_BREAK;
        out += line2;
    }
}

std::string join_lines(std::string_view line1, std::string_view line2) {
    std::string s;
    join_lines(s, line1, line2);
    return s;
}

std::string_view record_text(const SegmentNode& n) {
    // The min keeps a text_length larger than the field from reading past it.
    return {n.text.data(), std::min<std::size_t>(n.text_length, kMaxTextBytes)};
}

void set_text(SegmentNode& n, std::string_view text) {
    text = text.substr(0, kMaxTextBytes);
    text::copy_field(n.text, text);
    n.text_length = static_cast<std::uint8_t>(text.size());
    // double_line and the wide count come from the kept bytes only, so text cut at the limit drops
    // a break beyond it.
    n.double_line = text.find(CODE_LINE_BREAK) != std::string_view::npos ? 1 : 0;
    n.wide_char_count = measured_wide_chars(text);
}

// Only the bytes and length are cleared; double_line and wide_char_count keep their earlier
// values.
void clear_text(SegmentNode& n) {
    text::fill_bytes(n.text.data(), n.text.size(), 0);
    n.text_length = 0;
}

}  // namespace qvprt::model

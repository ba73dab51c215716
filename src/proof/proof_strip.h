#pragma once
// The strip as the printer makes it, measured in printer dots: every printed copy of every
// printable record, each as long as the material the printer feeds for it, with the cut marks the
// job's cut mode makes. Painting is in dots too; the caller's transform sets the scale, so the
// same drawing serves the PDF (a millimetre as a millimetre) and any zoom on screen.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "layout/compile.h"
#include "layout/preview_layout.h"

class QPainter;

namespace qvprt::proof {

// One piece of material between two cuts.
struct StripCopy {
    int row = 0;  // 段号: the record's place in the job, from 1
    const model::SegmentNode* record = nullptr;
    std::string text;  // GBK, the serial value in place of its code
    int length_dots = 0;
    int font_dots = 24;      // character height
    bool overflows = false;  // the text is wider than the length it prints in
};

// Where every copy of a job lies along the tube, in dots from the first copy's left end. Laid out
// once per job, one entry per printable record: every copy of a record is as long as the others,
// so finding the copies over a stretch of tube costs the same for 10 copies or 10^8.
class StripIndex {
  public:
    // Keeps its own copy of the job; the copies handed out point into it.
    void Build(const layout::CompiledJob& job);

    const layout::CompiledJob& job() const { return job_; }
    std::int64_t length_dots() const { return length_; }
    std::int64_t copy_count() const { return copies_; }
    int band_dots() const { return band_; }
    // The longest copy: text reaches at most this far past a copy's ends.
    int max_length() const { return max_length_; }
    // Where the record at list position `row` begins (a record that prints nothing takes no room),
    // -1 for a row the job does not have.
    std::int64_t RowLeft(int row) const;
    // The list position of the record whose copies cover x, -1 where none does.
    int RowAt(std::int64_t x) const;

    // Every copy that meets [x0, x1), left to right: visit(copy, left end).
    template <typename Visit>
    void ForEach(std::int64_t x0, std::int64_t x1, Visit&& visit) const;
    // The first `limit` copies in print order; `*more` tells whether there were more.
    std::vector<StripCopy> First(std::int64_t limit, bool* more = nullptr) const;

  private:
    struct Entry {
        std::int64_t left = 0;
        std::int64_t count = 0;  // copies: repeat × the serial values
        int length = 0;          // of each copy, at least 1
        int row = 0;             // list position
        int font_dots = 24;
        bool overflows = false;
        std::size_t segment = 0;  // in layout_
        std::int64_t right() const { return left + count * length; }
    };
    StripCopy Copy(const Entry& e, std::int64_t k) const;

    layout::CompiledJob job_;
    layout::PreviewLayout layout_;  // the serial values and texts of the copies
    std::vector<Entry> entries_;
    std::vector<std::int64_t> row_left_;
    std::int64_t length_ = 0;
    std::int64_t copies_ = 0;
    int band_ = 0;
    int max_length_ = 0;
};

template <typename Visit>
void StripIndex::ForEach(std::int64_t x0, std::int64_t x1, Visit&& visit) const {
    auto it = std::upper_bound(entries_.begin(), entries_.end(), x0,
                               [](std::int64_t x, const Entry& e) { return x < e.right(); });
    for (; it != entries_.end() && it->left < x1; ++it) {
        std::int64_t k = x0 > it->left ? (x0 - it->left) / it->length : 0;
        for (; k < it->count; ++k) {
            const std::int64_t left = it->left + k * it->length;
            if (left >= x1) {
                break;
            }
            visit(Copy(*it, k), left);
        }
    }
}

// The copies in print order. Stops after `limit` copies and sets `*more` when there were more.
std::vector<StripCopy> strip_copies(const layout::CompiledJob& job, std::int64_t limit,
                                    bool* more = nullptr);

// Printable height of the job's material, in dots.
int band_dots(const model::JobSettings& settings);

// Draws one copy with its left end at x and the band's top at y (dots); `band` is the band's
// height. Cut marks go at both ends, as `cut_mode` makes them.
void DrawCopy(QPainter& painter, const StripCopy& copy, const model::JobSettings& settings,
              double x, double y, int band);

}  // namespace qvprt::proof

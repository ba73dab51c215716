#pragma once
// The strip as the printer makes it, measured in printer dots: every printed copy of every
// printable record, each as long as the material the printer feeds for it, with the cut marks the
// job's cut mode makes. Painting is in dots too; the caller's transform sets the scale, so the
// same drawing serves the PDF (a millimetre as a millimetre) and any zoom on screen.

#include <cstdint>
#include <string>
#include <vector>

#include "layout/compile.h"

class QPainter;

namespace qvprt::proof {

// One piece of material between two cuts.
struct StripCopy {
    int row = 0;  // 段号: the record's place in the job, from 1
    const model::SegmentNode* record = nullptr;
    std::string text;  // GBK, the serial value in place of its code
    int length_dots = 0;
    int font_dots = 24;  // character height
};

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

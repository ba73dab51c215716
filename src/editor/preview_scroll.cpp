/*
 * The preview strip's scroll state is kept in 64-bit pixels. Set recomputes the range, page step,
 * bar unit and clamped position from the picture and window widths. Apply then moves the position
 * for a scroll request, and BarValue and FromBar convert between pixels and the toolkit's int bar.
 * PreviewAdjuster remembers the width and marker it last acted on, so the timer scrolls only when
 * one of them moved.
 */
#include "editor/preview_scroll.h"

#include <algorithm>

namespace qvprt::editor {

namespace {
constexpr std::int64_t kBarLimit = 0x7fffffff;
constexpr std::int64_t kBarSteps = std::int64_t{1} << 30;
}  // namespace

void PreviewScroll::Set(std::int64_t width, std::int64_t window_width, std::int64_t position) {
    // The last position shows the picture's last window-width, not an empty strip beyond it.
    maximum_ = std::max<std::int64_t>(width - std::max<std::int64_t>(window_width, 0), 0);
    // A window narrower than 10 pixels gives a page of 0, so page steps leave the position where
    // it is and Apply answers false.
    page_ = std::max<std::int64_t>(window_width / 10, 0);
    // Worked number: a maximum of 3,000,000,000 pixels is past the int limit, so unit =
    // ceil(3,000,000,000 / 2^30) = 3, and the bar's largest value is 1,000,000,000.
    unit_ = maximum_ <= kBarLimit ? 1 : (maximum_ + kBarSteps - 1) / kBarSteps;
    position_ = std::clamp<std::int64_t>(position, 0, maximum_);
}

std::int64_t PreviewScroll::FromBar(int value) const {
    // BarValue rounds up, so value times unit can pass the maximum by less than one unit; the
    // clamp brings it back to the end.
    return std::clamp<std::int64_t>(std::int64_t{value} * unit_, 0, maximum_);
}

bool PreviewScroll::Apply(ScrollRequest request, std::int64_t thumb) {
    std::int64_t p = position_;
    switch (request) {
        case ScrollRequest::LineLeft:
            p -= unit_;
            break;
        case ScrollRequest::LineRight:
            p += unit_;
            break;
        case ScrollRequest::PageLeft:
            p -= page_;
            break;
        case ScrollRequest::PageRight:
            p += page_;
            break;
        case ScrollRequest::ToLeft:
            p = 0;
            break;
        case ScrollRequest::ToRight:
            p = maximum_;
            break;
        case ScrollRequest::Thumb:
            p = std::clamp<std::int64_t>(thumb, 0, maximum_);
            break;
    }
    // Overshooting steps are refused, not clamped: with maximum 10 and position 9, PageRight with
    // page 5 gives 14 and nothing moves.
    if (p < 0 || p > maximum_ || p == position_) {
        return false;
    }
    position_ = p;
    return true;
}

std::optional<std::int64_t> PreviewAdjuster::Adjust(std::int64_t content_width, std::int64_t mark_x,
                                                    std::int64_t window_width) {
    // A zero width is not recorded, so the first nonzero width that follows still acts.
    if ((content_width == last_width_ && mark_x == last_mark_x_) || content_width == 0) {
        return std::nullopt;
    }
    last_width_ = content_width;
    last_mark_x_ = mark_x;
    return content_width <= window_width ? 0 : mark_x;
}

}  // namespace qvprt::editor

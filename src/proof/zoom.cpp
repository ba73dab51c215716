/*
 * Turns zoom percentages into steps and pixel scales with pure functions, keeping kStandardZoom
 * apart from the numeric range.
 */
#include "proof/zoom.h"

#include <algorithm>
#include <cmath>

#include "model/job_settings.h"

namespace qvprt::proof {
namespace {
// Where kStandardZoom sorts among the steps.
constexpr int kStandardRank = 99;

// Ranking 0 as 99 puts the standard zoom between 75 and 100, so zooming in from it gives 100 and
// zooming out gives 75.
int rank(int percent) {
    return percent == kStandardZoom ? kStandardRank : percent;
}
}  // namespace

int clamp_zoom(int percent) {
    return percent == kStandardZoom ? kStandardZoom : std::clamp(percent, kMinZoom, kMaxZoom);
}

int zoom_in(int percent) {
    for (const int z : kZoomSteps) {
        if (z > rank(percent)) {
            return z;
        }
    }
    // Only a value at or above 800 finds no larger step; clamping then returns 800.
    return clamp_zoom(percent);
}

int zoom_out(int percent) {
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
        if (*it < rank(percent)) {
            return *it;
        }
    }
    return clamp_zoom(percent);
}

double sane_calibration(double stored) {
    return std::isfinite(stored) && stored > 0.2 && stored < 5.0 ? stored : 1.0;
}

double recalibrated(double current, double measured_mm) {
    if (!std::isfinite(measured_mm) || measured_mm <= 0) {
        return current;
    }
    // A bar drawn as 100 mm that measures 104 mm at calibration 1 gives about 0.9615; a result
    // outside 0.2 to 5 falls back to 1.
    return sane_calibration(current * 100.0 / measured_mm);
}

double pixels_per_mm(double physical_dpi, double calibration) {
    const double dpi =
        std::isfinite(physical_dpi) && physical_dpi > 0 ? physical_dpi : kFallbackDpi;
    return dpi / 25.4 * sane_calibration(calibration);
}

double pixels_per_dot(double pixels_per_mm, int percent) {
    return pixels_per_mm / model::dots_per_mm * clamp_zoom(percent) / 100.0;
}

int fit_zoom(double room_pixels, double dots, double pixels_per_mm) {
    if (dots <= 0 || pixels_per_mm <= 0 || room_pixels <= 0) {
        return 100;
    }
    // This is the percent at which `dots` span exactly room_pixels; it is truncated toward zero
    // before clamping, and nonsensical inputs give 100.
    const double percent = room_pixels / (dots * pixels_per_mm / model::dots_per_mm) * 100.0;
    return std::clamp(static_cast<int>(percent), kMinZoom, kMaxZoom);
}

}  // namespace qvprt::proof

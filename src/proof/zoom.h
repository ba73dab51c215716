#pragma once
// How a zoom percentage becomes screen pixels per printer dot, and how the zoom steps. At 100 % a
// millimetre of tube is a millimetre on the screen: the screen's physical resolution as the
// platform reports it, times the user's calibration against a real ruler. The preview strip and
// the 1:1 window both follow these rules.

#include <cstdint>
#include <iterator>

namespace qvprt::proof {

inline constexpr int kZoomSteps[] = {25, 50, 75, 100, 150, 200, 300, 400, 600, 800};
inline constexpr int kMinZoom = kZoomSteps[0];
inline constexpr int kMaxZoom = kZoomSteps[std::size(kZoomSteps) - 1];
// The strip's own look, before it had a zoom: screen pixels, text boxes and ticks. It sorts
// between 75 % and 100 % when stepping, near the size it shows on a usual screen.
inline constexpr int kStandardZoom = 0;
// Used where a screen reports no physical size.
inline constexpr double kFallbackDpi = 96.0;

// A stored or asked-for zoom brought into range; kStandardZoom stays what it is.
int clamp_zoom(int percent);
// The next step in, or out; the ends stay where they are.
int zoom_in(int percent);
int zoom_out(int percent);

// A stored calibration, or 1 where it is missing or absurd (a screen is not off by a factor 5).
double sane_calibration(double stored);
// The calibration after the user measured `measured_mm` on a bar drawn as 100 mm with `current`;
// `current` itself for a measurement that cannot be one.
double recalibrated(double current, double measured_mm);
// Screen pixels per millimetre at 100 %.
double pixels_per_mm(double physical_dpi, double calibration);
// Screen pixels per printer dot at `percent`.
double pixels_per_dot(double pixels_per_mm, int percent);
// The zoom at which `dots` fill `room_pixels`, clamped into range.
int fit_zoom(double room_pixels, double dots, double pixels_per_mm);

}  // namespace qvprt::proof

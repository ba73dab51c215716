#include "proof/zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qvprt::proof {
namespace {

TEST(Zoom, StepsInAndOutStopAtTheEndsAndLeaveTheStandardLookBetween75And100) {
    struct Case {
        int from, in, out;
    };
    const Case cases[] = {
        {100, 150, 75},           {25, 50, 25}, {800, 800, 600}, {137, 150, 100},
        {kStandardZoom, 100, 75}, {5, 25, 25},  // a stored 5 is taken as 25
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zoom_in(c.from), c.in) << c.from;
        EXPECT_EQ(zoom_out(c.from), c.out) << c.from;
    }
    EXPECT_EQ(clamp_zoom(kStandardZoom), kStandardZoom);
    EXPECT_EQ(clamp_zoom(-3), kMinZoom);
    EXPECT_EQ(clamp_zoom(100000), kMaxZoom);
}

TEST(Zoom, HundredPercentIsAMillimetreOnTheScreenAsCalibrated) {
    // 96 dpi: 3.78 px per mm, 12 dots per mm.
    EXPECT_NEAR(pixels_per_mm(96, 1.0), 96 / 25.4, 1e-9);
    EXPECT_NEAR(pixels_per_dot(pixels_per_mm(96, 1.0), 100) * 12, 96 / 25.4, 1e-9);
    EXPECT_NEAR(pixels_per_dot(pixels_per_mm(96, 1.0), 400), 4 * 96 / 25.4 / 12, 1e-9);
    EXPECT_NEAR(pixels_per_mm(96, 1.25), 1.25 * 96 / 25.4, 1e-9);
    // A screen that reports no size is taken as 96 dpi; a stored calibration that cannot be one
    // is ignored.
    for (const double dpi : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_NEAR(pixels_per_mm(dpi, 1.0), 96 / 25.4, 1e-9) << dpi;
    }
    for (const double c : {0.0, -2.0, 0.1, 7.0, std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(sane_calibration(c), 1.0) << c;
    }
}

TEST(Zoom, ARulerMeasurementCorrectsTheCalibration) {
    // The bar drawn as 100 mm measured 80 mm: the screen draws too small by 0.8.
    EXPECT_NEAR(recalibrated(1.0, 80.0), 1.25, 1e-9);
    EXPECT_NEAR(recalibrated(1.25, 100.0), 1.25, 1e-9);
    EXPECT_NEAR(recalibrated(1.25, 125.0), 1.0, 1e-9);
    EXPECT_EQ(recalibrated(1.25, 0.0), 1.25);
    EXPECT_EQ(recalibrated(1.25, -5.0), 1.25);
}

TEST(Zoom, FitMakesTheDotsFillTheRoom) {
    const double ppmm = pixels_per_mm(96, 1.0);
    // 108 dots (9 mm) in 68 px: 9 mm is 34 px at 100 %.
    EXPECT_EQ(fit_zoom(68, 108, ppmm), 199);
    EXPECT_EQ(fit_zoom(5, 108, ppmm), kMinZoom);
    EXPECT_EQ(fit_zoom(100000, 108, ppmm), kMaxZoom);
    EXPECT_EQ(fit_zoom(68, 0, ppmm), 100);
}

}  // namespace
}  // namespace qvprt::proof

/*
 * Checks natural_compare through the sign of its result: every pair is compared in both orders,
 * and a wire list sorted with it must match a fixed order. The cases expect digit runs to compare
 * by value with leading zeros ignored ("007" equals "7", "W2" before "W10"), and "-" and digits to
 * come before letters.
 */
#include "text/natural_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qvprt::text {
namespace {

// Folds any result to -1, 0 or 1, e.g. 7 becomes 1, since only the sign is checked.
int sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(NaturalOrder, Pairs) {
    struct Case {
        const char* a;
        const char* b;
        int want;
    };
    const Case cases[] = {
        {"W2", "W10", -1},
        {"1-2", "1-10", -1},
        {"X1:9", "X1:10", -1},
        {"A1", "A01", 0},
        {"-A1", "1", -1},
        {"1", "A1", -1},
        {"", "0", -1},
        {"10mm²", "10mm²k", -1},
        {"2A", "10A", -1},
        {"007", "7", 0},
        {"9", "10", -1},
        {"Ä", "Z", 1},
        {"12345678901234567890", "12345678901234567891", -1},
        {"a0b", "a00c", -1},
        {"x", "x", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, sign(natural_compare(c.a, c.b))) << c.a << " vs " << c.b;
        // Swapping the arguments must negate the sign; for the equal cases both orders must give
        // 0.
        EXPECT_EQ(-c.want, sign(natural_compare(c.b, c.a))) << c.b << " vs " << c.a;
    }
}

TEST(NaturalOrder, SortsAWireList) {
    std::vector<std::string> v{"W10", "W2", "1-10", "PE", "1-2", "W1", "-A1", "A1"};
    std::stable_sort(v.begin(), v.end(), [](const std::string& a, const std::string& b) {
        return natural_compare(a, b) < 0;
    });
    // "-A1" sorts first and digit-led names precede letters; within each prefix the numbers go by
    // value.
    EXPECT_EQ((std::vector<std::string>{"-A1", "1-2", "1-10", "A1", "PE", "W1", "W2", "W10"}), v);
}

}  // namespace
}  // namespace qvprt::text

#include "text/natural_order.h"

namespace qvprt::text {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The digit run that starts at `at`, without its leading zeros; `at` moves past the run.
std::string_view digit_run(std::string_view s, std::size_t& at) {
    while (at < s.size() && s[at] == '0') {
        ++at;
    }
    const std::size_t from = at;
    while (at < s.size() && is_digit(s[at])) {
        ++at;
    }
    return s.substr(from, at - from);
}

}  // namespace

int natural_compare(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            const std::string_view x = digit_run(a, i);
            const std::string_view y = digit_run(b, j);
            // Without leading zeros, the longer run is the larger number.
            if (x.size() != y.size()) {
                return x.size() < y.size() ? -1 : 1;
            }
            if (const int c = x.compare(y); c != 0) {
                return c;
            }
            continue;
        }
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[j]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (i < a.size()) {
        return 1;
    }
    return j < b.size() ? -1 : 0;
}

}  // namespace qvprt::text

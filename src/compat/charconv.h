#pragma once
// std::from_chars for double, which GCC 10's library (Debian 11) lacks; elsewhere the library's
// own.

#include <charconv>
#include <system_error>

#if !defined(__cpp_lib_to_chars)
#include <locale.h>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>
#endif

namespace qvprt::compat {

using std::from_chars;

#if !defined(__cpp_lib_to_chars)
// As std::from_chars with chars_format::general: no leading space or '+', no hexadecimal, the
// decimal point whatever the locale, and `value` untouched unless a number was read.
inline std::from_chars_result from_chars(const char* first, const char* last, double& value) {
    std::string text(first, last);
    // strtod would read "0x1A" whole; from_chars stops after the 0.
    if (const auto x = text.find_first_of("xX"); x != std::string::npos) {
        text.resize(x);
    }
    const char c = text.empty() ? ' ' : text.front();
    if (c == '+' || c == ' ' || (c >= '\t' && c <= '\r')) {
        return {first, std::errc::invalid_argument};
    }
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    char* end = nullptr;
    errno = 0;
    const double v = strtod_l(text.c_str(), &end, c_locale);
    if (end == text.c_str()) {
        return {first, std::errc::invalid_argument};
    }
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) {
        return {stop, std::errc::result_out_of_range};
    }
    value = v;
    return {stop, std::errc()};
}
#endif

}  // namespace qvprt::compat

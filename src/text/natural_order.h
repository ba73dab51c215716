#pragma once
// Natural order of texts such as wire numbers and terminal names: W2 before W10, X1:9 before
// X1:10. Works on UTF-8 (and on any text whose digits are ASCII), where byte order is code point
// order.

#include <string_view>

namespace qvprt::text {

// < 0, 0 or > 0. Runs of the digits 0-9 compare by value, so "A1" and "A01" are equal; a run of
// digits against another character compares as its first digit ("-A1" < "1" < "A1"); everything
// else by code point, and a text that is the start of the other comes first.
int natural_compare(std::string_view a, std::string_view b);

}  // namespace qvprt::text

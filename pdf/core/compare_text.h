// Locale comparison of 8-bit strings, as the string lists use it.
#pragma once

#include <string_view>

namespace pdf {

// -1 less, 0 equal, 1 greater; case-sensitive.
int CompareStrA(std::string_view s1, std::string_view s2);
// The same ignoring letter case.
int CompareTextA(std::string_view s1, std::string_view s2);

}  // namespace pdf

/*
 * Subtracts two from the platform collation's 1, 2 or 3 to give -1, 0 or 1.
 */
#include "pdf/core/compare_text.h"

#include "platform/runtime/collation.h"

namespace pdf {

int CompareStrA(std::string_view s1, std::string_view s2) { return platform::CompareStringA(s1, s2, false) - 2; }

int CompareTextA(std::string_view s1, std::string_view s2) { return platform::CompareStringA(s1, s2, true) - 2; }

}  // namespace pdf

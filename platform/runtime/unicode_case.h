// Unicode case mapping of UTF-16 text, the same under any process locale.
#pragma once

#include <string>

namespace platform {

// Simple (one-to-one) upper-case mapping of every character; the result has
// the same length as text, unit for unit, so positions carry over.
std::u16string UnicodeUpperCase(const std::u16string& text);

}  // namespace platform

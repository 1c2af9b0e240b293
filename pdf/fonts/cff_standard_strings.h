// The 391 predefined strings of the Compact Font Format, by SID.
#pragma once

#include <cstdint>
#include <string_view>

namespace pdf {

inline constexpr int32_t kCFFStandardStringCount = 391;

// The standard string of SID 0..390; empty outside that range.
std::string_view CFFStandardString(int32_t SID);

}  // namespace pdf

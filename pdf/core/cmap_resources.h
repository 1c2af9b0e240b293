// The compressed predefined CMap tables built into the program (zlib streams
// of packed CMaps, made at build time by resources/cmap_data_gen.cpp).
#pragma once

#include <cstdint>
#include <string_view>

namespace pdf {

// The resource of number ResID (11101 to 11108); empty for any other number.
std::string_view PredefinedCMapResource(int32_t ResID);

}  // namespace pdf

// The compressed predefined CMap tables built into the program (zlib streams
// of packed CMaps, made at build time by resources/cmap_data_gen.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pdf {

// The resource of number ResID; empty for a number that is not built in.
std::string_view PredefinedCMapResource(int32_t ResID);

// One horizontal predefined CMap: its name, the ordering of its character
// collection ("Japan1", "GB1", "CNS1", "Korea1") and the resource that maps
// its codes to CIDs.
struct TPredefinedCMapEntry {
  std::string_view Name;
  std::string_view Ordering;
  int32_t ResID;
};

// Every horizontal predefined CMap built in.
std::span<const TPredefinedCMapEntry> PredefinedCMapIndex();

}  // namespace pdf

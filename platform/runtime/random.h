// Unpredictable numbers from the kernel's random source, for values that must
// not repeat between runs (cipher initialisation vectors, identifiers).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Fills count bytes; raises std::system_error when the kernel refuses.
void RandomBytes(void* buffer, std::size_t count);

// A uniformly distributed value from 0 to bound - 1; bound must not be 0
// (std::invalid_argument).
std::uint32_t RandomBelow(std::uint32_t bound);

}  // namespace platform

// Byte-string helpers for writing test vectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace testsupport {

// The bytes of the given values, each taken modulo 256.
std::string Bytes(std::initializer_list<int> values);
// Lower-case hexadecimal text of bytes.
std::string ToHex(std::string_view bytes);
// Bytes of hexadecimal text (pairs of digits; anything else is skipped).
std::string FromHex(std::string_view hex);
// Little-endian values at At of D; out of range throws std::out_of_range.
uint16_t LittleU16(const std::string& D, size_t At);
uint32_t LittleU32(const std::string& D, size_t At);

}  // namespace testsupport

// MD5 (RFC 1321): the digest of the standard security handler's keys and
// passwords, of new file identifiers and of unique identifiers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pdf {

// The 16 digest bytes in the order RFC 1321 outputs them.
using TMD5Digest = std::array<std::uint8_t, 16>;

TMD5Digest MD5OfString(const std::string& S);
// 32 lower-case hexadecimal digits, two per byte in byte order.
std::string MD5DigestToHex(const TMD5Digest& Digest);
// The 16 digest bytes as a byte string.
std::string MD5DigestToStr(const TMD5Digest& Digest);

}  // namespace pdf

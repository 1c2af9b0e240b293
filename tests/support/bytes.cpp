/*
 * Converts between raw byte strings, hexadecimal text and little-endian integers, so that tests
 * can spell out binary data readably.
 */
#include "tests/support/bytes.h"

namespace testsupport {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  s.reserve(values.size());
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

std::string ToHex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // Unsigned, because a negative char would index before the start of kHex.
  for (unsigned char c : bytes) {
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  return hex;
}

std::string FromHex(std::string_view hex) {
  std::string bytes;
  // The pending high digit, or -1 between pairs. Skipped characters leave it alone, so "4 1" still
  // gives the byte 0x41; an odd last digit is dropped.
  int high = -1;
  for (char c : hex) {
    const int digit = HexDigit(c);
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + digit));
      high = -1;
    }
  }
  return bytes;
}

uint16_t LittleU16(const std::string& D, size_t At) {
  return static_cast<uint16_t>(static_cast<uint8_t>(D.at(At)) | static_cast<uint8_t>(D.at(At + 1)) << 8);
}

uint32_t LittleU32(const std::string& D, size_t At) {
  // Bytes 78 56 34 12 give 0x5678 | 0x1234 << 16 = 0x12345678.
  return LittleU16(D, At) | static_cast<uint32_t>(LittleU16(D, At + 2)) << 16;
}

}  // namespace testsupport

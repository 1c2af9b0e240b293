// The PDFDocEncoding character set: the Unicode value of each of its 256 codes.
#pragma once

#include <array>
#include <cstdint>

namespace pdf {

// Read-only; codes without a character (127, 159, 173) give U+FFFD.
const std::array<char16_t, 256>& PDFDocEncodingTable();

inline char16_t PDFDocCodeToUnicode(uint8_t Code) { return PDFDocEncodingTable()[Code]; }

}  // namespace pdf

// The engine's everyday conversions between byte strings and UTF-16 text,
// built on the platform's strict transcoders.
#pragma once

#include <cstddef>
#include <string>

namespace pdf {

// Malformed input becomes U+FFFD; a leading byte-order mark is dropped.
std::u16string UTF8ToWide(const std::string& S);
// True when the whole text is well-formed UTF-8 without errors.
bool IsValidUTF8(const std::string& S);
// UTF-8 without a byte-order mark; invalid items become U+FFFD. A length
// prefix (see DecodeLengthPrefixedWide) is removed first.
std::string WideToUTF8(const std::u16string& S);
// Text beginning with the bytes FE FF is UTF-16BE, anything else UTF-8.
std::u16string TextBytesToWide(const std::string& S);
// Bytes 0..126 kept, 127..255 become U+FFFD.
std::u16string ASCIIToWide(const std::string& S);
// Units up to 255 as bytes; the others are left out.
std::string WideToLatin1(const std::u16string& S);

// The bytes of S from index From read as unit pairs, without any check. A
// big-endian odd last byte becomes the high byte of a final unit whose low
// byte is 0; a little-endian one is dropped.
std::u16string UnitsFromBytes(const std::string& S, size_t From, bool BigEndian);

}  // namespace pdf

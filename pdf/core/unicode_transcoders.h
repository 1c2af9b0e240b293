// Strict Unicode transcoders between UTF-8 and UTF-16 in either byte order,
// and the engine's everyday conversions built on them.
//
// A big-endian UTF-16 string is held in a std::u16string with the two bytes of
// every unit exchanged, so that on a little-endian machine its memory holds
// the big-endian byte sequence: U+0041 is stored as the unit 0x4100.
//
// Parameters of the transcoders (8-bit values, kept open as in the callers):
//   SourceForm  1 UTF-16LE, 2 UTF-16BE (surrogate pairs decoded),
//               3 UCS-2LE, 4 UCS-2BE (every surrogate unit is an error);
//               any other value converts nothing and fails.
//   TargetForm  1 UTF-16LE, 2 UTF-16BE (up to U+10FFFF), 3 UCS-2LE,
//               4 UCS-2BE (up to U+FFFF); 0 converts nothing and fails;
//               other values accept only U+0000 and write little-endian.
//   BOMMode     0 keep a U+FEFF that would be the first unit written,
//               1 drop it, 2 write a byte-order mark first (after which a
//               U+FEFF of the source is an ordinary character).
//   ErrorMode   0 stop and fail, leaving only the mark of BOMMode 2;
//               1 stop and fail, keeping what was converted; 2 skip the item;
//               3 write U+FFFD in its place; larger values write the decoded
//               value unchanged.
// A decoded value is an error when it is U+FFFD (what every malformed
// sequence decodes to), lies beyond the target's range, is a surrogate, has
// FFFE or FFFF as its low 16 bits, or lies in U+FDD0..U+FDEF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pdf {

// Abort set converts nothing and fails.
bool UTF8ToUTF16(const std::string& Source, std::u16string& Dest, bool Abort, uint8_t ErrorMode,
                 uint8_t BOMMode, uint8_t TargetForm);
bool UTF16ToUTF16(const std::u16string& Source, std::u16string& Dest, uint8_t SourceForm,
                  uint8_t ErrorMode, uint8_t BOMMode, uint8_t TargetForm);
// TargetFlag must be 0; any other value converts nothing and fails.
bool UTF16ToUTF8(const std::u16string& Source, std::string& Dest, uint8_t SourceForm,
                 uint8_t ErrorMode, uint8_t BOMMode, uint8_t TargetFlag);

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

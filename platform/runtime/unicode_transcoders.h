// Unicode transcoders between UTF-8 and UTF-16 in either byte order: the
// strict ones with their modes, and the lenient conversions of file names.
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

#include <cstdint>
#include <string>

namespace platform {

// The forms of SourceForm and TargetForm.
inline constexpr uint8_t kUTF16LE = 1;
inline constexpr uint8_t kUTF16BE = 2;
inline constexpr uint8_t kUCS2LE = 3;
inline constexpr uint8_t kUCS2BE = 4;

// Abort set converts nothing and fails.
bool UTF8ToUTF16(const std::string& Source, std::u16string& Dest, bool Abort, uint8_t ErrorMode, uint8_t BOMMode,
                 uint8_t TargetForm);
bool UTF16ToUTF16(const std::u16string& Source, std::u16string& Dest, uint8_t SourceForm, uint8_t ErrorMode,
                  uint8_t BOMMode, uint8_t TargetForm);
// TargetFlag must be 0; any other value converts nothing and fails.
bool UTF16ToUTF8(const std::u16string& Source, std::string& Dest, uint8_t SourceForm, uint8_t ErrorMode,
                 uint8_t BOMMode, uint8_t TargetFlag);

// Appends the character Value to Text, as a surrogate pair beyond U+FFFF;
// false, appending nothing, for a surrogate or a value beyond Unicode,
// which name no character.
bool AppendCodePoint(char32_t Value, std::u16string& Text);

// UTF-16 names to UTF-8 paths and back. Every unpaired surrogate and every
// byte that starts no valid UTF-8 sequence becomes one U+FFFD; everything
// else, byte-order marks and noncharacters too, is kept.
std::string Utf16ToUtf8(const std::u16string& text);
std::u16string Utf8ToUtf16(const std::string& text);

// Paths as the system gives them to names and back, byte for byte: a path
// need not be UTF-8, and a file must open by the very bytes it was named by.
// Each byte that starts no valid UTF-8 sequence becomes the unpaired
// surrogate U+DC00 plus the byte (U+DC80..U+DCFF), and such a surrogate
// becomes its byte again; any other unpaired surrogate becomes U+FFFD.
std::u16string NameOfPath(const std::string& Path);
std::string PathOfName(const std::u16string& Name);
// A name for a terminal or a message: its UTF-8 form, with each control
// character (U+0000..U+001F, U+007F..U+009F) and each byte a path held that
// was not UTF-8 written as \xNN, so that nothing in a name moves the cursor,
// rings or changes colours, and a stray byte is still told apart.
std::string PrintableName(const std::u16string& Name);

}  // namespace platform

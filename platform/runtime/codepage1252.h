// Windows-1252, the single-byte code page that stands for the system's ANSI
// code page. Written from the public definition of the code page: the bytes
// 0x81, 0x8D, 0x8F, 0x90 and 0x9D are undefined.
#pragma once

#include <string>

namespace platform {

// The character of a byte; U+FFFD for the undefined bytes.
char16_t CodePage1252ToChar(unsigned char byte);
// The byte of a UTF-16 unit, or -1 when the code page has none.
int CharToCodePage1252(char16_t unit);

std::u16string CodePage1252ToUnicode(const std::string& bytes);
// Characters the code page lacks become "?", one per character (a surrogate
// pair counts as one).
std::string UnicodeToCodePage1252(const std::u16string& text);

}  // namespace platform

// Text helpers of the RTF writer: escaping of RTF text and font names, the
// charset of a code page, and how numbers and text become the file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace de {

// The system's ANSI code page: every byte of an RTF file is in it.
inline constexpr int32_t kAnsiCodePage = 1252;

// Doubles every backslash and escapes braces; a tab becomes \tab and
// other control characters are dropped, so that no text makes the file
// ill-formed.
std::u16string EscapeText(const std::u16string& Text);
// The text up to its first NUL: characters up to 255 through EscapeText,
// every other UTF-16 unit as a \u escape with "?" as its replacement.
std::u16string EscapeUnicodeText(const std::u16string& Text);
// Escaped text read back as the characters it stands for: escaped
// backslashes and braces and \u escapes (with the "?" after them) become
// their characters, everything else stays as it is. At[i] is where the
// escape of Text[i] begins in the escaped text; a last entry holds its length.
struct TUnescapedText {
  std::u16string Text;
  std::vector<size_t> At;
};
TUnescapedText UnescapeText(const std::u16string& Escaped);
// A font table name: EscapeText (a tab dropped as well), and ";" (which
// ends an entry) as a hex escape.
std::u16string EscapeFontName(const std::u16string& Name);
// The font charset written for a Windows code page; 0 for one not listed.
int32_t CharsetOfCodePage(int32_t CodePage);
// Decimal digits, independent of the locale.
std::u16string IntToRTF(int64_t Value);
// The bytes of RTF text in the ANSI code page.
std::string RTFToBytes(const std::u16string& Text);

}  // namespace de

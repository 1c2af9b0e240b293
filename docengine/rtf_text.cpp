#include "docengine/rtf_text.h"

#include <array>
#include <utility>

#include "platform/codepage1252.h"

namespace de {

namespace {

constexpr std::array<std::pair<int32_t, int32_t>, 16> CodePageCharsetTable = {{
    {1252, 0}, {932, 128}, {949, 129}, {1361, 130}, {936, 134}, {950, 136}, {1253, 161}, {1254, 162},
    {1258, 163}, {1255, 177}, {1256, 178}, {1257, 186}, {1251, 204}, {874, 222}, {1250, 238}, {1200, 0},
}};

// Control characters are no text of an RTF file: raw, they make it
// ill-formed for some readers and reach the documents converted from it. A
// tab keeps its meaning as the keyword; the others are dropped.
void AppendEscaped(std::u16string& Out, char16_t C, bool TabKeyword = true) {
  if (C < u' ') {
    if (C == u'\t' && TabKeyword) Out += u"\\tab ";
    return;
  }
  if (C == u'\\' || C == u'{' || C == u'}') Out += u'\\';
  Out += C;
}

}  // namespace

std::u16string EscapeText(const std::u16string& Text) {
  std::u16string Out;
  Out.reserve(Text.size());
  for (char16_t C : Text) AppendEscaped(Out, C);
  return Out;
}

std::u16string EscapeUnicodeText(const std::u16string& Text) {
  std::u16string Out;
  for (char16_t C : Text) {
    if (C == u'\0') break;
    if (C <= 255) {
      AppendEscaped(Out, C);
      continue;
    }
    // The keyword takes a signed 16-bit number.
    const int32_t N = C <= 32767 ? static_cast<int32_t>(C) : static_cast<int32_t>(C) - 65536;
    Out += u"\\u" + IntToRTF(N) + u"?";
  }
  return Out;
}

std::u16string EscapeFontName(const std::u16string& Name) {
  std::u16string Out;
  for (char16_t C : Name) {
    if (C == u';')
      Out += u"\\'3b";
    else
      AppendEscaped(Out, C, false);
  }
  return Out;
}

int32_t CharsetOfCodePage(int32_t CodePage) {
  for (const auto& [Page, Charset] : CodePageCharsetTable)
    if (Page == CodePage) return Charset;
  return 0;
}

std::u16string IntToRTF(int64_t Value) {
  const std::string Digits = std::to_string(Value);
  return std::u16string(Digits.begin(), Digits.end());
}

std::string RTFToBytes(const std::u16string& Text) { return platform::UnicodeToCodePage1252(Text); }

}  // namespace de

#include "docengine/rtf_text.h"

#include <array>
#include <utility>

#include "platform/runtime/codepage1252.h"

namespace de {

namespace {

// clang-format off
constexpr std::array<std::pair<int32_t, int32_t>, 16> CodePageCharsetTable = {{
    {1252, 0}, {932, 128}, {949, 129}, {1361, 130}, {936, 134}, {950, 136}, {1253, 161}, {1254, 162},
    {1258, 163}, {1255, 177}, {1256, 178}, {1257, 186}, {1251, 204}, {874, 222}, {1250, 238}, {1200, 0},
}};
// clang-format on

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

constexpr char16_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLowSurrogate(char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

// The keyword takes a signed 16-bit number.
void AppendUnicodeEscape(std::u16string& Out, char16_t C) {
  const int32_t n = C <= 32767 ? static_cast<int32_t>(C) : static_cast<int32_t>(C) - 65536;
  Out += u"\\u" + IntToRTF(n) + u"?";
}

}  // namespace

std::u16string EscapeText(const std::u16string& Text) {
  std::u16string out;
  out.reserve(Text.size());
  for (char16_t c : Text) AppendEscaped(out, c);
  return out;
}

std::u16string EscapeUnicodeText(const std::u16string& Text) {
  std::u16string out;
  for (size_t i = 0; i < Text.size() && Text[i] != u'\0'; ++i) {
    char16_t c = Text[i];
    if (c <= 255) {
      AppendEscaped(out, c);
      continue;
    }
    // A reader joins the two escapes of a pair into one character; half a
    // pair would leave it a unit that is no character at all.
    if (IsHighSurrogate(c) && i + 1 < Text.size() && IsLowSurrogate(Text[i + 1])) {
      AppendUnicodeEscape(out, c);
      c = Text[++i];
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      c = kReplacementCharacter;
    }
    AppendUnicodeEscape(out, c);
  }
  return out;
}

std::u16string EscapeFontName(const std::u16string& Name) {
  std::u16string out;
  for (char16_t c : Name) {
    if (c == u';')
      out += u"\\'3b";
    else
      AppendEscaped(out, c, false);
  }
  return out;
}

int32_t CharsetOfCodePage(int32_t CodePage) {
  for (const auto& [page, charset] : CodePageCharsetTable)
    if (page == CodePage) return charset;
  return 0;
}

std::u16string IntToRTF(int64_t Value) {
  const std::string digits = std::to_string(Value);
  return std::u16string(digits.begin(), digits.end());
}

std::string RTFToBytes(const std::u16string& Text) { return platform::UnicodeToCodePage1252(Text); }

}  // namespace de

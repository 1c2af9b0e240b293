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

namespace {

bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

// The code unit of a \u escape whose number starts at From (after "\u"), and
// where the escape ends; none when no number in the keyword's range is there.
bool ReadUnicodeEscape(const std::u16string& Escaped, size_t From, char16_t& Unit, size_t& End) {
  size_t i = From;
  const bool negative = i < Escaped.size() && Escaped[i] == u'-';
  if (negative) ++i;
  int32_t value = 0;
  const size_t digits = i;
  // Six digits reach past the keyword's range, and no further.
  while (i < Escaped.size() && IsDigit(Escaped[i]) && i - digits < 6) value = value * 10 + (Escaped[i++] - u'0');
  if (i == digits || (i < Escaped.size() && IsDigit(Escaped[i]))) return false;
  if (negative) value = -value;
  if (value < -32768 || value > 65535) return false;
  Unit = static_cast<char16_t>(value < 0 ? value + 65536 : value);
  End = i < Escaped.size() && Escaped[i] == u'?' ? i + 1 : i;
  return true;
}

}  // namespace

TUnescapedText UnescapeText(const std::u16string& Escaped) {
  TUnescapedText out;
  out.Text.reserve(Escaped.size());
  out.At.reserve(Escaped.size() + 1);
  for (size_t i = 0; i < Escaped.size();) {
    out.At.push_back(i);
    const char16_t next = i + 1 < Escaped.size() ? Escaped[i + 1] : u'\0';
    if (Escaped[i] == u'\\' && (next == u'\\' || next == u'{' || next == u'}')) {
      out.Text += next;
      i += 2;
      continue;
    }
    char16_t unit = 0;
    size_t end = 0;
    if (Escaped[i] == u'\\' && next == u'u' && ReadUnicodeEscape(Escaped, i + 2, unit, end)) {
      out.Text += unit;
      i = end;
      continue;
    }
    out.Text += Escaped[i++];
  }
  out.At.push_back(Escaped.size());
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

#include "pdf/text/text_run_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "pdf/core/numbers.h"

namespace pdf {

namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";

// Each byte becomes the unit of the same value.
void AppendBytes(std::u16string& Out, const std::string& Bytes) {
  for (const char c : Bytes) Out += static_cast<char16_t>(static_cast<unsigned char>(c));
}

void AppendNumber(std::u16string& Out, double Value, int Decimals) { AppendBytes(Out, PDFFloatToStr(Value, Decimals)); }

// Numbers are written with "." whatever the locale; anything that is not one
// whole finite number reads as 0.
double ReadNumber(std::u16string_view Field) {
  std::string ascii;
  for (const char16_t c : Field) {
    if (c > 0x7F) return 0.0;
    ascii += static_cast<char>(c);
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value)) return 0.0;
  return value;
}

// The field before the first comma of Rest, taken off Rest with its comma;
// empty, with Rest kept, when there is no comma.
std::u16string_view TakeField(std::u16string_view& Rest) {
  const size_t comma = Rest.find(u',');
  if (comma == std::u16string_view::npos) return {};
  const std::u16string_view field = Rest.substr(0, comma);
  Rest.remove_prefix(comma + 1);
  return field;
}

void ReplaceAll(std::u16string& Text, std::u16string_view From, std::u16string_view To) {
  for (size_t at = Text.find(From); at != std::u16string::npos; at = Text.find(From, at + To.size()))
    Text.replace(at, From.size(), To);
}

// The text field runs from its opening quote to the line's last quote.
std::u16string ReadTextField(std::u16string_view Rest) {
  const size_t start = !Rest.empty() && Rest[0] == u'"' ? 1 : 0;
  size_t end = Rest.rfind(u'"');
  if (end == std::u16string_view::npos || end < start) end = Rest.size();
  std::u16string text(Rest.substr(start, end - start));
  ReplaceAll(text, u"\\\"", u"\"");
  ReplaceAll(text, u"\u9229?", u"?");
  return text;
}

std::u16string_view Piece(std::u16string_view Text, size_t Pos) {
  return Pos < Text.size() ? Text.substr(Pos, 2) : std::u16string_view();
}

}  // namespace

void AppendTextRunText(std::u16string& Out, std::u16string_view Text) {
  for (const char16_t c : Text) {
    if (c == u'\r') {
      Out += u' ';
      continue;
    }
    if (c == u'"') Out += u'\\';
    Out += c;
  }
}

void AppendTextRunLine(std::u16string& Out, const TPDFTextRunLine& Line) {
  Out += u'"';
  Out += Line.FontName;
  Out += u"\",";
  Out += Line.Color;
  Out += u',';
  AppendNumber(Out, Line.TextSize, 2);
  for (const TPDFDoublePoint& p : Line.Corners) {
    Out += u',';
    AppendNumber(Out, p.X, 4);
    Out += u',';
    AppendNumber(Out, p.Y, 4);
  }
  Out += u",\"";
  AppendTextRunText(Out, Line.Text);
  Out += u'"';
  Out += kLineEnd;
}

TPDFTextRunLine ReadTextRunLine(std::u16string_view Line) {
  TPDFTextRunLine run;
  // The font name is not escaped: it ends at the first quote before a comma.
  const size_t nameEnd = Line.find(u"\",");
  std::u16string_view rest;
  if (nameEnd != std::u16string_view::npos) {
    if (nameEnd > 0) run.FontName = Line.substr(1, nameEnd - 1);
    rest = Line.substr(nameEnd + 2);
  } else {
    rest = Line.substr(std::min<size_t>(3, Line.size()));
  }
  run.Color = TakeField(rest);
  run.TextSize = ReadNumber(TakeField(rest));
  for (TPDFDoublePoint& corner : run.Corners) {
    corner.X = ReadNumber(TakeField(rest));
    corner.Y = ReadNumber(TakeField(rest));
  }
  run.Text = ReadTextField(rest);
  return run;
}

std::vector<std::u16string> SplitTextRunLines(std::u16string_view Text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start < Text.size()) {
    size_t end = Text.find(kLineEnd, start);
    if (end == std::u16string_view::npos) end = Text.size();
    if (end > start) lines.emplace_back(Text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string TextRunColor(uint32_t Color) {
  // Written digit by digit: every shown string asks for its colour, and a
  // formatted print cost more than the rest of setting up its run.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text(7, '#');
  for (size_t i = 0; i < 3; ++i) {
    const uint32_t byte = (Color >> (8 * i)) & 0xFF;
    text[1 + 2 * i] = kHex[byte >> 4];
    text[2 + 2 * i] = kHex[byte & 0xF];
  }
  return text;
}

std::string TextRunCMYKColor(int Cyan, int Magenta, int Yellow, int Black) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02X%02X%02X%02X", Cyan, Magenta, Yellow, Black);
  return buffer;
}

platform::TColor TextRunColorValue(std::u16string_view Text, platform::TColor Default) {
  if (Text.empty() || Text[0] != u'#') return platform::clNone;
  // "#RRGGBB" read as the number BBGGRR puts red in the low byte.
  std::u16string digits(Piece(Text, 5));
  digits += Piece(Text, 3);
  digits += Piece(Text, 1);
  if (digits.empty()) return Default;
  platform::TColor value = 0;
  for (const char16_t c : digits) {
    uint32_t nibble;
    if (c >= u'0' && c <= u'9') {
      nibble = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
      nibble = c - u'a' + 10u;
    } else if (c >= u'A' && c <= u'F') {
      nibble = c - u'A' + 10u;
    } else {
      return Default;
    }
    value = value << 4 | nibble;
  }
  return value;
}

}  // namespace pdf

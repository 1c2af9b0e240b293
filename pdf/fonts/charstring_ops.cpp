/*
 * Turns drawing operations into text entries such as "name(10,-5)" and splits them again.
 * AppendOperation formats each argument through NumberText, and ParseOperation reads the numbers
 * back. Normalized rounds a value to the same six decimals, so computed and reread coordinates can
 * agree.
 */
#include "pdf/fonts/charstring_ops.h"

#include <charconv>
#include <cmath>

#include "pdf/core/font_const.h"
#include "pdf/core/numbers.h"

namespace pdf::charstring {

namespace {
constexpr double kMaxMagnitude = 2147483647.0;
}  // namespace

// Whole numbers, nearly all of a glyph's, skip the general formatter.
std::string NumberText(double Value) {
  // The magnitude test keeps the int32_t cast defined; NaN and infinities fail the condition and
  // go to the general formatter.
  if (Value == std::trunc(Value) && std::fabs(Value) <= kMaxMagnitude) {
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, static_cast<int32_t>(Value)).ptr;
    return std::string(text, end);
  }
  return PDFFloatToStr(Value, 6);
}

double Normalized(double Value) {
  if (!std::isfinite(Value)) return 0;
  if (Value > kMaxMagnitude) return kMaxMagnitude;
  if (Value < -kMaxMagnitude) return -kMaxMagnitude;
  return std::nearbyint(Value * 1e6) / 1e6;
}

std::string StandardGlyphName(int32_t Code) {
  if (Code < 0 || Code > 255) return {};
  static const TPDFCharsetNames names = [] {
    TPDFCharsetNames n;
    GetCharsetNames(TPDFEncodingVector::peStandard, n);
    return n;
  }();
  // The table holds ".notdef" for free codes; it becomes empty here.
  const std::string& name = names[static_cast<size_t>(Code)];
  return name == ".notdef" ? std::string() : name;
}

void AppendOperation(std::vector<std::string>& Out, std::string_view Name, std::span<const double> Args,
                     std::string_view Tag) {
  std::string entry(Name);
  entry += '(';
  for (size_t i = 0; i < Args.size(); ++i) {
    if (i > 0) entry += ',';
    entry += NumberText(Args[i]);
  }
  entry += ')';
  entry += Tag;
  Out.push_back(std::move(entry));
}

size_t ParseOperation(std::string_view Entry, std::string_view& Name, double* Args, size_t Max) {
  // Clears all Max slots, so Args must have that much room and callers may read past the returned
  // count.
  for (size_t i = 0; i < Max; ++i) Args[i] = 0;
  size_t at = 0;
  while (at < Entry.size() && Entry[at] != '(') ++at;
  Name = Entry.substr(0, at);
  if (at == Entry.size()) return 0;
  size_t count = 0;
  // For "name(10,-5) x" this reads 10, then -5, and stops at ')', leaving the tag unread.
  for (size_t start = ++at; count < Max; start = ++at) {
    while (at < Entry.size() && Entry[at] != ',' && Entry[at] != ')') ++at;
    Args[count++] = PDFStrToFloat(std::string(Entry.substr(start, at - start)));
    if (at >= Entry.size() || Entry[at] == ')') break;
  }
  return count;
}

}  // namespace pdf::charstring

#include "pdf/fonts/charstring_ops.h"

#include <cmath>

#include "pdf/core/numbers.h"

namespace pdf::charstring {

namespace {
constexpr double kMaxMagnitude = 2147483647.0;
}  // namespace

std::string NumberText(double Value) { return PDFFloatToStr(Value, 6); }

double Normalized(double Value) {
  if (!std::isfinite(Value)) return 0;
  if (Value > kMaxMagnitude) return kMaxMagnitude;
  if (Value < -kMaxMagnitude) return -kMaxMagnitude;
  return std::nearbyint(Value * 1e6) / 1e6;
}

int32_t ToInt(double Value) {
  if (std::isnan(Value)) return 0;
  if (Value >= kMaxMagnitude) return INT32_MAX;
  if (Value <= -kMaxMagnitude - 1) return INT32_MIN;
  return static_cast<int32_t>(std::nearbyint(Value));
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
  const size_t open = Entry.find('(');
  Name = Entry.substr(0, open);
  for (size_t i = 0; i < Max; ++i) Args[i] = 0;
  if (open == std::string_view::npos) return 0;
  size_t at = open + 1, count = 0;
  while (count < Max && at <= Entry.size()) {
    const size_t end = Entry.find_first_of(",)", at);
    const std::string text(Entry.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    Args[count++] = PDFStrToFloat(text);
    if (end == std::string_view::npos || Entry[end] == ')') break;
    at = end + 1;
  }
  return count;
}

}  // namespace pdf::charstring

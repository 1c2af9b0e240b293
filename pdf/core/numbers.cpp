#include "pdf/core/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "pdf/core/byte_string.h"

namespace pdf {

namespace {

// Powers of ten are exact in long double up to 10^27 (5^27 < 2^64).
constexpr int kMaxExactDecimals = 27;

constexpr long double kPowersOfTen[kMaxExactDecimals + 1] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

constexpr double kFractionScale[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

constexpr long double kInt64Limit = 9223372036854775808.0L;  // 2^63

// A product beyond the 64-bit integers has no room for decimals: the value is
// written as its integer text, halves rounded to even. Such magnitudes are
// whole numbers already whenever Decimals is small.
std::string LargeProductText(double Value) {
  if (!std::isfinite(Value)) return "0";
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, std::nearbyint(Value), std::chars_format::fixed, 0);
  const std::string digits(text, result.ptr);
  return digits == "-0" ? "0" : digits;
}

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

bool IsPDFNumberText(std::string_view s) {
  const size_t minus = s.find('-');
  if (minus != std::string_view::npos && minus != 0) return false;
  bool point = false;
  for (const char c : s) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c != '-' && (c < '0' || c > '9')) {
      return false;
    }
  }
  return true;
}

int64_t Int64Or0(std::string_view s) {
  int64_t value = 0;
  return TryStrToInt64A(s, value) ? value : 0;
}

}  // namespace

std::string PDFFloatToStr(double Value, int Decimals) {
  const int places = std::max(Decimals, 0);
  if (places > kMaxExactDecimals) return LargeProductText(Value);
  // The product is formed and rounded in extended precision, halves to even.
  // rint rounds as nearbyint does but without saving the floating-point
  // environment, which costs more than the rest of the routine.
  const long double product = std::rint(static_cast<long double>(Value) * kPowersOfTen[places]);
  if (!(std::fabs(product) < kInt64Limit)) return LargeProductText(Value);
  const auto k = static_cast<int64_t>(product);
  if (k == 0) return "0";

  char buffer[48];
  char* const end = buffer + sizeof buffer;
  uint64_t magnitude = k < 0 ? 0 - static_cast<uint64_t>(k) : static_cast<uint64_t>(k);
  char* start = end;
  int written = 0;
  // Fraction digits first, trailing zeros dropped as they come.
  bool significant = false;
  for (; written < places; ++written) {
    const char digit = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    significant = significant || digit != '0';
    if (significant) *--start = digit;
  }
  if (significant) *--start = '.';
  do {
    *--start = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (k < 0) *--start = '-';
  return std::string(start, end);
}

std::string PDFFloatToStrPadded(double Value, int Width, int Decimals) {
  std::string text = PDFFloatToStr(Value, Decimals);
  // The sign is taken from the text, so a value that rounds to 0 gets no "-".
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  const int width = negative ? Width - 1 : Width;
  if (width > static_cast<int>(text.size())) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  return negative ? "-" + text : text;
}

bool IsPDFNumber(const std::string& S) { return IsPDFNumberText(TrimView(S)); }

double PDFStrToFloat(const std::string& S) {
  // Read what IsPDFNumber accepted: the text without its surrounding blanks.
  const std::string_view s = TrimView(S);
  if (!IsPDFNumberText(s)) return 0;
  const size_t point = s.find('.');
  if (point == std::string_view::npos) return static_cast<double>(Int64Or0(s));
  const double integer = std::fabs(static_cast<double>(Int64Or0(s.substr(0, point))));
  // At most nine fraction digits; later ones are ignored, not rounded.
  const std::string_view fraction = s.substr(point + 1, 9);
  const double value = integer + static_cast<double>(Int64Or0(fraction)) / kFractionScale[fraction.size()];
  return s.find('-') != std::string_view::npos ? -value : value;
}

void PDFStrToFloat(const std::string& S, double& Value) { Value = PDFStrToFloat(S); }

bool SameDouble(double A, double B) {
  if (A == B) return true;
  // The default tolerance: 1E-12 relative to the smaller magnitude, at least 1E-12.
  constexpr double kResolution = 1e-12;
  const double epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * kResolution, kResolution);
  return std::fabs(A - B) <= epsilon;
}

bool IsSingleNaN(uint32_t Bits) { return (Bits & 0x7F800000u) == 0x7F800000u && (Bits & 0x007FFFFFu) != 0; }

}  // namespace pdf

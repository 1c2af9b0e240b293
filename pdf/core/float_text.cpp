// The float conversions declared in byte_string.h. They never consult the
// process locale: "." is the decimal separator everywhere.
#include <charconv>
#include <cmath>
#include <vector>

#include "pdf/core/byte_string.h"

namespace pdf {

namespace {

// A finite magnitude as significant decimal digits: value = 0.Digits x 10^Point.
struct Decimal {
  // 123.45 is held as "12345" with Point 3, and 0.05 as "5" with Point -1, either one possibly
  // followed by zeros.
  std::string Digits;
  int Point = 0;
};

// Correctly rounded significant digits of a non-zero finite magnitude.
Decimal ToDecimal(double magnitude, int significant) {
  // Ample for the 15 or 17 digits the callers ask for plus a point and an exponent, so result.ec
  // is not checked.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                                    significant - 1);
  const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  const size_t e = text.find('e');
  Decimal d;
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') d.Digits += text[i];
  int exponent = 0;
  // from_chars takes a minus sign but not a plus, so only the plus is stepped over.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  // Scientific form has one digit before its point and Decimal has none, hence the one added.
  d.Point = exponent + 1;
  return d;
}

std::string NonFiniteText(double Value) {
  if (std::isnan(Value)) return "NAN";
  return Value < 0 ? "-INF" : "INF";
}

// Rounds to Decimals places (half away from zero) and splits into integer
// digits (no leading zeros, empty for zero) and exactly Decimals fraction digits.
void RoundToPlaces(double magnitude, int Decimals, std::string& integer, std::string& fraction) {
  integer.clear();
  fraction.assign(static_cast<size_t>(Decimals), '0');
  if (magnitude == 0) return;
  // Seventeen digits tell any two doubles apart, and the rounding is decided on them: 2.675 reads
  // 2.6749999999999998 and gives 2.67 at two places, while 0.125 is exact and gives 0.13.
  Decimal d = ToDecimal(magnitude, 17);
  const int keep = d.Point + Decimals;
  // The first digit lies beyond the one that decides the rounding, as with 0.004 at one place
  // (Point -2, keep -1), so the result stays zero.
  if (keep < 0) return;
  if (keep < static_cast<int>(d.Digits.size())) {
    const bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
    d.Digits.resize(static_cast<size_t>(keep));
    int i = keep - 1;
    // Carries through trailing nines, turning them to zeros, until a digit can take the one.
    for (; up && i >= 0 && d.Digits[static_cast<size_t>(i)] == '9'; --i) d.Digits[static_cast<size_t>(i)] = '0';
    if (up && i >= 0) ++d.Digits[static_cast<size_t>(i)];
    // The carry ran off the front, so the number gains a digit: 9.99 at one place becomes 10.0.
    // With keep 0 no digits are left and the new '1' is the whole result, as when 0.05 becomes
    // 0.1.
    if (up && i < 0) {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Point;
    }
  }
  // Pads with zeros when more places are wanted than there are digits, so that the indexing below
  // stays in range.
  d.Digits.resize(static_cast<size_t>(d.Point + Decimals), '0');
  if (d.Point > 0) integer = d.Digits.substr(0, static_cast<size_t>(d.Point));
  const size_t leading = integer.find_first_not_of('0');
  integer.erase(0, leading == std::string::npos ? integer.size() : leading);
  for (int i = 0; i < Decimals; ++i) {
    const int at = d.Point + i;
    // Places before the first digit keep the '0' set at the start: 0.05 at three places has Point
    // -1 and gives "050".
    if (at >= 0) fraction[static_cast<size_t>(i)] = d.Digits[static_cast<size_t>(at)];
  }
}

// One section of a picture, split at its decimal point. Each item is a
// placeholder ("0" or "#") or a run of literal bytes.
struct PictureItem {
  // Zero marks an item that holds literal text.
  char Placeholder = 0;
  std::string Literal;
};

// What ParsePicture finds in a section: "#,##0.0#" gives Thousands, MinInteger 1, MinFraction 1
// and MaxFraction 2.
struct Picture {
  std::vector<PictureItem> Integer, Fraction;
  bool Thousands = false;
  int MinInteger = 0, MinFraction = 0, MaxFraction = 0;
};

// Pictures come from the program, but bound them anyway.
constexpr int kMaxPictureDecimals = 18;

// Cuts at semicolons outside quotes, into three sections at most; later semicolons stay in the
// third as text. The quotes are kept because ParsePicture still needs them.
std::vector<std::string> SplitSections(const std::string& format) {
  std::vector<std::string> sections(1);
  char quote = 0;
  for (const char c : format) {
    if (quote == 0 && c == ';' && sections.size() < 3) {
      sections.emplace_back();
      continue;
    }
    if (c == '"' || c == '\'') quote = quote == 0 ? c : (quote == c ? 0 : quote);
    sections.back() += c;
  }
  return sections;
}

Picture ParsePicture(const std::string& section) {
  Picture p;
  bool afterPoint = false;
  auto literal = [&](char c) {
    auto& items = afterPoint ? p.Fraction : p.Integer;
    // Adjacent literal bytes share one item; a new one starts only after a placeholder or at the
    // beginning of a zone.
    if (items.empty() || items.back().Placeholder != 0) items.emplace_back();
    items.back().Literal += c;
  };
  for (size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (c == '"' || c == '\'') {
      const size_t close = section.find(c, i + 1);
      const size_t end = close == std::string::npos ? section.size() : close;
      for (size_t k = i + 1; k < end; ++k) literal(section[k]);
      // Leaves i on the closing quote, which the loop then steps over; without one, the rest of
      // the section is literal.
      i = end;
    } else if (c == '0' || c == '#') {
      // Further placeholders are dropped, which bounds the digits RoundToPlaces has to produce.
      if (afterPoint && p.MaxFraction == kMaxPictureDecimals) continue;
      (afterPoint ? p.Fraction : p.Integer).push_back(PictureItem{c, {}});
      if (afterPoint) ++p.MaxFraction;
      // A '0' also makes every place before it mandatory: ".#0" has MinFraction 2.
      if (afterPoint && c == '0') p.MinFraction = p.MaxFraction;
      if (!afterPoint && c == '0') ++p.MinInteger;
    } else if (c == '.') {
      afterPoint = true;
    } else if (c == ',') {
      // A comma anywhere before the point turns grouping on for the whole integer part; it is not
      // a literal.
      p.Thousands = p.Thousands || !afterPoint;
    } else {
      literal(c);
    }
  }
  return p;
}

std::string GroupThousands(const std::string& digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits remains: 1234567 gets one with six left
    // and one with three left.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The integer zone, filled from the right: each placeholder takes one digit
// and the leftmost one takes whatever is left.
std::string FillInteger(const Picture& p, const std::string& digits) {
  size_t placeholders = 0;
  for (const auto& item : p.Integer) placeholders += item.Placeholder != 0;
  // With nowhere to put digits, the literals come first and the whole number follows, so ".00"
  // still shows 12.5 as "12.50".
  if (placeholders == 0) {
    std::string out;
    for (const auto& item : p.Integer) out += item.Literal;
    return out + digits;
  }
  std::string reversed;
  size_t left = digits.size();
  for (auto it = p.Integer.rbegin(); it != p.Integer.rend(); ++it) {
    if (it->Placeholder == 0) {
      // Literals go in backwards, since the final reversal turns the whole string round.
      reversed.append(it->Literal.rbegin(), it->Literal.rend());
      continue;
    }
    // For "000-0000", 5551234 gives "555-1234", and 12345678 gives "1234-5678" because the
    // leftmost placeholder takes two digits. Commas already put in by GroupThousands are taken
    // like digits.
    const size_t take = --placeholders == 0 ? left : std::min<size_t>(left, 1);
    reversed.append(digits.rbegin() + static_cast<std::ptrdiff_t>(digits.size() - left),
                    digits.rbegin() + static_cast<std::ptrdiff_t>(digits.size() - left + take));
    left -= take;
  }
  return std::string(reversed.rbegin(), reversed.rend());
}

std::string FillFraction(const Picture& p, const std::string& digits) {
  // The point is written only if fraction digits remain: "0.##" shows 3 as "3".
  std::string out = digits.empty() ? "" : ".";
  size_t next = 0;
  for (const auto& item : p.Fraction) {
    if (item.Placeholder == 0)
      out += item.Literal;
    else if (next < digits.size())
      out += digits[next++];
  }
  return out;
}

// Formats a magnitude; isZero tells whether it rounded to zero.
std::string FormatSection(const std::string& section, double magnitude, bool& isZero) {
  const Picture p = ParsePicture(section);
  std::string integer, fraction;
  RoundToPlaces(magnitude, p.MaxFraction, integer, fraction);
  // Must be decided before the padding below, which can turn an empty integer part into "0".
  isZero = integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
  while (static_cast<int>(fraction.size()) > p.MinFraction && fraction.back() == '0') fraction.pop_back();
  // Zeros are added before grouping so that they are grouped too: 5 under "0,000" becomes "0,005".
  if (static_cast<int>(integer.size()) < p.MinInteger)
    integer.insert(0, static_cast<size_t>(p.MinInteger) - integer.size(), '0');
  if (p.Thousands) integer = GroupThousands(integer);
  return FillInteger(p, integer) + FillFraction(p, fraction);
}

// The decimal order of the first non-zero digit of valid float text (mantissa
// digits from start, exponent after it), to tell an underflow from an overflow.
bool IsUnderflow(std::string_view mantissa, std::string_view exponent) {
  // "123" has order 3 and "0.001" has order -2; the exponent is then added, so "1e-400" comes to
  // -399, an underflow.
  int64_t order = 0;
  bool seenPoint = false, seenDigit = false;
  for (const char c : mantissa) {
    if (c == '.') {
      seenPoint = true;
    } else if (c != '0' || seenDigit) {
      seenDigit = true;
      if (seenPoint) break;
      ++order;
    } else if (seenPoint) {
      --order;
    }
  }
  int64_t e = 0;
  bool negative = false;
  for (const char c : exponent) {
    if (c == '-') negative = true;
    // Stops adding digits once e reaches 100000, so an exponent of any length cannot overflow. The
    // leading 'e' is ignored.
    if (c >= '0' && c <= '9' && e < 100000) e = e * 10 + (c - '0');
  }
  return order + (negative ? -e : e) < 0;
}

}  // namespace

std::string FloatToStrA(double Value) {
  if (!std::isfinite(Value)) return NonFiniteText(Value);
  if (Value == 0) return "0";
  // Fifteen digits hide binary noise: 0.1 + 0.2 prints as "0.3".
  Decimal d = ToDecimal(std::fabs(Value), 15);
  d.Digits.erase(d.Digits.find_last_not_of('0') + 1);
  std::string out = Value < 0 ? "-" : "";
  const int n = static_cast<int>(d.Digits.size());
  // Plain notation covers Point -3 to 15: 0.0001 is written out, while 0.00001 becomes "1E-5" and
  // 1e15 becomes "1E15".
  if (d.Point > 15 || d.Point < -3) {
    out += d.Digits[0];
    if (n > 1) out += "." + d.Digits.substr(1);
    return out + "E" + IntToStrA(d.Point - 1);
  }
  if (d.Point <= 0) return out + "0." + std::string(static_cast<size_t>(-d.Point), '0') + d.Digits;
  if (n <= d.Point) return out + d.Digits + std::string(static_cast<size_t>(d.Point - n), '0');
  return out + d.Digits.substr(0, static_cast<size_t>(d.Point)) + "." + d.Digits.substr(static_cast<size_t>(d.Point));
}

std::string FormatFloatA(const std::string& Format, double Value) {
  if (Format.empty() || !std::isfinite(Value)) return FloatToStrA(Value);
  const std::vector<std::string> sections = SplitSections(Format);
  const bool useNegative = Value < 0 && sections.size() > 1 && !sections[1].empty();
  bool isZero = false;
  std::string out = FormatSection(useNegative ? sections[1] : sections[0], std::fabs(Value), isZero);
  // Chosen by the rounded result, not by Value: 0.001 under "0.00;-0.00;nil" gives "nil".
  if (isZero && sections.size() > 2 && !sections[2].empty()) return FormatSection(sections[2], 0, isZero);
  // The negative section carries its own sign; a value rounded to zero has none.
  return (Value < 0 && !useNegative && !isZero) ? "-" + out : out;
}

// Checks the whole syntax by hand before converting, which keeps out the "inf" and "nan" that
// from_chars would accept. "5." and ".5" pass; a lone point or an exponent without digits throws
// EConvertError.
double StrToFloatA(const std::string& S) {
  const std::string text = TrimA(S);
  const auto fail = [&]() { return EConvertError("'" + S + "' is not a valid floating point value"); };
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  const size_t mantissaStart = i;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
  const size_t mantissaEnd = i;
  if (digits == 0) throw fail();
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const size_t exponentDigits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == exponentDigits) throw fail();
  }
  if (i != text.size()) throw fail();
  double value = 0;
  // Starts after the sign, because from_chars rejects a plus; the sign is applied on return.
  const auto result = std::from_chars(text.data() + mantissaStart, text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    const std::string_view all(text);
    // from_chars reports both extremes with the same error: "1e400" throws, "1e-400" becomes zero.
    if (!IsUnderflow(all.substr(mantissaStart, mantissaEnd - mantissaStart), all.substr(mantissaEnd))) throw fail();
    value = 0;
  } else if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    throw fail();
  }
  return negative ? -value : value;
}

}  // namespace pdf

/*
 * Holds the rules for family names and sizes that font requests share, and passes the matching
 * itself on to the one SystemFontMatcher. Names are compared and lowered by the same ASCII rule,
 * so the substitute table and the matcher's stored requests agree on what counts as one family.
 */
#include "platform/runtime/fonts.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "platform/runtime/font_matcher.h"

namespace platform {

namespace {

// Family names compare without regard to ASCII case, as the system does.
char LowerAscii(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }

// The families that documents name most and that no free system carries,
// with the installed family drawn in their place.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kSubstitutes{{
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Symbol", "Standard Symbols PS"},
    {"MS Mincho", "Droid Sans Fallback"},
    {"MS PMincho", "Droid Sans Fallback"},
    {"MS Gothic", "Droid Sans Fallback"},
    {"MS PGothic", "Droid Sans Fallback"},
    {"MS UI Gothic", "Droid Sans Fallback"},
    {"SimSun", "Droid Sans Fallback"},
    {"NSimSun", "Droid Sans Fallback"},
    {"SimHei", "Droid Sans Fallback"},
    {"MingLiU", "Droid Sans Fallback"},
    {"PMingLiU", "Droid Sans Fallback"},
    {"Batang", "Droid Sans Fallback"},
    {"Dotum", "Droid Sans Fallback"},
    {"Gulim", "Droid Sans Fallback"},
}};

}  // namespace

int32_t FontPixelHeight(int32_t Size) {
  const int64_t points = std::max<int64_t>(Size, 1);
  // Adding half the divisor rounds to the nearest pixel: 10 points give (960 + 36) / 72 = 13, 11
  // points give 15. The 64-bit product cannot overflow.
  const int64_t pixels = (points * ScreenPixelsPerInch + 36) / 72;
  // Pixels outnumber points by a third, so the largest sizes exceed 32 bits and are capped.
  return static_cast<int32_t>(std::min<int64_t>(pixels, std::numeric_limits<int32_t>::max()));
}

std::string_view SubstituteFamily(std::string_view Name) {
  for (const auto& [family, substitute] : kSubstitutes) {
    // The whole name must match, so "Arial Black" gets no substitute from the "Arial" entry.
    if (SameFamilyName(family, Name)) return substitute;
  }
  return {};
}

std::vector<std::string_view> SubstitutedFamilies() {
  std::vector<std::string_view> names;
  names.reserve(kSubstitutes.size());
  // The views point at string literals and stay valid for the whole run.
  for (const auto& entry : kSubstitutes) names.push_back(entry.first);
  return names;
}

bool SameFamilyName(std::string_view A, std::string_view B) {
  return std::ranges::equal(A, B, [](char X, char Y) { return LowerAscii(X) == LowerAscii(Y); });
}

std::string LowerFamilyName(std::string_view Name) {
  std::string lower(Name);
  // Bytes outside A to Z pass unchanged, which leaves UTF-8 names intact.
  std::ranges::transform(lower, lower.begin(), LowerAscii);
  return lower;
}

std::optional<FontFile> MatchFont(const Font& F) { return SystemFontMatcher().Match(F); }

std::vector<std::string> EnumFontFamilies(uint8_t Charset) { return SystemFontMatcher().Families(Charset); }

}  // namespace platform

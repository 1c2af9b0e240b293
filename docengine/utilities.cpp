/*
 * Converts lengths, rectangles and angles, lays out and draws rotated text, and works on strings,
 * file names and font character sets. The functions keep no state between calls; results come back
 * as values or through reference parameters. Text layout starts from ScreenTextExtent: JustifyText
 * turns the measured shortfall into blanks, and GetRotatedTextLayout turns the measured size into
 * a box and an origin, which CreateRotatedTextBitmap uses to size, whiten and draw a bitmap. The
 * string position helpers count from 1 and answer 0 for no match, so a result needs 1 taken off
 * before it indexes a string.
 */
#include "docengine/utilities.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/drawing/text_raster.h"
#include "platform/runtime/fonts.h"
#include "platform/runtime/unicode_case.h"
#include "platform/runtime/unicode_transcoders.h"

namespace de {

// The inch case goes through 72 points and so gives ScreenPixelsPerInch; at 96 pixels per inch a
// twip would be 0.05 * 96 / 72, about 0.067 pixels. Pixels, and a value outside the enumeration,
// reach the final 1.0.
double UnitConversionFactor(TdeUnitType Unit) {
  switch (Unit) {
    case TdeUnitType::muInches: return 72.0 * ScreenPixelsPerPoint;
    case TdeUnitType::muMM: return 2.83464 * ScreenPixelsPerPoint;
    case TdeUnitType::muPoints: return ScreenPixelsPerPoint;
    case TdeUnitType::muTwips: return 0.05 * ScreenPixelsPerPoint;
    case TdeUnitType::muPixels: break;
  }
  return 1.0;
}

double ScreenPixelsToPoints(double X) { return X / ScreenPixelsPerInch * 72.0; }

double PointsToScreenPixels(double X) { return X * ScreenPixelsPerPoint; }

double DegToRad(double X) { return X * std::numbers::pi / 180.0; }

TdeRect deRect(double Left, double Top, double Right, double Bottom) { return TdeRect{Left, Top, Right, Bottom}; }

// The edges are scaled about the coordinate origin, so the position moves along with the size: 10,
// 20, 30, 40 by 2 becomes 20, 40, 60, 80.
TdeRect ScaleRect(const TdeRect& R, double Factor) {
  return TdeRect{R.Left * Factor, R.Top * Factor, R.Right * Factor, R.Bottom * Factor};
}

platform::TSize ScreenTextExtent(const std::u16string& Text, const platform::TFont& Font) {
  return platform::TextExtent(Font, Text);
}

TdeRotatedTextLayout GetRotatedTextLayout(const platform::TFont& Font, int32_t Angle, const std::u16string& Text) {
  // In C++ the remainder keeps the sign of the dividend, so 360 is added before the second
  // remainder: -90 becomes 270.
  const int32_t a = (Angle % 360 + 360) % 360;
  // The angle folded into the first quarter turn, measured from the vertical.
  const int32_t c = a < 90 ? 90 - a : a < 180 ? a - 90 : a < 270 ? 270 - a : a - 270;
  // Since c counts from the vertical, sine and cosine swap their usual places: at 30 degrees c is
  // 60, and sin(60) gives the width's share along x. At 90 degrees c is 0, so text 100 by 20 gets
  // a box 20 wide and 100 high.
  const double radians = DegToRad(c);
  const platform::TSize extent = ScreenTextExtent(Text, Font);
  const auto product = [](double Factor, int32_t Length) {
    // Rounding turns the tiny non-zero cosine that floating point gives for 90 degrees into a
    // plain 0. Under the default rounding mode halves go to the even neighbour, so 2.5 becomes 2.
    return static_cast<int32_t>(std::nearbyint(Factor * Length));
  };
  TdeRotatedTextLayout l;
  l.TextWidthX = product(std::sin(radians), extent.cx);
  l.TextWidthY = product(std::cos(radians), extent.cx);
  l.TextHeightX = product(std::cos(radians), extent.cy);
  l.TextHeightY = product(std::sin(radians), extent.cy);
  // Extents near the integer range would overflow when added.
  const auto sum = [](int32_t A, int32_t B) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t{A} + B, std::numeric_limits<int32_t>::max()));
  };
  l.BoundsWidth = sum(l.TextWidthX, l.TextHeightX);
  l.BoundsHeight = sum(l.TextWidthY, l.TextHeightY);
  // Y grows downwards, and each quarter turn puts the text's top-left corner on another side of
  // the box: left, bottom, right, then top. Text 100 wide starts at 0, 0 when unturned and at 0,
  // 100 when turned by 90 degrees, where it reads upwards.
  if (a < 90) {
    l.OriginX = 0, l.OriginY = l.TextWidthY;
  } else if (a < 180) {
    l.OriginX = l.TextWidthX, l.OriginY = l.BoundsHeight;
  } else if (a < 270) {
    l.OriginX = l.BoundsWidth, l.OriginY = l.TextHeightY;
  } else {
    l.OriginX = l.TextHeightX, l.OriginY = 0;
  }
  return l;
}

bool CreateRotatedTextBitmap(const std::u16string& Text, const platform::TFont& Font, int32_t Angle,
                             platform::Bitmap& Bitmap, double& Y, double& X) {
  const TdeRotatedTextLayout l = GetRotatedTextLayout(Font, Angle, Text);
  if (l.BoundsWidth <= 0 || l.BoundsHeight <= 0) return false;
  std::string error;
  if (!Bitmap.SetSize(l.BoundsWidth, l.BoundsHeight, platform::TPixelFormat::pf24bit, error)) return false;
  // White is the transparent colour of the pictures the writers make.
  for (int32_t row = 0; row < l.BoundsHeight; ++row)
    for (int32_t col = 0; col < l.BoundsWidth; ++col) Bitmap.SetPixel(col, row, platform::clWhite);
  platform::DrawRotatedText(Bitmap, Font, Text, l.OriginX, l.OriginY, (Angle % 360 + 360) % 360);
  // The origin is the text corner's place inside the box, so taking it off gives the box's own
  // corner: text 100 by 20 turned by 90 degrees at X 50, Y 200 has origin 0, 100 and its bitmap
  // goes to 50, 100.
  X -= l.OriginX;
  Y -= l.OriginY;
  return true;
}

namespace {

// The words of Text, each with the blank that ends it; leading blanks belong to
// the first word.
std::vector<std::u16string> SplitWords(const std::u16string& Text) {
  std::vector<std::u16string> words;
  size_t scan = Text.find_first_not_of(u' ');
  // Text made of blanks alone skips the loop and comes back whole as one part, which sends
  // JustifyText to its character branch.
  if (scan == std::u16string::npos) scan = Text.size();
  size_t start = 0;
  for (; scan < Text.size(); ++scan) {
    if (Text[scan] != u' ') continue;
    // Each further blank in a run becomes a part of its own, so two blanks between two words offer
    // two gaps to widen.
    words.push_back(Text.substr(start, scan - start + 1));
    start = scan + 1;
  }
  if (start < Text.size()) words.push_back(Text.substr(start));
  return words;
}

// Appends the parts, giving each gap between them its truncated share of the
// blanks that are left.
std::u16string SpreadBlanks(const std::vector<std::u16string>& Parts, int64_t Spaces) {
  std::u16string result;
  for (size_t i = 0; i < Parts.size(); ++i) {
    result += Parts[i];
    if (i + 1 == Parts.size()) break;
    // Dividing what is left by the gaps still open uses up the blanks by the last gap: 5 blanks
    // over 3 gaps give 1, then 4 / 2 = 2, then 2. A negative count appends nothing, so text
    // already too wide keeps its length.
    const int64_t share = Spaces / static_cast<int64_t>(Parts.size() - i - 1);
    Spaces -= share;
    if (share > 0) result.append(static_cast<size_t>(share), u' ');
  }
  return result;
}

}  // namespace

std::u16string JustifyText(const std::u16string& Text, const platform::TFont& Font, double Width) {
  if (Text.empty()) return {};
  const std::vector<std::u16string> words = SplitWords(Text);
  const double gap = Width - ScreenTextExtent(Text, Font).cx;
  const int32_t blank = ScreenTextExtent(u" ", Font).cx;
  // Only whole blanks count: 30 missing pixels with a blank 4 wide give 7. A blank measured as 0
  // wide must not become the divisor, so the text then gets no padding.
  const int64_t spaces = blank > 0 ? static_cast<int64_t>(gap / blank) : 0;
  if (words.size() >= 2) return SpreadBlanks(words, spaces);
  std::vector<std::u16string> chars;
  for (char16_t c : Text) chars.emplace_back(1, c);
  return SpreadBlanks(chars, spaces);
}

int32_t PosFrom(const std::u16string& SubStr, const std::u16string& S, int32_t Offset) {
  if (SubStr.empty() || Offset < 1) return 0;
  // Offset drops by 1 for the 0-based search and the result gains 1 again: "ab" in "abab" from
  // Offset 2 is found at index 2 and answered as 3.
  const size_t found = S.find(SubStr, static_cast<size_t>(Offset - 1));
  return found == std::u16string::npos ? 0 : static_cast<int32_t>(found + 1);
}

std::u16string ReplaceAllIgnoreCase(const std::u16string& S, const std::u16string& OldPattern,
                                    const std::u16string& NewPattern) {
  if (OldPattern.empty()) return S;
  // The upper-case copy has the same length unit for unit, so its positions
  // are the original's.
  const std::u16string searched = platform::UnicodeUpperCase(S);
  const std::u16string pattern = platform::UnicodeUpperCase(OldPattern);
  std::u16string result;
  size_t from = 0;
  while (from < S.size()) {
    const size_t found = searched.find(pattern, from);
    if (found == std::u16string::npos) break;
    // The text between matches is copied from S, not from the upper-case copy, so its case
    // survives. The search resumes behind the match in S, so a NewPattern that contains OldPattern
    // is not replaced again.
    result.append(S, from, found - from);
    result += NewPattern;
    from = found + pattern.size();
  }
  if (from < S.size()) result.append(S, from);
  return result;
}

std::u16string ReverseString(const std::u16string& S) { return std::u16string(S.rbegin(), S.rend()); }

std::string TrimTrailingCRLF(const std::string& S) {
  // At most one pair goes: a text ending in two line ends keeps the first.
  if (S.size() > 1 && S.ends_with("\r\n")) return S.substr(0, S.size() - 2);
  return S;
}

std::string ReverseHexPairs(const std::string& S) {
  std::string result;
  // "ABCDE" gives "DE", then "BC". The test against 2 also keeps the unsigned end from wrapping
  // below zero.
  for (size_t end = S.size(); end >= 2; end -= 2) result.append(S, end - 2, 2);
  return result;
}

int32_t ExtensionEndPos(const std::u16string& FileName) {
  if (FileName.empty()) return 1;
  // Only the backslash separates: a slash may start an argument after the name.
  const size_t separator = FileName.rfind(u'\\');
  if (separator == std::u16string::npos) return 0;
  const size_t dot = FileName.find(u'.', separator + 1);
  if (dot == std::u16string::npos) return 0;
  // The search starts at the full stop, so a blank inside the name does not end it: for C:\my
  // app.exe /x the result is 14, the position of the blank after exe.
  const size_t end = FileName.find_first_of(u" \"*?|", dot);
  if (end == std::u16string::npos) return static_cast<int32_t>(FileName.size() + 1);
  return static_cast<int32_t>(end + 1);
}

namespace {

std::string AsciiLower(std::string S) {
  // Bytes outside A to Z stay as they are, so accented letters in a face name must match in case
  // too.
  for (char& c : S)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return S;
}

}  // namespace

void GetFontCharsets(const std::u16string& FaceName, std::vector<int32_t>& List) {
  static constexpr uint8_t kCharsets[] = {0,   2,   77,  128, 129, 130, 134, 136, 161,
                                          162, 163, 177, 178, 186, 204, 222, 238, 255};
  // A face name is at most 31 characters, as a logical font holds it.
  const std::string face = AsciiLower(platform::Utf16ToUtf8(FaceName.substr(0, 31)));
  for (const uint8_t charset : kCharsets) {
    // Entries already in List stay and are not looked up again, so calls for several faces can
    // gather into one list.
    if (std::find(List.begin(), List.end(), charset) != List.end()) continue;
    for (const std::string& family : platform::EnumFontFamilies(charset)) {
      if (AsciiLower(family) != face) continue;
      List.push_back(charset);
      break;
    }
  }
}

}  // namespace de

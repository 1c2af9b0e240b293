// The document engine's screen resolution, unit factors, rectangles and points,
// and the small text helpers the engine and its output formats share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codecs/bitmap.h"
#include "platform/drawing/text_extent.h"
#include "platform/runtime/fonts.h"
#include "platform/runtime/graphics_types.h"

namespace de {

// Screen pixels per inch and per point. Fixed for the whole run: every length
// the engine records is in these pixels.
inline constexpr int32_t ScreenPixelsPerInch = platform::ScreenPixelsPerInch;
inline constexpr double ScreenPixelsPerPoint = ScreenPixelsPerInch / 72.0;

enum class TdeUnitType { muPixels, muInches, muMM, muPoints, muTwips };

struct TdeRect {
  double Left = 0.0;
  double Top = 0.0;
  double Right = 0.0;
  double Bottom = 0.0;
  bool operator==(const TdeRect&) const = default;
};

struct TdePoint {
  double X = 0.0;
  double Y = 0.0;
  bool operator==(const TdePoint&) const = default;
};
using TdePoints = std::vector<TdePoint>;

// Screen pixels per one unit. Millimetres use 2.83464 points per millimetre
// and twips 0.05 points per twip, as the engine's output has always assumed.
double UnitConversionFactor(TdeUnitType Unit);

double ScreenPixelsToPoints(double X);
double PointsToScreenPixels(double X);
double DegToRad(double X);
TdeRect deRect(double Left, double Top, double Right, double Bottom);
TdeRect ScaleRect(const TdeRect& R, double Factor);

// Width and height of Text in Font, in screen pixels.
platform::TSize ScreenTextExtent(const std::u16string& Text, const platform::TFont& Font);

// Where a text turned by an angle lands: the extents of its width and height
// along x and y, its bounding box and, inside the box, the point where the
// top-left corner of the unturned text goes.
struct TdeRotatedTextLayout {
  int32_t TextWidthX = 0;
  int32_t TextWidthY = 0;
  int32_t TextHeightX = 0;
  int32_t TextHeightY = 0;
  int32_t BoundsWidth = 0;
  int32_t BoundsHeight = 0;
  int32_t OriginX = 0;
  int32_t OriginY = 0;
  bool operator==(const TdeRotatedTextLayout&) const = default;
};

// The layout of Text in Font turned by Angle degrees counterclockwise. Any
// angle, negative ones too, is taken modulo 360.
TdeRotatedTextLayout GetRotatedTextLayout(const platform::TFont& Font, int32_t Angle, const std::u16string& Text);

// Sizes Bitmap to the box of Text in Font turned by Angle, white, and draws the
// turned text into it; X and Y, the text's position, become the position of
// the bitmap's top-left corner. False, with nothing moved, when the box is
// empty (no font installed) or too large for a bitmap.
bool CreateRotatedTextBitmap(const std::u16string& Text, const platform::TFont& Font, int32_t Angle,
                             platform::Bitmap& Bitmap, double& Y, double& X);

// Text padded with blanks to fill Width pixels: between the words, or between
// the characters of a single word; later gaps take the remainder.
std::u16string JustifyText(const std::u16string& Text, const platform::TFont& Font, double Width);

// Appends to List each character set, once, in which the face FaceName is
// installed, among the Windows character sets a font can name.
void GetFontCharsets(const std::u16string& FaceName, std::vector<int32_t>& List);

// 1-based position of SubStr in S at or after Offset (at least 1); 0 when none.
int32_t PosFrom(const std::u16string& SubStr, const std::u16string& S, int32_t Offset);
std::u16string ReplaceAllIgnoreCase(const std::u16string& S, const std::u16string& OldPattern,
                                    const std::u16string& NewPattern);
std::u16string ReverseString(const std::u16string& S);
std::string TrimTrailingCRLF(const std::string& S);
// The two-character groups of S in reverse order; an odd first character is dropped.
std::string ReverseHexPairs(const std::string& S);
// 1-based position just past the file name's extension in a command-like text
// (the first blank, quote, asterisk, question mark or bar after the extension's
// full stop, else length + 1); 0 when there is no backslash or no full stop
// after the last one, 1 for an empty name.
int32_t ExtensionEndPos(const std::u16string& FileName);

}  // namespace de

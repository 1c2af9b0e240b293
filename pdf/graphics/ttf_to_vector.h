// Glyph outlines of installed fonts as contours of lines and cubic Bézier
// segments, from which the system-font rasterizer builds canvas paths.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "platform/runtime/font_outline.h"
#include "platform/runtime/fonts.h"

namespace pdf {

struct TDPoint {
  double X = 0.0;
  double Y = 0.0;
};

struct TFontLine {
  TDPoint EndPoint;
};

// A cubic segment from the current point.
struct TFontSpline {
  TDPoint ControlA;
  TDPoint ControlB;
  TDPoint EndPoint;
};

// One segment of a contour; callers tell lines from splines by the type held.
using TFontPart = std::variant<TFontLine, TFontSpline>;

// Contour i starts at StartPoints[i] and runs through Parts[i] in drawing
// order; the way back to its start point is implied. Both arrays always have
// the same length.
class TFontCurveCollection {
 public:
  void Clear();
  void NewPart(double StartX, double StartY);
  // Both append to the last contour; without one they do nothing.
  void AddLine(double EndX, double EndY);
  void AddCurve(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY);

  const std::vector<TDPoint>& StartPoints() const { return FStartPoints; }
  const std::vector<std::vector<TFontPart>>& Parts() const { return FParts; }

 private:
  std::vector<TDPoint> FStartPoints;
  std::vector<std::vector<TFontPart>> FParts;
};

// Appends the contours of Outline to Collection: lines as they are, each
// quadratic piece as the cubic segment of the same curve, cubic records in
// threes of points.
void AppendGlyphOutline(TFontCurveCollection& Collection, const platform::GlyphOutline& Outline);

class TTTFToVectorConverter {
 public:
  TTTFToVectorConverter();

  // The font outlines are read from; its size is in points, so that one em
  // is FontPixelHeight(Size) pixels at the screen resolution.
  platform::Font& Font() { return FFont; }
  void SetFont(const platform::Font& Value) { FFont = Value; }

  // Appends the contours of the glyph of CharCode (a UTF-16 code) in pixels,
  // y upwards, and sets CharWidth to its advance. A code without a glyph in
  // the font, or no font at all, changes nothing; a blank adds no contour.
  void GetCharacterGlyphs(int32_t CharCode);
  void Clear();

  const TFontCurveCollection& CurveCollection() const { return FCurveCollection; }
  // Horizontal advance of the last glyph read, in pixels.
  int32_t CharWidth() const { return FCharWidth; }

 private:
  platform::Font FFont;
  TFontCurveCollection FCurveCollection;
  int32_t FCharWidth = 0;
};

}  // namespace pdf

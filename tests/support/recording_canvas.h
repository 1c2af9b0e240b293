// A canvas that records every call it receives, for the tests of whatever
// draws on a canvas: glyph drawers and shape replay.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "pdf/graphics/generic_canvas.h"

namespace testsupport {

struct CanvasCall {
  // "B" begin, "M" move, "L" line, "C" cubic, "Q" quadratic, "Z" close,
  // "S" stroke, "F" fill, "SF" stroke and fill, "I" bitmap.
  std::string Op;
  std::vector<double> Args;
  bool operator==(const CanvasCall&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const CanvasCall& C);

struct OutlinePoint {
  double X = 0, Y = 0;
  bool Control = false;  // a control point of a curve, not a segment's end
};
using Contour = std::vector<OutlinePoint>;
using Outline = std::vector<Contour>;

bool Near(const OutlinePoint& A, const OutlinePoint& B, double Tolerance);
// The contours less a closing point equal to the first, and without
// contours of a single point.
Outline Normalized(Outline Contours);

class RecordingCanvas : public pdf::TPDFGenericCanvas {
 public:
  void BeginPath() override;
  void MoveTo(double X, double Y) override;
  void AddLineToPath(double X, double Y) override;
  void AddBezierToPath(double AX, double AY, double BX, double BY, double X, double Y) override;
  void AddQBezierToPath(double QX, double QY, double X, double Y) override;
  void ClosePath() override;
  void StrokePath() override;
  void FillPath() override;
  void StrokeAndFillPath() override;
  void DrawBitmap(const platform::Bitmap&, double, double, double, double, double, double) override;

  // The operations one after the other, as in "MLLZ".
  std::string Log() const;
  // The calls as one line of text, numbers rounded to 1/100.
  std::string Text() const;
  // The points of the path per contour, a move starting each: segment ends
  // and the control points of curves, in drawing order.
  Outline Contours() const;
  Outline Normalized() const { return testsupport::Normalized(Contours()); }

  std::vector<CanvasCall> Calls;
};

inline const pdf::TPDFXForm kIdentity{1, 0, 0, 1, 0, 0};

}  // namespace testsupport

// A canvas for the font fuzz targets: it counts what it is handed and stops
// the run on a coordinate that is not a finite number.
#pragma once

#include <cmath>
#include <cstdlib>

#include "pdf/graphics/generic_canvas.h"

namespace fuzzsupport {

class CountingCanvas : public pdf::TPDFGenericCanvas {
 public:
  void BeginPath() override { ++Calls; }
  void MoveTo(double X, double Y) override { Check(X, Y); }
  void AddLineToPath(double X, double Y) override { Check(X, Y); }
  void AddBezierToPath(double AX, double AY, double BX, double BY, double X, double Y) override {
    Check(AX, AY);
    Check(BX, BY);
    Check(X, Y);
  }
  void AddQBezierToPath(double QX, double QY, double X, double Y) override {
    Check(QX, QY);
    Check(X, Y);
  }
  void ClosePath() override { ++Calls; }
  void StrokePath() override { ++Calls; }
  void FillPath() override { ++Calls; }
  void StrokeAndFillPath() override { ++Calls; }
  void DrawBitmap(const platform::Bitmap&, double, double, double, double, double, double) override { ++Calls; }

  long Calls = 0;

 private:
  void Check(double X, double Y) {
    if (!std::isfinite(X) || !std::isfinite(Y)) std::abort();
    ++Calls;
  }
};

// Draws every glyph of the decoder by name and a few by glyph number.
template <class Decoder>
long DrawEveryGlyph(Decoder& D) {
  CountingCanvas canvas;
  const pdf::TPDFXForm identity{1, 0, 0, 1, 0, 0};
  double x = 0, y = 0;
  for (int i = 0; i < D.CharStringCount(); ++i) D.RenderToCanvas(x, y, canvas, identity, D.GetCharStringName(i));
  for (int i = 0; i < 4; ++i) D.RenderToCanvas(x, y, canvas, identity, "GID:" + std::to_string(i));
  // A second pass replays the cached shapes.
  for (int i = 0; i < D.CharStringCount() && i < 8; ++i) D.RenderToCanvas(x, y, canvas, identity, D.GetCharStringName(i));
  return canvas.Calls;
}

}  // namespace fuzzsupport

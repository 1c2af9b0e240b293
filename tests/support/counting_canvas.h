// A canvas that only counts what it is handed, for the fuzz targets and the
// benchmarks, and stops the run on a coordinate that is not a finite number.
// Header only and free of GoogleTest, so that the fuzz targets can use it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "pdf/graphics/generic_canvas.h"

namespace testsupport {

class CountingCanvas : public pdf::TPDFGenericCanvas {
 public:
  void BeginPath() override { ++Calls; }
  void MoveTo(double X, double Y) override { Segment({X, Y}); }
  void AddLineToPath(double X, double Y) override { Segment({X, Y}); }
  void AddBezierToPath(double AX, double AY, double BX, double BY, double X, double Y) override {
    Segment({AX, AY, BX, BY, X, Y});
  }
  void AddQBezierToPath(double QX, double QY, double X, double Y) override { Segment({QX, QY, X, Y}); }
  void ClosePath() override { ++Calls; }
  void StrokePath() override { ++Calls; }
  void FillPath() override { ++Calls; }
  void StrokeAndFillPath() override { ++Calls; }
  void DrawBitmap(const platform::Bitmap&, double, double, double, double, double, double) override { ++Calls; }

  int64_t Calls = 0;   // every call
  int64_t Points = 0;  // the points of the path segments

 private:
  void Segment(std::initializer_list<double> Coordinates) {
    for (const double c : Coordinates)
      if (!std::isfinite(c)) std::abort();
    ++Calls;
    Points += static_cast<int64_t>(Coordinates.size() / 2);
  }
};

}  // namespace testsupport

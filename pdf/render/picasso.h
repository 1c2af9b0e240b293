// The interpreter's canvas. Only the model-less form exists so far: it paints
// nothing and keeps just the current point, which is all the text and image
// list destinations need.
#pragma once

#include "pdf/graphics/generic_canvas.h"

namespace pdf {

class TPDFPicasso : public TPDFGenericCanvas {
 public:
  void BeginPath() override {}
  void MoveTo(double NewX, double NewY) override { SetPoint(NewX, NewY); }
  void AddLineToPath(double EndX, double EndY) override { SetPoint(EndX, EndY); }
  void AddBezierToPath(double, double, double, double, double EndX, double EndY) override { SetPoint(EndX, EndY); }
  void AddQBezierToPath(double, double, double EndX, double EndY) override { SetPoint(EndX, EndY); }
  void ClosePath() override {}
  void StrokePath() override {}
  void FillPath() override {}
  void StrokeAndFillPath() override {}
  void DrawBitmap(const platform::Bitmap&, double, double, double, double, double, double) override {}
  void NullPath() {}

  double CurrentX() const { return FX; }
  double CurrentY() const { return FY; }
  // The page height in points, for models that flip y.
  double FPageHeight = 0.0;

 private:
  void SetPoint(double X, double Y) {
    FX = X;
    FY = Y;
  }
  double FX = 0.0;
  double FY = 0.0;
};

}  // namespace pdf

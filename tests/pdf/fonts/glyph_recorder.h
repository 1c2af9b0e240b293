// A canvas that records the path a glyph drawer hands it, and the outline
// points of that path contour by contour, for comparison with another
// outline source.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "pdf/graphics/generic_canvas.h"

namespace testsupport {

struct OutlinePoint {
  double X = 0;
  double Y = 0;
};
using Contour = std::vector<OutlinePoint>;

class RecordingCanvas : public pdf::TPDFGenericCanvas {
 public:
  void BeginPath() override { Log += "B"; }
  void MoveTo(double X, double Y) override {
    Log += "M";
    Contours.push_back({{X, Y}});
  }
  void AddLineToPath(double X, double Y) override {
    Log += "L";
    Add({X, Y});
  }
  void AddBezierToPath(double AX, double AY, double BX, double BY, double X, double Y) override {
    Log += "C";
    Add({AX, AY});
    Add({BX, BY});
    Add({X, Y});
  }
  void AddQBezierToPath(double QX, double QY, double X, double Y) override {
    Log += "Q";
    Add({QX, QY});
    Add({X, Y});
  }
  void ClosePath() override { Log += "Z"; }
  void StrokePath() override { Log += "S"; }
  void FillPath() override { Log += "F"; }
  void StrokeAndFillPath() override { Log += "SF"; }
  void DrawBitmap(const platform::Bitmap&, double, double, double, double, double, double) override { Log += "I"; }

  // The contours as a point list each: a closing point equal to the first is
  // dropped, and contours of a single point are left out.
  std::vector<Contour> Normalized() const {
    std::vector<Contour> result;
    for (Contour c : Contours) {
      if (c.size() > 1 && Near(c.front(), c.back(), 1e-6)) c.pop_back();
      if (c.size() > 1) result.push_back(c);
    }
    return result;
  }

  static bool Near(const OutlinePoint& A, const OutlinePoint& B, double Tolerance) {
    return std::fabs(A.X - B.X) <= Tolerance && std::fabs(A.Y - B.Y) <= Tolerance;
  }

  std::string Log;
  std::vector<Contour> Contours;

 private:
  void Add(const OutlinePoint& P) {
    if (Contours.empty()) Contours.emplace_back();
    Contours.back().push_back(P);
  }
};

inline const pdf::TPDFXForm kIdentity{1, 0, 0, 1, 0, 0};

}  // namespace testsupport

// The current path as the image list follows it: whether it is one upright
// rectangle, and which. Pattern fills and clips are placed by that
// rectangle; any other shape has no picture of its own.
#pragma once

#include <cstdint>

#include "pdf/render/listed_picture.h"

namespace pdf {

class TPDFPathBox {
 public:
  void Clear();
  void MoveTo(double X, double Y);
  void LineTo(double X, double Y);
  // A curve makes the path something other than a rectangle.
  void CurveTo() { FShape = false; }
  void ClosePath() {}

  // The rectangle when the path is one closed run of four upright sides
  // (the closing corner may be repeated); false otherwise.
  bool Box(TPDFPageArea& Out) const;

 private:
  TPDFDoublePoint FCorners[5];
  int32_t FCount = 0;
  int32_t FFigures = 0;
  bool FShape = true;
};

}  // namespace pdf

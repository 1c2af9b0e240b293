// The abstract drawing interface of the rendering side. Coordinates are device
// coordinates, already transformed by the caller. After every segment the
// current point is the segment's end point; each painting operation consumes
// the path, and the next one starts with BeginPath.
#pragma once

#include "pdf/graphics/generic_shape.h"
#include "pdf/graphics/matrix.h"

namespace platform {
class Bitmap;
}  // namespace platform

namespace pdf {

class TPDFGenericCanvas {
 public:
  virtual ~TPDFGenericCanvas() = default;

  virtual void BeginPath() = 0;
  virtual void MoveTo(double NewX, double NewY) = 0;
  virtual void AddLineToPath(double EndX, double EndY) = 0;
  // Cubic segment from the current point through controls A and B.
  virtual void AddBezierToPath(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY) = 0;
  // Quadratic segment from the current point through control Q.
  virtual void AddQBezierToPath(double QX, double QY, double EndX, double EndY) = 0;
  virtual void ClosePath() = 0;
  virtual void StrokePath() = 0;
  virtual void FillPath() = 0;
  // Fills, then strokes.
  virtual void StrokeAndFillPath() = 0;
  // Draws the whole bitmap into the parallelogram with these upper-left,
  // upper-right and lower-left corners; the fourth corner follows from them.
  virtual void DrawBitmap(const platform::Bitmap& BM, double ULX, double ULY, double URX, double URY, double LLX,
                          double LLY) = 0;

  // Replays Shape's commands in order through this canvas's operations, each
  // point mapped by Mat. It begins no path of its own.
  void DrawShape(const TPDFGenericShape& Shape, const TPDFXForm& Mat);

 protected:
  TPDFGenericCanvas() = default;
  TPDFGenericCanvas(const TPDFGenericCanvas&) = default;
  TPDFGenericCanvas& operator=(const TPDFGenericCanvas&) = default;
};

}  // namespace pdf

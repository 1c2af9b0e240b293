/*
 * Replays a recorded shape on a concrete canvas, turning each command into one virtual call with
 * its points already mapped. Painting commands in the shape consume the canvas's path, so the
 * order of the commands matters.
 */
#include "pdf/graphics/generic_canvas.h"

namespace pdf {

void TPDFGenericCanvas::DrawShape(const TPDFGenericShape& Shape, const TPDFXForm& Mat) {
  using enum TPDFGenericShapeCommandType;
  const auto map = [&Mat](double X, double Y) { return TransformPoint(Mat, {X, Y}); };
  for (const TPDFGenericShapeCommand& c : Shape.Commands()) {
    switch (c.CommandType) {
      case ctBegin: BeginPath(); break;
      case ctMove: {
        const TPDFDoublePoint p = map(c.X1, c.Y1);
        MoveTo(p.X, p.Y);
        break;
      }
      case ctLine: {
        const TPDFDoublePoint p = map(c.X1, c.Y1);
        AddLineToPath(p.X, p.Y);
        break;
      }
      case ctBezier: {
        const TPDFDoublePoint a = map(c.X1, c.Y1), b = map(c.X2, c.Y2), p = map(c.X3, c.Y3);
        AddBezierToPath(a.X, a.Y, b.X, b.Y, p.X, p.Y);
        break;
      }
      case ctQBezier: {
        // The end point of a quadratic sits in the second pair, not the third as for ctBezier;
        // X3/Y3 are unused here.
        const TPDFDoublePoint q = map(c.X1, c.Y1), p = map(c.X2, c.Y2);
        AddQBezierToPath(q.X, q.Y, p.X, p.Y);
        break;
      }
      case ctClose: ClosePath(); break;
      case ctStroke: StrokePath(); break;
      case ctFill: FillPath(); break;
      case ctStrokeAndFill: StrokeAndFillPath(); break;
    }
  }
}

}  // namespace pdf

#include "pdf/graphics/generic_canvas.h"

namespace pdf {

void TPDFGenericCanvas::DrawShape(const TPDFGenericShape& Shape, const TPDFXForm& Mat) {
  using enum TPDFGenericShapeCommandType;
  const auto Map = [&Mat](double X, double Y) { return TransformPoint(Mat, {X, Y}); };
  for (const TPDFGenericShapeCommand& C : Shape.Commands()) {
    switch (C.CommandType) {
      case ctBegin:
        BeginPath();
        break;
      case ctMove: {
        const TPDFDoublePoint P = Map(C.X1, C.Y1);
        MoveTo(P.X, P.Y);
        break;
      }
      case ctLine: {
        const TPDFDoublePoint P = Map(C.X1, C.Y1);
        AddLineToPath(P.X, P.Y);
        break;
      }
      case ctBezier: {
        const TPDFDoublePoint A = Map(C.X1, C.Y1), B = Map(C.X2, C.Y2), P = Map(C.X3, C.Y3);
        AddBezierToPath(A.X, A.Y, B.X, B.Y, P.X, P.Y);
        break;
      }
      case ctQBezier: {
        const TPDFDoublePoint Q = Map(C.X1, C.Y1), P = Map(C.X2, C.Y2);
        AddQBezierToPath(Q.X, Q.Y, P.X, P.Y);
        break;
      }
      case ctClose:
        ClosePath();
        break;
      case ctStroke:
        StrokePath();
        break;
      case ctFill:
        FillPath();
        break;
      case ctStrokeAndFill:
        StrokeAndFillPath();
        break;
    }
  }
}

}  // namespace pdf

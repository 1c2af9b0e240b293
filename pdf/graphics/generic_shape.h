// A path recorded as a list of commands, so that a glyph outline can be built
// once in glyph space and replayed many times onto a canvas through a matrix
// (TPDFGenericCanvas::DrawShape).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pdf {

enum class TPDFGenericShapeCommandType {
  ctBegin,
  ctMove,
  ctLine,
  ctBezier,
  ctQBezier,
  ctClose,
  ctStroke,
  ctFill,
  ctStrokeAndFill
};

// Points used per type: ctMove and ctLine X1/Y1; ctBezier control A in
// X1/Y1, control B in X2/Y2, end in X3/Y3; ctQBezier control in X1/Y1, end in
// X2/Y2. The others carry no point. Unused points stay zero.
struct TPDFGenericShapeCommand {
  TPDFGenericShapeCommandType CommandType = TPDFGenericShapeCommandType::ctBegin;
  double X1 = 0.0;
  double Y1 = 0.0;
  double X2 = 0.0;
  double Y2 = 0.0;
  double X3 = 0.0;
  double Y3 = 0.0;
};

// The recording operations carry the canvas's names and parameters, so code
// written for a canvas can fill a shape. There is no operation that records
// ctBegin: the caller begins the path on the canvas before replaying.
class TPDFGenericShape {
 public:
  TPDFGenericShape();

  void MoveTo(double NewX, double NewY);
  void AddLineToPath(double EndX, double EndY);
  void AddBezierToPath(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY);
  void AddQBezierToPath(double QX, double QY, double EndX, double EndY);
  void ClosePath();
  void StrokePath();
  void FillPath();
  void StrokeAndFillPath();

  // The recorded commands, first to last.
  std::span<const TPDFGenericShapeCommand> Commands() const {
    return {FCommands.data(), static_cast<std::size_t>(FCommandCount)};
  }
  int32_t CommandCount() const { return FCommandCount; }
  // The table's length in entries, always above CommandCount.
  int32_t CommandSize() const { return FCommandSize; }

 private:
  void Append(const TPDFGenericShapeCommand& Command);

  std::vector<TPDFGenericShapeCommand> FCommands;
  int32_t FCommandSize = 0;
  int32_t FCommandCount = 0;
};

}  // namespace pdf

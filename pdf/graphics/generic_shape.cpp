#include "pdf/graphics/generic_shape.h"

namespace pdf {

namespace {

// The table grows by this many entries whenever its last free entry is used.
constexpr int32_t kCommandGrowth = 20;

using enum TPDFGenericShapeCommandType;

}  // namespace

TPDFGenericShape::TPDFGenericShape() : FCommands(kCommandGrowth), FCommandSize(kCommandGrowth) {}

void TPDFGenericShape::Append(const TPDFGenericShapeCommand& Command) {
  FCommands[static_cast<std::size_t>(FCommandCount)] = Command;
  ++FCommandCount;
  if (FCommandCount == FCommandSize) {
    FCommandSize += kCommandGrowth;
    // The vector's own capacity grows geometrically underneath, so long
    // outlines do not pay a copy of the whole table every 20 commands.
    FCommands.resize(static_cast<std::size_t>(FCommandSize));
  }
}

void TPDFGenericShape::MoveTo(double NewX, double NewY) { Append({ctMove, NewX, NewY}); }

void TPDFGenericShape::AddLineToPath(double EndX, double EndY) { Append({ctLine, EndX, EndY}); }

void TPDFGenericShape::AddBezierToPath(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY) {
  Append({ctBezier, CtAX, CtAY, CtBX, CtBY, EndX, EndY});
}

void TPDFGenericShape::AddQBezierToPath(double QX, double QY, double EndX, double EndY) {
  Append({ctQBezier, QX, QY, EndX, EndY});
}

void TPDFGenericShape::ClosePath() { Append({ctClose}); }

void TPDFGenericShape::StrokePath() { Append({ctStroke}); }

void TPDFGenericShape::FillPath() { Append({ctFill}); }

void TPDFGenericShape::StrokeAndFillPath() { Append({ctStrokeAndFill}); }

}  // namespace pdf

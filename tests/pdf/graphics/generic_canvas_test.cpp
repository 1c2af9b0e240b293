#include "pdf/graphics/generic_canvas.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "tests/support/recording_canvas.h"

using namespace pdf;

using testsupport::CanvasCall;
using testsupport::kIdentity;
using testsupport::RecordingCanvas;

static_assert(std::is_abstract_v<TPDFGenericCanvas>, "a bare canvas must not be drawable");

TEST(GenericShape, NewShapeReplaysToNothing) {
  const TPDFGenericShape Shape;
  EXPECT_EQ(0, Shape.CommandCount());
  EXPECT_EQ(20, Shape.CommandSize());
  RecordingCanvas Canvas;
  Canvas.DrawShape(Shape, kIdentity);
  EXPECT_TRUE(Canvas.Calls.empty());
}

TEST(GenericShape, RecordsEachOperationWithItsPoints) {
  TPDFGenericShape Shape;
  Shape.MoveTo(1, 2);
  Shape.AddLineToPath(3, 4);
  Shape.AddBezierToPath(5, 6, 7, 8, 9, 10);
  Shape.AddQBezierToPath(11, 12, 13, 14);
  Shape.ClosePath();
  Shape.StrokePath();
  Shape.FillPath();
  Shape.StrokeAndFillPath();

  using enum TPDFGenericShapeCommandType;
  const TPDFGenericShapeCommand Expected[] = {
      {ctMove, 1, 2}, {ctLine, 3, 4}, {ctBezier, 5, 6, 7, 8, 9, 10}, {ctQBezier, 11, 12, 13, 14},
      {ctClose},      {ctStroke},     {ctFill},                      {ctStrokeAndFill},
  };
  ASSERT_EQ(std::size(Expected), Shape.Commands().size());
  for (std::size_t i = 0; i < std::size(Expected); ++i) {
    const TPDFGenericShapeCommand& E = Expected[i];
    const TPDFGenericShapeCommand& A = Shape.Commands()[i];
    EXPECT_EQ(E.CommandType, A.CommandType) << i;
    EXPECT_EQ((std::vector<double>{E.X1, E.Y1, E.X2, E.Y2, E.X3, E.Y3}),
              (std::vector<double>{A.X1, A.Y1, A.X2, A.Y2, A.X3, A.Y3}))
        << i;
  }
}

TEST(GenericShape, TableGrowsByTwentyAndKeepsEveryCommandInOrder) {
  TPDFGenericShape Shape;
  std::vector<CanvasCall> Expected;
  const auto Record = [&](int i) {
    Shape.AddLineToPath(i, -i);
    Expected.push_back({"L", {double(i), double(-i)}});
  };
  for (int i = 0; i < 19; ++i) Record(i);
  EXPECT_EQ(20, Shape.CommandSize());
  Record(19);
  EXPECT_EQ(40, Shape.CommandSize());
  for (int i = 20; i < 40; ++i) Record(i);
  EXPECT_EQ(60, Shape.CommandSize());
  EXPECT_EQ(40, Shape.CommandCount());

  RecordingCanvas Canvas;
  Canvas.DrawShape(Shape, kIdentity);
  EXPECT_EQ(Expected, Canvas.Calls);
}

TEST(GenericCanvas, DrawShapeMapsEveryPointThroughTheMatrix) {
  TPDFGenericShape Shape;
  Shape.MoveTo(0, 0);
  Shape.AddLineToPath(1, 0);
  Shape.AddBezierToPath(0, 1, 1, 1, 2, 3);
  Shape.AddQBezierToPath(1, 2, 0, 1);  // stays quadratic: converting is the canvas's business
  Shape.ClosePath();
  Shape.FillPath();
  Shape.StrokePath();
  Shape.StrokeAndFillPath();

  RecordingCanvas Canvas;
  const TPDFXForm Mat{2, 0, 0, 2, 10, 10};
  Canvas.DrawShape(Shape, Mat);
  const std::vector<CanvasCall> Expected = {
      {"M", {10, 10}},
      {"L", {12, 10}},
      {"C", {10, 12, 12, 12, 14, 16}},
      {"Q", {12, 14, 10, 12}},
      {"Z", {}},
      {"F", {}},
      {"S", {}},
      {"SF", {}},
  };
  EXPECT_EQ(Expected, Canvas.Calls);

  // The same shape replays again, through a matrix that swaps the axes.
  Canvas.Calls.clear();
  Canvas.DrawShape(Shape, {0, 1, 1, 0, 0, 0});
  ASSERT_EQ(Expected.size(), Canvas.Calls.size());
  EXPECT_EQ((CanvasCall{"C", {1, 0, 1, 1, 3, 2}}), Canvas.Calls[2]);
}

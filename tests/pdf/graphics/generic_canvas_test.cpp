/*
 * Checks that a TPDFGenericShape stores path operations as commands and that DrawShape replays
 * them on a canvas in the same order, with each point mapped through a matrix. RecordingCanvas
 * logs the calls it receives, so a replay can be compared with a list. Drawing leaves the shape as
 * it was, and it can be drawn again.
 */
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
  const TPDFGenericShape shape;
  EXPECT_EQ(0, shape.CommandCount());
  // CommandSize is the room in the table, not the number of commands in use.
  EXPECT_EQ(20, shape.CommandSize());
  RecordingCanvas canvas;
  canvas.DrawShape(shape, kIdentity);
  EXPECT_TRUE(canvas.Calls.empty());
}

TEST(GenericShape, RecordsEachOperationWithItsPoints) {
  TPDFGenericShape shape;
  shape.MoveTo(1, 2);
  shape.AddLineToPath(3, 4);
  shape.AddBezierToPath(5, 6, 7, 8, 9, 10);
  shape.AddQBezierToPath(11, 12, 13, 14);
  shape.ClosePath();
  shape.StrokePath();
  shape.FillPath();
  shape.StrokeAndFillPath();

  using enum TPDFGenericShapeCommandType;
  const TPDFGenericShapeCommand expected[] = {
      {ctMove, 1, 2},
      {ctLine, 3, 4},
      {ctBezier, 5, 6, 7, 8, 9, 10},
      {ctQBezier, 11, 12, 13, 14},
      {ctClose},
      {ctStroke},
      {ctFill},
      {ctStrokeAndFill},
  };
  // The sizes must match before the loop indexes both lists.
  ASSERT_EQ(std::size(expected), shape.Commands().size());
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const TPDFGenericShapeCommand& e = expected[i];
    const TPDFGenericShapeCommand& a = shape.Commands()[i];
    EXPECT_EQ(e.CommandType, a.CommandType) << i;
    // Coordinates left out of an expected command take the struct's defaults, so unused ones are
    // compared too.
    EXPECT_EQ((std::vector<double>{e.X1, e.Y1, e.X2, e.Y2, e.X3, e.Y3}),
              (std::vector<double>{a.X1, a.Y1, a.X2, a.Y2, a.X3, a.Y3}))
        << i;
  }
}

TEST(GenericShape, TableGrowsByTwentyAndKeepsEveryCommandInOrder) {
  TPDFGenericShape shape;
  std::vector<CanvasCall> expected;
  const auto record = [&](int i) {
    shape.AddLineToPath(i, -i);
    expected.push_back({"L", {double(i), double(-i)}});
  };
  // The table grows as soon as it is full, not at the next add: 19 commands leave it at 20, the
  // 20th makes it 40 and the 40th makes it 60.
  for (int i = 0; i < 19; ++i) record(i);
  EXPECT_EQ(20, shape.CommandSize());
  record(19);
  EXPECT_EQ(40, shape.CommandSize());
  for (int i = 20; i < 40; ++i) record(i);
  EXPECT_EQ(60, shape.CommandSize());
  EXPECT_EQ(40, shape.CommandCount());

  RecordingCanvas canvas;
  canvas.DrawShape(shape, kIdentity);
  EXPECT_EQ(expected, canvas.Calls);
}

TEST(GenericCanvas, DrawShapeMapsEveryPointThroughTheMatrix) {
  TPDFGenericShape shape;
  shape.MoveTo(0, 0);
  shape.AddLineToPath(1, 0);
  shape.AddBezierToPath(0, 1, 1, 1, 2, 3);
  shape.AddQBezierToPath(1, 2, 0, 1);  // stays quadratic: converting is the canvas's business
  shape.ClosePath();
  shape.FillPath();
  shape.StrokePath();
  shape.StrokeAndFillPath();

  RecordingCanvas canvas;
  // Doubles and then shifts by 10, so (1, 0) becomes (12, 10) and (2, 3) becomes (14, 16).
  const TPDFXForm mat{2, 0, 0, 2, 10, 10};
  canvas.DrawShape(shape, mat);
  const std::vector<CanvasCall> expected = {
      {"M", {10, 10}}, {"L", {12, 10}}, {"C", {10, 12, 12, 12, 14, 16}}, {"Q", {12, 14, 10, 12}}, {"Z", {}}, {"F", {}},
      {"S", {}},       {"SF", {}},
  };
  EXPECT_EQ(expected, canvas.Calls);

  // The same shape replays again, through a matrix that swaps the axes.
  canvas.Calls.clear();
  canvas.DrawShape(shape, {0, 1, 1, 0, 0, 0});
  // Stops the test before Calls[2] could be read from a list that is too short.
  ASSERT_EQ(expected.size(), canvas.Calls.size());
  EXPECT_EQ((CanvasCall{"C", {1, 0, 1, 1, 3, 2}}), canvas.Calls[2]);
}

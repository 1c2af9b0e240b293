#include "pdf/graphics/generic_canvas.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

using namespace pdf;

namespace {

struct Call {
  std::string Name;
  std::vector<double> Args;
  bool operator==(const Call&) const = default;
};

void PrintTo(const Call& C, std::ostream* Out) {
  *Out << C.Name << "(";
  for (double A : C.Args) *Out << A << " ";
  *Out << ")";
}

// Records every call it receives.
class RecordingCanvas : public TPDFGenericCanvas {
 public:
  std::vector<Call> Calls;

  void BeginPath() override { Calls.push_back({"BeginPath", {}}); }
  void MoveTo(double X, double Y) override { Calls.push_back({"MoveTo", {X, Y}}); }
  void AddLineToPath(double X, double Y) override { Calls.push_back({"Line", {X, Y}}); }
  void AddBezierToPath(double AX, double AY, double BX, double BY, double X, double Y) override {
    Calls.push_back({"Bezier", {AX, AY, BX, BY, X, Y}});
  }
  void AddQBezierToPath(double QX, double QY, double X, double Y) override {
    Calls.push_back({"QBezier", {QX, QY, X, Y}});
  }
  void ClosePath() override { Calls.push_back({"Close", {}}); }
  void StrokePath() override { Calls.push_back({"Stroke", {}}); }
  void FillPath() override { Calls.push_back({"Fill", {}}); }
  void StrokeAndFillPath() override { Calls.push_back({"StrokeAndFill", {}}); }
  void DrawBitmap(const platform::Bitmap&, double, double, double, double, double, double) override {
    Calls.push_back({"DrawBitmap", {}});
  }
};

const TPDFXForm kIdentity{1, 0, 0, 1, 0, 0};

}  // namespace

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
  std::vector<Call> Expected;
  const auto Record = [&](int i) {
    Shape.AddLineToPath(i, -i);
    Expected.push_back({"Line", {double(i), double(-i)}});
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
  const std::vector<Call> Expected = {
      {"MoveTo", {10, 10}},
      {"Line", {12, 10}},
      {"Bezier", {10, 12, 12, 12, 14, 16}},
      {"QBezier", {12, 14, 10, 12}},
      {"Close", {}},
      {"Fill", {}},
      {"Stroke", {}},
      {"StrokeAndFill", {}},
  };
  EXPECT_EQ(Expected, Canvas.Calls);

  // The same shape replays again, through a matrix that swaps the axes.
  Canvas.Calls.clear();
  Canvas.DrawShape(Shape, {0, 1, 1, 0, 0, 0});
  ASSERT_EQ(Expected.size(), Canvas.Calls.size());
  EXPECT_EQ((Call{"Bezier", {1, 0, 1, 1, 3, 2}}), Canvas.Calls[2]);
}

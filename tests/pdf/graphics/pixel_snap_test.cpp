#include "pdf/graphics/pixel_snap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace pdf;

namespace {

using K = TPathStep::TKind;

std::vector<TPathStep> Box(double Left, double Top, double Right, double Bottom, bool Close = true) {
  std::vector<TPathStep> Steps{
      {K::Move, Left, Top}, {K::Line, Right, Top}, {K::Line, Right, Bottom}, {K::Line, Left, Bottom}};
  if (Close) Steps.push_back({K::Close, 0, 0});
  return Steps;
}

}  // namespace

TEST(PixelSnap, StrokeWidths) {
  const struct {
    double Width, Expected;
  } Cases[] = {{0, 1}, {0.2, 1}, {-3, 1}, {1.4, 1}, {1.6, 2}, {3, 3}};
  for (const auto& C : Cases) EXPECT_EQ(C.Expected, SnappedStrokeWidth(C.Width)) << C.Width;
}

TEST(PixelSnap, StraightStrokesMoveOntoPixelsSlantedOnesStay) {
  // A hairline whose upper edge (5.75) is nearest to row boundary 6 fills
  // row 6 (centre 6.5).
  std::vector<TPathStep> Rule{{K::Move, 10.2, 5.9}, {K::Line, 40.7, 5.9}};
  ASSERT_TRUE(SnapStrokeToPixels(Rule, 0.3));
  EXPECT_EQ(6.5, Rule[0].Y);
  EXPECT_EQ(6.5, Rule[1].Y);
  EXPECT_EQ(10.2, Rule[0].X);  // along the rule nothing moves
  // Even widths sit on a row boundary; a vertical rule moves in X.
  std::vector<TPathStep> Wide{{K::Move, 7.4, 0}, {K::Line, 7.4, 30}};
  ASSERT_TRUE(SnapStrokeToPixels(Wide, 2.2));
  EXPECT_EQ(7, Wide[0].X);
  EXPECT_EQ(7, Wide[1].X);
  // A closed box: the closing side aligns the first point too.
  std::vector<TPathStep> Frame = Box(1.3, 1.3, 8.8, 8.8);
  ASSERT_TRUE(SnapStrokeToPixels(Frame, 1));
  for (size_t I = 0; I < 4; ++I) {
    EXPECT_EQ(0.5, Frame[I].X - std::floor(Frame[I].X)) << I;
    EXPECT_EQ(0.5, Frame[I].Y - std::floor(Frame[I].Y)) << I;
  }
  std::vector<TPathStep> Slant{{K::Move, 0.3, 0.3}, {K::Line, 9.6, 7.7}};
  EXPECT_FALSE(SnapStrokeToPixels(Slant, 1));
  EXPECT_EQ(0.3, Slant[0].X);
}

TEST(PixelSnap, RectangleEdgesOnWholePixelsAtLeastOneWide) {
  // A hairline box a fifth of a pixel high keeps one pixel row.
  std::vector<TPathStep> Thin = Box(2.3, 7.1, 20.6, 7.3);
  ASSERT_TRUE(SnapRectangleToPixels(Thin));
  EXPECT_EQ(2, Thin[0].X);
  EXPECT_EQ(7, Thin[0].Y);
  EXPECT_EQ(21, Thin[2].X);
  EXPECT_EQ(8, Thin[2].Y);
  // Unclosed, and with the fifth point returning home, both count.
  std::vector<TPathStep> Open = Box(0.4, 0.4, 5.6, 5.6, false);
  EXPECT_TRUE(SnapRectangleToPixels(Open));
  std::vector<TPathStep> Home = Box(0.4, 0.4, 5.6, 5.6, false);
  Home.push_back({K::Line, 0.4, 0.4});
  EXPECT_TRUE(SnapRectangleToPixels(Home));
  EXPECT_EQ(0, Home[4].X);
  const std::vector<std::vector<TPathStep>> Others = {
      {{K::Move, 0, 0}, {K::Line, 5, 1}, {K::Line, 5, 5}, {K::Line, 0, 5}, {K::Close, 0, 0}},  // slanted side
      Box(3, 3, 3, 9),                                                                         // no area
      {{K::Move, 0, 0}, {K::Line, 5, 0}, {K::Line, 5, 5}},                                     // a corner
  };
  for (std::vector<TPathStep> Steps : Others) {
    const std::vector<TPathStep> Before = Steps;
    EXPECT_FALSE(SnapRectangleToPixels(Steps));
    EXPECT_EQ(Before.size(), Steps.size());
  }
  // Two boxes are two figures: not one rectangle.
  std::vector<TPathStep> Two = Box(0, 0, 2.5, 2.5);
  for (const TPathStep& S : Box(4, 4, 6.5, 6.5)) Two.push_back(S);
  EXPECT_FALSE(SnapRectangleToPixels(Two));
}

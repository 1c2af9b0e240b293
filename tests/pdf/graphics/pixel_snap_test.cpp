#include "pdf/graphics/pixel_snap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace pdf;

namespace {

using K = TPathStep::TKind;

std::vector<TPathStep> Box(double Left, double Top, double Right, double Bottom, bool Close = true) {
  std::vector<TPathStep> steps{
      {K::Move, Left, Top}, {K::Line, Right, Top}, {K::Line, Right, Bottom}, {K::Line, Left, Bottom}};
  if (Close) steps.push_back({K::Close, 0, 0});
  return steps;
}

}  // namespace

TEST(PixelSnap, StrokeWidths) {
  const struct { double Width, Expected; } cases[] = {{0, 1}, {0.2, 1}, {-3, 1}, {1.4, 1}, {1.6, 2}, {3, 3}};
  for (const auto& c : cases) EXPECT_EQ(c.Expected, SnappedStrokeWidth(c.Width)) << c.Width;
}

TEST(PixelSnap, StraightStrokesMoveOntoPixelsSlantedOnesStay) {
  // A hairline whose upper edge (5.75) is nearest to row boundary 6 fills
  // row 6 (centre 6.5).
  std::vector<TPathStep> rule{{K::Move, 10.2, 5.9}, {K::Line, 40.7, 5.9}};
  ASSERT_TRUE(SnapStrokeToPixels(rule, 0.3));
  EXPECT_EQ(6.5, rule[0].Y);
  EXPECT_EQ(6.5, rule[1].Y);
  EXPECT_EQ(10.2, rule[0].X);  // along the rule nothing moves
  // Even widths sit on a row boundary; a vertical rule moves in X.
  std::vector<TPathStep> wide{{K::Move, 7.4, 0}, {K::Line, 7.4, 30}};
  ASSERT_TRUE(SnapStrokeToPixels(wide, 2.2));
  EXPECT_EQ(7, wide[0].X);
  EXPECT_EQ(7, wide[1].X);
  // A closed box: the closing side aligns the first point too.
  std::vector<TPathStep> frame = Box(1.3, 1.3, 8.8, 8.8);
  ASSERT_TRUE(SnapStrokeToPixels(frame, 1));
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(0.5, frame[i].X - std::floor(frame[i].X)) << i;
    EXPECT_EQ(0.5, frame[i].Y - std::floor(frame[i].Y)) << i;
  }
  std::vector<TPathStep> slant{{K::Move, 0.3, 0.3}, {K::Line, 9.6, 7.7}};
  EXPECT_FALSE(SnapStrokeToPixels(slant, 1));
  EXPECT_EQ(0.3, slant[0].X);
}

TEST(PixelSnap, RectangleEdgesOnWholePixelsAtLeastOneWide) {
  // A hairline box a fifth of a pixel high keeps one pixel row.
  std::vector<TPathStep> thin = Box(2.3, 7.1, 20.6, 7.3);
  ASSERT_TRUE(SnapRectangleToPixels(thin));
  EXPECT_EQ(2, thin[0].X);
  EXPECT_EQ(7, thin[0].Y);
  EXPECT_EQ(21, thin[2].X);
  EXPECT_EQ(8, thin[2].Y);
  // Unclosed, and with the fifth point returning home, both count.
  std::vector<TPathStep> open = Box(0.4, 0.4, 5.6, 5.6, false);
  EXPECT_TRUE(SnapRectangleToPixels(open));
  std::vector<TPathStep> home = Box(0.4, 0.4, 5.6, 5.6, false);
  home.push_back({K::Line, 0.4, 0.4});
  EXPECT_TRUE(SnapRectangleToPixels(home));
  EXPECT_EQ(0, home[4].X);
  const std::vector<std::vector<TPathStep>> others = {
      {{K::Move, 0, 0}, {K::Line, 5, 1}, {K::Line, 5, 5}, {K::Line, 0, 5}, {K::Close, 0, 0}},  // slanted side
      Box(3, 3, 3, 9),                                                                         // no area
      {{K::Move, 0, 0}, {K::Line, 5, 0}, {K::Line, 5, 5}},                                     // a corner
  };
  for (std::vector<TPathStep> steps : others) {
    const std::vector<TPathStep> before = steps;
    EXPECT_FALSE(SnapRectangleToPixels(steps));
    EXPECT_EQ(before.size(), steps.size());
  }
  // Two boxes are two figures: not one rectangle.
  std::vector<TPathStep> two = Box(0, 0, 2.5, 2.5);
  for (const TPathStep& s : Box(4, 4, 6.5, 6.5)) two.push_back(s);
  EXPECT_FALSE(SnapRectangleToPixels(two));
}

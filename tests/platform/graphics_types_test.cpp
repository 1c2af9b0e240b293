/*
 * Checks that a font's size in points and its height in pixels convert into each other with
 * opposite signs, 72 points to 96 pixels, and clamp at the 32-bit limits.
 */
#include "platform/runtime/graphics_types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace platform {
namespace {

TEST(FontSize, PointsAndPixelsConvertBothWaysAndStayBoundedAtTheExtremes) {
  const int32_t max = std::numeric_limits<int32_t>::max();
  const int32_t min = std::numeric_limits<int32_t>::min();
  const struct {
    int32_t Points;
    int32_t Height;
  } cases[] = {{10, -13}, {-10, 13}, {0, 0}, {12, -16}, {max, -max}, {min, max}, {-1610612736, max}};
  for (const auto& c : cases) {
    TFont font;
    font.SetSize(c.Points);
    EXPECT_EQ(font.Height(), c.Height) << c.Points;
    // The extreme sizes clamp or round on the way to pixels, so only the small ones are read back.
    if (c.Points > -100 && c.Points < 100) {
      EXPECT_EQ(font.Size(), c.Points);
    }
  }
  // Read back as points, the most negative height is defined too.
  TFont font;
  font.SetHeight(min);
  EXPECT_EQ(font.Size(), 1610612736);
}

}  // namespace
}  // namespace platform

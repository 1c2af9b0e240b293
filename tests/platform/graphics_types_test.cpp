#include "platform/runtime/graphics_types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace platform {
namespace {

TEST(FontSize, PointsAndPixelsConvertBothWaysAndStayBoundedAtTheExtremes) {
  const int32_t Max = std::numeric_limits<int32_t>::max();
  const int32_t Min = std::numeric_limits<int32_t>::min();
  const struct {
    int32_t Points;
    int32_t Height;
  } Cases[] = {{10, -13}, {-10, 13}, {0, 0}, {12, -16}, {Max, -Max}, {Min, Max}, {-1610612736, Max}};
  for (const auto& C : Cases) {
    TFont Font;
    Font.SetSize(C.Points);
    EXPECT_EQ(Font.Height(), C.Height) << C.Points;
    if (C.Points > -100 && C.Points < 100) {
      EXPECT_EQ(Font.Size(), C.Points);
    }
  }
  // Read back as points, the most negative height is defined too.
  TFont Font;
  Font.SetHeight(Min);
  EXPECT_EQ(Font.Size(), 1610612736);
}

}  // namespace
}  // namespace platform

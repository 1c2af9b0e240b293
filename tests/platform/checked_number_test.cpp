/*
 * Runs one table of doubles through the four conversions to int32_t, so that each row shows where
 * they part: at NaN, the infinities, halves and both ends of the range.
 */
#include "platform/runtime/checked_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;

struct TCase {
  double Value;
  int32_t OrZero, Saturated, Trunc, Clamped;  // Clamped into [-1000, 1000]
};

TEST(CheckedNumber, EveryRuleOverTheEdges) {
  // Halves go to the even neighbour: 1.5 and 2.5 both round to 2. What must fit is the rounded
  // value: 2147483647.4 rounds down and fits, while 2147483647.5 rounds up to 2147483648, for
  // which OrZero is 0 and Saturated is kMax. Below, -2147483648.5 still rounds to the even kMin.
  const TCase kCases[] = {
      {kNaN, 0, 0, 0, 0},
      {kInf, 0, kMax, kMax, 1000},
      {-kInf, 0, kMin, kMin, -1000},
      {0.5, 0, 0, 0, 0},
      {1.5, 2, 2, 1, 2},
      {2.5, 2, 2, 2, 2},
      {-0.5, 0, 0, 0, 0},
      {-1.5, -2, -2, -1, -2},
      {-2.7, -3, -3, -2, -3},
      {999.5, 1000, 1000, 999, 1000},
      {1000.6, 1001, 1001, 1000, 1000},
      {2147483646.5, 2147483646, 2147483646, 2147483646, 1000},
      {2147483647.0, kMax, kMax, kMax, 1000},
      {2147483647.4, kMax, kMax, kMax, 1000},
      {2147483647.5, 0, kMax, kMax, 1000},
      {2147483648.0, 0, kMax, kMax, 1000},
      {-2147483648.0, kMin, kMin, kMin, -1000},
      {-2147483648.5, kMin, kMin, kMin, -1000},
      {-2147483648.7, 0, kMin, kMin, -1000},
      {-2147483649.0, 0, kMin, kMin, -1000},
      {1e300, 0, kMax, kMax, 1000},
  };
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(RoundOrZero(c.Value), c.OrZero);
    EXPECT_EQ(RoundSaturated(c.Value), c.Saturated);
    EXPECT_EQ(TruncSaturated(c.Value), c.Trunc);
    EXPECT_EQ(RoundClamped(c.Value, -1000, 1000), c.Clamped);
  }
}

}  // namespace
}  // namespace platform

/*
 * Checks random draws by properties that hold for almost any outcome, since the values themselves
 * can't be predicted.
 */
#include "platform/runtime/random.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using platform::RandomBelow;
using platform::RandomBytes;

TEST(Random, BytesDifferBetweenDraws) {
  std::string a(32, '\0'), b(32, '\0');
  RandomBytes(a.data(), a.size());
  RandomBytes(b.data(), b.size());
  EXPECT_NE(a, b);  // equal with probability 2^-256
  EXPECT_NE(a, std::string(32, '\0'));
}

TEST(Random, BelowStaysInRange) {
  EXPECT_EQ(RandomBelow(1), 0u);
  EXPECT_THROW(RandomBelow(0), std::invalid_argument);
  bool seen[3] = {};
  // With uniform draws, 200 rounds miss one of the three values with a chance of about 3 *
  // (2/3)^200, below 10^-34.
  for (int i = 0; i < 200; ++i) {
    const std::uint32_t value = RandomBelow(3);
    ASSERT_LT(value, 3u);
    seen[value] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  for (int i = 0; i < 100; ++i) EXPECT_LT(RandomBelow(0x7FFFFFFF), 0x7FFFFFFFu);
}

#include "pdf/core/unique_id.h"

#include <gtest/gtest.h>

#include <set>

TEST(NewUniqueID, EightLowerCaseHexDigitsThatDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = pdf::NewUniqueID();
    ASSERT_EQ(id.size(), 8u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    seen.insert(id);
  }
  // 1000 draws from 2^32 values collide with a chance of about one in ten thousand.
  EXPECT_GE(seen.size(), 999u);
}

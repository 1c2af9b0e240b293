#include "platform/runtime/collation.h"

#include <gtest/gtest.h>

using platform::CompareStringA;

TEST(Collation, OrderAndCaseRules) {
  struct Case {
    const char* a;
    const char* b;
    bool ignoreCase;
    int expected;
  };
  const Case cases[] = {
      {"Helvetica", "HELVETICA", true, 2},
      {"Helvetica", "HELVETICA", false, 3},  // told apart by raw bytes
      {"a", "B", true, 1},                   // letters ignore case first
      {"a", "B", false, 1},
      {"abc", "ab", true, 3},
      {"", "", false, 2},
      {"", "x", false, 1},
      {"\xE9", "\xC9", true, 3},  // non-ASCII bytes are not folded
  };
  for (const auto& c : cases) EXPECT_EQ(CompareStringA(c.a, c.b, c.ignoreCase), c.expected) << c.a << " vs " << c.b;
}

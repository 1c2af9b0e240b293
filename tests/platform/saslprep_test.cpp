#include "platform/runtime/saslprep.h"

#include <gtest/gtest.h>

#include <string>

using platform::SASLprepToUTF8;

TEST(SASLprep, MapsAndNormalizes) {
  struct Case {
    std::u16string Text;
    std::string UTF8;
  };
  const Case cases[] = {
      {u"", ""},
      {u"user", "user"},
      {u"h\u00F4tel", "h\xC3\xB4tel"},
      {u"ho\u0302tel", "h\xC3\xB4tel"},     // composed by NFKC
      {u"I\u00ADX", "IX"},                  // soft hyphen maps to nothing
      {u"a\u00A0b", "a b"},                 // non-ASCII space maps to a space
      {u"\u2168", "IX"},                    // compatibility form
      {u"\U0001F600", "\xF0\x9F\x98\x80"},  // outside the BMP, kept
      {u"\u00AD", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SASLprepToUTF8(c.Text), c.UTF8);
}

// Text the profile refuses still reaches the hash, as plain UTF-8.
TEST(SASLprep, RefusedTextFallsBackToPlainUTF8) {
  // clang-format off
  EXPECT_EQ(SASLprepToUTF8(u"a\u0007b"), "a\x07" "b");         // control character
  EXPECT_EQ(SASLprepToUTF8(u"\u0627" u"1"), "\xD8\xA7" "1");    // bidirectional rule broken
  // clang-format on
  EXPECT_EQ(SASLprepToUTF8(std::u16string(u"x\xD800y")), "x\xEF\xBF\xBDy");  // unpaired surrogate
}

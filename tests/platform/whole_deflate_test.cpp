/*
 * Compresses empty, tiny, random and repetitive input at levels inside and outside the valid
 * range, inflates each result through the zlib codec and compares it with the input, with limits
 * on the compressed size.
 */
#include "platform/codecs/whole_deflate.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codecs/zlib_codec.h"

using namespace platform;

TEST(WholeDeflate, ZlibReadsBackEveryInputAtEveryLevel) {
  std::string noise(70000, '\0');
  // The fixed seed gives the same noise on every run.
  uint32_t state = 7;
  for (char& c : noise) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  const std::string rows = std::string(1, '\2') + std::string(3825, '\0');
  std::string page;
  for (int i = 0; i < 200; ++i) page += rows;
  for (const std::string& in : {std::string(), std::string("a"), noise, page}) {
    // Levels outside 1 to 12 are brought within.
    for (int level : {-1, 1, 6, 12, 99}) {
      SCOPED_TRACE(testing::Message() << in.size() << " bytes at level " << level);
      const std::optional<std::string> out = WholeZlibDeflate(in, level);
      ASSERT_TRUE(out.has_value());
      const TInflateResult back = ZlibInflate(*out);
      EXPECT_EQ(back.End, TInflateEnd::ieComplete);
      EXPECT_EQ(back.Data, in);
      // Plain rows shrink; noise grows by little more than the stream's framing.
      if (in.size() == page.size()) {
        // Each input has its own length, so size identifies it: 200 rows of 3826 bytes are 765200,
        // to fit in under 7652.
        EXPECT_LT(out->size(), in.size() / 100);
      }
      if (in.size() == noise.size()) {
        EXPECT_LT(out->size(), in.size() + in.size() / 100 + 16);
      }
    }
  }
}

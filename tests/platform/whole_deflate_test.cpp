#include "platform/codecs/whole_deflate.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codecs/zlib_codec.h"

using namespace platform;

TEST(WholeDeflate, ZlibReadsBackEveryInputAtEveryLevel) {
  std::string Noise(70000, '\0');
  uint32_t State = 7;
  for (char& C : Noise) {
    State = State * 1664525u + 1013904223u;
    C = static_cast<char>(State >> 24);
  }
  const std::string Rows = std::string(1, '\2') + std::string(3825, '\0');
  std::string Page;
  for (int I = 0; I < 200; ++I) Page += Rows;
  for (const std::string& In : {std::string(), std::string("a"), Noise, Page}) {
    // Levels outside 1 to 12 are brought within.
    for (int Level : {-1, 1, 6, 12, 99}) {
      SCOPED_TRACE(testing::Message() << In.size() << " bytes at level " << Level);
      const std::optional<std::string> Out = WholeZlibDeflate(In, Level);
      ASSERT_TRUE(Out.has_value());
      const TInflateResult Back = ZlibInflate(*Out);
      EXPECT_EQ(Back.End, TInflateEnd::ieComplete);
      EXPECT_EQ(Back.Data, In);
      // Plain rows shrink; noise grows by little more than the stream's framing.
      if (In.size() == Page.size()) {
        EXPECT_LT(Out->size(), In.size() / 100);
      }
      if (In.size() == Noise.size()) {
        EXPECT_LT(Out->size(), In.size() + In.size() / 100 + 16);
      }
    }
  }
}

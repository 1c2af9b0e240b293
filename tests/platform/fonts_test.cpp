/*
 * Checks that listing font families by character set gives no duplicates, nothing for codes that
 * name no supported set, and for each tested set a part of the full list.
 */
#include "platform/runtime/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

bool Contains(const std::vector<std::string>& Families, const std::string& Name) {
  return std::find(Families.begin(), Families.end(), Name) != Families.end();
}

TEST(Fonts, EnumFontFamiliesByCharacterSet) {
  std::vector<std::string> all = platform::EnumFontFamilies(platform::DEFAULT_CHARSET);
  // A set drops duplicates, so the sizes agree only if no family was listed twice.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());  // each family once
  EXPECT_TRUE(platform::EnumFontFamilies(3).empty());
  EXPECT_TRUE(platform::EnumFontFamilies(255).empty());
  // Every set is a part of the whole.
  for (uint8_t charset : {platform::ANSI_CHARSET, platform::SYMBOL_CHARSET, platform::SHIFTJIS_CHARSET,
                          platform::HANGUL_CHARSET, platform::GB2312_CHARSET, platform::CHINESEBIG5_CHARSET}) {
    for (const std::string& family : platform::EnumFontFamilies(charset))
      EXPECT_TRUE(Contains(all, family)) << family << " in set " << int{charset};
  }
  // The checks above hold for whatever fonts are installed; those below name two families and need
  // both.
  if (!Contains(all, "Droid Sans Fallback") || !Contains(all, "Liberation Sans")) GTEST_SKIP() << "fonts not installed";
  std::vector<std::string> japanese = platform::EnumFontFamilies(platform::SHIFTJIS_CHARSET);
  EXPECT_TRUE(Contains(japanese, "Droid Sans Fallback"));
  // A Latin family must be missing here, which shows that the list is really filtered.
  EXPECT_FALSE(Contains(japanese, "Liberation Sans"));
  EXPECT_TRUE(Contains(platform::EnumFontFamilies(platform::ANSI_CHARSET), "Liberation Sans"));
}

}  // namespace

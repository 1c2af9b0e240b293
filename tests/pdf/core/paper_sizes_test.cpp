/*
 * Checks the paper size table by name, position and dimensions in millimetres; the fixed positions
 * matter because the halving check walks the series by index.
 */
#include "pdf/core/paper_sizes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace pdf;

TEST(PaperSizes, NamesOrderAndKnownSizes) {
  std::set<std::string_view> names;
  for (const auto& size : PaperSizes) names.insert(size.Name);
  EXPECT_EQ(names.size(), 49u);
  EXPECT_EQ(PaperSizes.front().Name, "LETTER");
  EXPECT_EQ(PaperSizes[7].Name, "A0");
  EXPECT_EQ(PaperSizes[18].Name, "B0");
  EXPECT_EQ(PaperSizes[29].Name, "ISOB0");
  EXPECT_EQ(PaperSizes[40].Name, "C0");
  EXPECT_EQ(PaperSizes.back().Name, "DL");
  const auto find = [](std::string_view name) {
    for (const auto& size : PaperSizes)
      if (size.Name == name) return size;
    // An unknown name gives a zeroed size, so a missing entry fails the comparisons below.
    return TPaperSize{};
  };
  EXPECT_DOUBLE_EQ(find("A4").Width, 210);
  EXPECT_DOUBLE_EQ(find("A4").Height, 297);
  EXPECT_DOUBLE_EQ(find("B5").Width, 182);
  EXPECT_DOUBLE_EQ(find("ISOB5").Width, 176);
  EXPECT_DOUBLE_EQ(find("LEDGER").Width, 431.8);
  EXPECT_DOUBLE_EQ(find("LETTER").Height, 279.4);
  // Each ISO series halves: the next size's long side is this size's short side.
  for (size_t i = 7; i < 48; ++i) {
    // Different first letters mark the step from one series to the next, such as from the A sizes
    // to B0 at 18, where halving does not apply.
    if (PaperSizes[i].Name[0] == PaperSizes[i + 1].Name[0]) {
      EXPECT_DOUBLE_EQ(PaperSizes[i + 1].Height, PaperSizes[i].Width) << PaperSizes[i + 1].Name;
    }
  }
}

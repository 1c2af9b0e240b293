// CID widths from W arrays and from the built-in HeiseiKakuGo-W5 table.
#include <gtest/gtest.h>

#include <string>

#include "pdf/core/font_const.h"
#include "pdf/core/structure.h"
#include "pdf/fonts/cid_widths.h"

using namespace pdf;

namespace {

TPDFCIDWidths Parse(const std::string& W, int32_t Default = 1000) {
  TPDFStructure structure;
  auto* array = static_cast<TPDFArray*>(structure.Decode(W));
  return ParseCIDWidths(*array, Default, [](TPDFObject* Obj) { return Obj; });
}

}  // namespace

TEST(CIDWidths, WArrays) {
  const TPDFCIDWidths w = Parse("[1 [500 600] 10 12 700 20 [/x 300]]", 900);
  EXPECT_EQ(w.Width(1), 500);
  EXPECT_EQ(w.Width(2), 600);
  EXPECT_EQ(w.Width(10), 700);
  EXPECT_EQ(w.Width(12), 700);
  EXPECT_EQ(w.Width(13), 900);
  EXPECT_EQ(w.Width(20), 900);  // a non-number is skipped but counts
  EXPECT_EQ(w.Width(21), 300);
  EXPECT_EQ(w.CIDCount(), 6);
}

TEST(CIDWidths, MalformedArraysKeepWhatWasRead) {
  struct Case {
    const char* W;
    int32_t Count;  // items, the default included
  };
  const Case cases[] = {
      {"[1 /X 5]", 1},
      {"[-1 [500]]", 1},
      {"[1 [500] 5 6]", 2},           // a range without its width
      {"[1 [500] 5 6 /w 8 [1]]", 2},  // a range whose width is no number
      {"[3 2 100]", 1},               // last below first: no CIDs
      {"[1 2 3 4]", 3},               // the odd item left over is not read
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.W).Count(), c.Count) << c.W;
  EXPECT_EQ(Parse("[1 /X 5]").Width(1), 1000);
}

TEST(CIDWidths, HostileRangesAreBounded) {
  // Ranges past the 16-bit codes stop there, and endless repetition ends the parse.
  EXPECT_EQ(Parse("[65530 2000000000 7]").CIDCount(), 6);
  std::string repeated = "[";
  for (int i = 0; i < 100; ++i) repeated += "0 65535 " + std::to_string(i + 1) + " ";
  const TPDFCIDWidths w = Parse(repeated + "]");
  EXPECT_EQ(w.Width(0), 1);  // the first width given counts
  EXPECT_LE(w.Count(), MaxCIDWidthSteps + 1);
}

TEST(CIDWidths, BuiltInTable) {
  const TPDFCIDWidths w = LoadBuiltInCIDWidths(HeiseiKakuGoW5Widths());
  EXPECT_GT(w.CIDCount(), 200);
  EXPECT_EQ(w.Count(), w.CIDCount() + 1);
  EXPECT_EQ(w.Default(), 0);
  EXPECT_GT(w.Width(0x20), 0);
}

TEST(CIDWidths, VerticalMetricsOfW2) {
  TPDFStructure structure;
  const auto parse = [&](const std::string& W2) {
    return ParseCIDVerticalMetrics(*static_cast<TPDFArray*>(structure.Decode(W2)), [](TPDFObject* Obj) { return Obj; });
  };
  // Three numbers per CID in an array, one set for a range; the first set given counts.
  const TPDFCIDVerticalMetrics m = parse("[1 [-1000 500 880 -800 250 700] 10 12 -900 300 800 1 1 -1 -1 -1]");
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m.at(1).W1, -1000);
  EXPECT_EQ(m.at(2).VX, 250);
  EXPECT_EQ(m.at(2).VY, 700);
  EXPECT_EQ(m.at(12).W1, -900);
  EXPECT_EQ(m.at(12).VY, 800);
  // A malformed element ends the parse; what was read before stays, and a
  // set cut short in an array is left out.
  EXPECT_EQ(parse("[1 [-1000 500 880 -900] 5 /X]").size(), 1u);
  EXPECT_EQ(parse("[1 2 -1000 500]").size(), 0u);
  EXPECT_EQ(parse("[65530 2000000000 -1000 500 880]").size(), 6u);
}

#include "platform/drawing/text_extent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

bool LiberationSansInstalled() {
  Font request;
  request.Name = "Liberation Sans";
  const std::optional<FontFile> file = MatchFont(request);
  return file && file->Family == "Liberation Sans";
}

TEST(TextExtent, AdvancesAreRoundedPerGlyphAtTheEmHeight) {
  if (!LiberationSansInstalled()) GTEST_SKIP() << "Liberation Sans is not installed";
  TFont font;
  font.Name = "Liberation Sans";
  font.SetHeight(-13);
  // The font's published advance widths, in units of 2048 per em.
  const double advances[] = {1479, 1139, 455, 455, 1139};  // H e l l o
  int32_t expected = 0;
  for (double advance : advances) expected += static_cast<int32_t>(std::nearbyint(advance * 13 / 2048));
  EXPECT_EQ(TextExtent(font, u"Hello").cx, expected);
  EXPECT_EQ(TextExtent(font, u"").cx, 0);
}

TEST(TextExtent, AdvanceWidthIsUnrounded) {
  if (!LiberationSansInstalled()) GTEST_SKIP() << "Liberation Sans is not installed";
  TFont font;
  font.Name = "Liberation Sans";
  font.SetHeight(-13);
  // H e l l o: each advance rounded alone would give 9 + 7 + 3 + 3 + 7.
  EXPECT_DOUBLE_EQ(TextAdvanceWidth(font, u"Hello").value_or(0), (1479.0 + 1139 + 455 + 455 + 1139) * 13 / 2048);
  EXPECT_EQ(TextAdvanceWidth(font, u""), 0.0);
  // A character the font lacks leaves the width unknown.
  EXPECT_FALSE(TextAdvanceWidth(font, u"He\u4E2Dllo").has_value());
}

// The letters of an Arabic or Devanagari word are joined or combined when
// set, so their own advances do not give the word's width; presentation
// forms, Hebrew and Thai are set as they stand.
TEST(TextExtent, TextOfAShapedScriptHasNoAdvanceWidth) {
  TFont font;
  font.Name = "DejaVu Sans";
  font.SetHeight(-20);
  const std::optional<FontFile> file = MatchFont(Font{font.Name});
  if (!file || file->Family != "DejaVu Sans") GTEST_SKIP() << "DejaVu Sans is not installed";
  EXPECT_TRUE(TextAdvanceWidth(font, u"habibi").has_value());
  EXPECT_TRUE(TextAdvanceWidth(font, u"\uFEA3\uFE92\uFEF4\uFE92\uFEF2").has_value());  // shaped already
  EXPECT_TRUE(TextAdvanceWidth(font, u"\u05E9\u05DC\u05D5\u05DD").has_value());        // Hebrew
  EXPECT_FALSE(TextAdvanceWidth(font, u"\u062D\u0628\u064A\u0628\u064A habibi").has_value());
  EXPECT_FALSE(TextAdvanceWidth(font, u"\u0928\u092E\u0938\u094D\u0924\u0947").has_value());
}

// Liberation Sans, 13 pixels high, and the same at another height or bold.
TFont Sans13() {
  TFont font;
  font.Name = "Liberation Sans";
  font.SetHeight(-13);
  return font;
}

TFont Sized(TFont Font, int32_t Height) {
  Font.SetHeight(Height);
  return Font;
}

TFont Bold(TFont Font) {
  Font.Style.Include(TFontStyle::fsBold);
  return Font;
}

// The measurer keeps each face's advances: texts measured again, in other
// fonts between, and characters the font lacks give what a first measure gives.
TEST(TextExtent, ManyMeasuresGiveWhatOneMeasureGives) {
  if (!LiberationSansInstalled()) GTEST_SKIP() << "Liberation Sans is not installed";
  const TFont regular = Sans13();
  const TFont bold = Bold(regular);
  const TFont large = Sized(regular, -40);
  const std::u16string texts[] = {u"Hello",       u"Wii",   u"He\u4E2Dllo", u"",
                                  u"\U0001D400x", u"Hello", u"lo He",       u"caf\u00E9 \u00FF\u0100"};
  TAdvanceWidths widths;
  for (int pass = 0; pass < 2; ++pass) {
    for (const TFont* font : {&regular, &bold, &large}) {
      for (const std::u16string& text : texts)
        EXPECT_EQ(widths.Of(*font, text), TextAdvanceWidth(*font, text)) << "pass " << pass;
    }
  }
}

// Faces are opened and dropped on several threads at once (a conversion's
// worker beside the window's): every thread measures what one thread alone
// measures.
TEST(TextExtent, ThreadsMeasureAsOneThreadDoes) {
  if (!LiberationSansInstalled()) GTEST_SKIP() << "Liberation Sans is not installed";
  const TFont regular = Sans13();
  const TFont bold = Bold(regular);
  const std::u16string text = u"Hello Wii";
  const std::optional<double> expected[] = {TextAdvanceWidth(regular, text), TextAdvanceWidth(bold, text)};
  const TSize expectedExtent = TextExtent(regular, text);
  constexpr int kThreads = 4;
  constexpr int kRounds = 20;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        TAdvanceWidths widths;  // opens its faces afresh and drops them at the round's end
        if (widths.Of(regular, text) != expected[0] || widths.Of(bold, text) != expected[1]) ++mismatches[t];
        if (TextExtent(regular, text) != expectedExtent) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  EXPECT_TRUE(expected[0].has_value());
}

TEST(TextExtent, PositiveHeightIsTheCellHeight) {
  if (!LiberationSansInstalled()) GTEST_SKIP() << "Liberation Sans is not installed";
  TFont cell;
  cell.Name = "Liberation Sans";
  cell.SetHeight(23);
  EXPECT_EQ(TextExtent(cell, u"H").cy, 23);
  // The cell is larger than the em: the same pixel count as an em height
  // measures wider glyphs.
  TFont em = cell;
  em.SetHeight(-23);
  EXPECT_GT(TextExtent(em, u"HHHHHHHHHH").cx, TextExtent(cell, u"HHHHHHHHHH").cx);
  EXPECT_GT(TextExtent(em, u"H").cy, 23);
}

TEST(TFont, SizeAndHeightAt96PixelsPerInch) {
  TFont font;
  font.SetSize(10);
  EXPECT_EQ(font.Height(), -13);
  font.SetHeight(-16);
  EXPECT_EQ(font.Size(), 12);
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(GetRValue(clRed), 0xFF);
}

}  // namespace
}  // namespace platform

/*
 * Checks the text buffer of TPDFPainter, its change notification and the drawing state that Clear
 * puts back. Text goes in through SetSource, which replaces the buffer, or WriteRaw, which appends
 * to it, and Source hands out a copy with one line feed added. That closing line feed is part of
 * each expected string, so leave it out when working out what the buffer itself holds.
 */
#include "pdf/document/painter.h"

#include <gtest/gtest.h>

namespace pdf {
namespace {

TEST(PainterTest, SetSourceKeepsTokensApartAndSourceEndsWithLineFeed) {
  struct Case {
    std::string Loaded;
    std::string Source;
  };
  // A space is added unless the text is empty or already ends in one: "q" is stored as "q ", while
  // "q Q " stays as it is. A line feed does not count as a separator, so the last text gains a
  // space too.
  const Case cases[] = {
      {"q", "q \n"},
      {"", "\n"},
      {"q Q ", "q Q \n"},
      {"BT ET\n", "BT ET\n \n"},
  };
  TPDFPainter painter(nullptr);
  for (const Case& c : cases) {
    painter.SetSource(c.Loaded);
    EXPECT_EQ(painter.Source(), c.Source) << c.Loaded;
  }
}

TEST(PainterTest, SetSourceAndSourceDoNotNotify) {
  TPDFPainter painter(nullptr);
  int changes = 0;
  painter.OnChange = [&](void*) { ++changes; };
  painter.SetSource("q");
  (void)painter.Source();
  EXPECT_EQ(changes, 0);
  // Reading does not change the buffer: the line feed is added to the copy only.
  painter.WriteRaw("Q", 0);
  // A separator of 0 adds nothing, so the stored "q " and the "Q" join to "q Q".
  EXPECT_EQ(painter.Source(), "q Q\n");
}

TEST(PainterTest, WriteRawAppendsSeparatorOnlyAfterText) {
  TPDFPainter painter(nullptr);
  painter.WriteRaw("", '\n');
  EXPECT_EQ(painter.Source(), "\n");
  painter.WriteRaw("1 w", '\n');
  painter.WriteRaw("0 0 m", ' ');
  painter.WriteRaw("S", 0);
  EXPECT_EQ(painter.Source(), "1 w\n0 0 m S\n");
}

TEST(PainterTest, ClearNotifiesOnceEvenWhileUpdatesAreHeldBack) {
  TPDFPainter painter(nullptr);
  int changes = 0;
  void* sender = nullptr;
  painter.OnChange = [&](void* s) {
    ++changes;
    sender = s;
  };
  painter.SetUpdating(true);
  painter.NotifyChange();
  EXPECT_EQ(changes, 0);
  painter.WriteRaw("q", ' ');
  painter.Clear();
  // One call in total: NotifyChange and WriteRaw stayed silent during the hold, and Clear both
  // notifies and ends the hold.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(sender, &painter);
  EXPECT_FALSE(painter.Updating());
  EXPECT_EQ(painter.Source(), "\n");
}

TEST(PainterTest, ClearRestoresDrawingStateDefaults) {
  int owner = 0;
  TPDFPainter painter(&owner);
  EXPECT_EQ(painter.Parent(), &owner);
  // These fields are moved off their defaults first, so the checks on them below pass only if
  // Clear wrote them.
  painter.FontColorLine = "1 0 0 rg";
  painter.TextScaling = 50;
  painter.TextAlign = TPDFAlignment::paRight;
  painter.FontChanged = false;
  painter.Clear();
  EXPECT_EQ(painter.FontColorLine, "0 0 0 rg");
  EXPECT_EQ(painter.FillColorLine, "1 1 1 rg");
  EXPECT_EQ(painter.LineColorLine, "0 0 0 RG");
  EXPECT_EQ(painter.LineWidthLine, "1 w");
  EXPECT_EQ(painter.LineDashLine, "[] 0 d");
  EXPECT_EQ(painter.FontScalingLine, "100 Tz");
  EXPECT_EQ(painter.FontRiseLine, "0 Ts");
  EXPECT_EQ(painter.FontSpacingLine, "0 Tw 0 Tc");
  EXPECT_EQ(painter.HighlightColorLine, "0.5 0.5 0.5 rg");
  EXPECT_EQ(painter.TextScaling, 100);
  EXPECT_EQ(painter.TextAlign, TPDFAlignment::paLeft);
  EXPECT_TRUE(painter.FontChanged);
  EXPECT_TRUE(painter.TextAlignChanged);
  EXPECT_EQ(painter.TextSize(), 0);
  EXPECT_EQ(painter.SelFont(), nullptr);
  EXPECT_EQ(painter.LineWidth, 1.0);
  EXPECT_EQ(painter.MiterLimit, 10.0);
}

}  // namespace
}  // namespace pdf

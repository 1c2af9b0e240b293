/*
 * Checks what the engine's text operations record on the current page and how text is measured.
 * TextEngine fixes the page size and margins, so positions in inches map to known pixels at 96 to
 * the inch, counted from the band's corner. The recording tests begin a document first, since text
 * sent without one is dropped, then read the items back from the current page and end the
 * document. The measuring tests need no document, but they skip themselves when no suitable font
 * can be measured.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "platform/drawing/text_extent.h"

namespace de {
namespace {

// Absorbs the rounding of products such as 0.1 x 96, which a double cannot hold exactly.
constexpr double kTolerance = 1e-9;

// An engine on the conversion's page: a PDF page of 612 x 792 points, left
// and right margins 0.1 inch, no top or bottom margin.
class TextEngine : public TdeCustomDocumentEngine {
 public:
  TextEngine() {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
    Page().SetPaperSize(TdePaperSize::Custom);
    // 8.5 x 11 inches make 816 x 1056 pixels. With 9.6 pixels of margin on both sides, the band
    // runs from 9.6 to 806.4.
    Page().SetWidth(612.0 / 72.0);
    Page().SetHeight(792.0 / 72.0);
    Page().SetLeftMargin(0.1);
    Page().SetRightMargin(0.1);
    Page().SetTopMargin(0.0);
    Page().SetBottomMargin(0.0);
  }

  // Pages are numbered from 1 but indexed from 0, hence the subtraction. Call it after BeginDoc,
  // when there is a current page.
  TdeItemList& Items() { return GetPageItem(FCurrentPage - 1)->DocumentItems(); }
  // A wrong index or an item of another type throws, so the test fails instead of reading a wrong
  // object.
  TdeTextItem& Text(size_t Index) { return dynamic_cast<TdeTextItem&>(*Items().at(Index)); }
  void SetCapabilities(TdeCapabilities Value) { FCapabilities = Value; }
  void SetBiDi(platform::TBiDiMode Value) { FBiDiMode = Value; }
  bool NoSorting() const { return FNoSorting; }
  void SetNoSorting(bool Value) { FNoSorting = Value; }
  int32_t Rotation() const { return FTextRotationAngle; }
};

// EXPECT_EQ does not stop the test: a wrong count is reported and the first line is read all the
// same.
std::u16string OnlyLine(const TdeTextItem& Item) {
  EXPECT_EQ(Item.Lines().Count(), 1);
  return Item.Lines().Strings(0);
}

// A height of zero for the default font is taken to mean that there is no font to measure with.
bool FontInstalled() { return platform::TextExtent(platform::TFont{}, u"W").cy > 0; }

TEST(TextOut, RecordsARunAtTheBandCornerWithCopiesOfTheAttributes) {
  TextEngine engine;
  engine.BeginDoc();
  EXPECT_NEAR(engine.BandRect().Left, 9.6, kTolerance);
  EXPECT_NEAR(engine.BandRect().Top, 0.0, kTolerance);
  EXPECT_NEAR(engine.BandRect().Right, 806.4, kTolerance);
  EXPECT_NEAR(engine.BandRect().Bottom, 1056.0, kTolerance);
  engine.Font().Name = "Liberation Serif";
  engine.Font().SetSize(14);
  engine.Font().Color = platform::clRed;
  engine.Font().Style = platform::TFontStyles{platform::TFontStyle::fsBold};
  engine.Font().Charset = platform::ANSI_CHARSET;
  engine.Brush().Color = platform::clYellow;
  engine.SetTextRotation(90);
  engine.SetTextAlignment(TdeHAlignment::haCenter);
  engine.TextEffects().TextRise = TdeTextRise::trSuperscript;
  engine.SetBiDi(platform::TBiDiMode::bdRightToLeft);
  // Switched on beforehand so that the check below can tell that TextOut itself turned it off.
  engine.SetNoSorting(true);
  engine.TextOut(1.0, 2.0, u"Run <%Pg#%>");
  ASSERT_EQ(engine.Items().size(), 1u);
  const TdeTextItem& item = engine.Text(0);
  // 9.6 + 1.0 x 96 = 105.6. The band's top is 0, so Y is simply 2.0 x 96.
  EXPECT_NEAR(item.X(), 105.6, kTolerance);
  EXPECT_NEAR(item.Y(), 192.0, kTolerance);
  EXPECT_EQ(OnlyLine(item), u"Run <%Pg#%>");  // variables are the output's business
  EXPECT_EQ(item.Font(), engine.Font());
  EXPECT_EQ(item.Brush(), engine.Brush());
  EXPECT_EQ(item.RotationAngle(), 90);
  EXPECT_EQ(item.Alignment(), TdeHAlignment::haCenter);
  EXPECT_EQ(item.TextEffects(), engine.TextEffects());
  EXPECT_EQ(item.BiDiMode(), platform::TBiDiMode::bdRightToLeft);
  EXPECT_FALSE(engine.NoSorting());
  // The item holds a copy: later changes of the engine's font stay out of it.
  engine.Font().Color = platform::clBlue;
  EXPECT_EQ(item.Font().Color, platform::clRed);
  engine.EndDoc();
}

TEST(TextOut, OnlyTheTopLeftCornerMustLieInsideTheBand) {
  struct Case {
    double X, Y;
    bool Recorded;
  };
  // The left and top edges belong to the band, the right and bottom edges do not. The third row
  // lands at 805.44, 1055.04, less than a pixel inside both far edges.
  const Case cases[] = {
      {0.0, 0.0, true},     // the band's left and top edges
      {8.3, 1.0, false},    // 9.6 + 8.3 x 96 = 806.4: the right edge
      {8.29, 10.99, true},  // a long run from here still counts
      {1.0, 11.0, false},   // 1056: the bottom edge
      {-0.01, 1.0, false},  // left of the band
      {1.0, -0.01, false},  // above the band
  };
  for (const Case& c : cases) {
    // A new engine for each row keeps the expected count at 0 or 1.
    TextEngine engine;
    engine.BeginDoc();
    engine.TextOut(c.X, c.Y, u"a rather long run of text that passes the right edge");
    EXPECT_EQ(engine.Items().size(), c.Recorded ? 1u : 0u) << c.X << ", " << c.Y;
    engine.EndDoc();
  }
}

TEST(TextOut, RecordsNothingWithoutDocumentTextCapabilityOrTextToRender) {
  TextEngine engine;
  engine.TextOut(1, 1, u"before");  // no document: dropped without notice
  engine.BeginDoc();
  // The render set and the capabilities are two separate conditions. Here the engine still has its
  // capabilities, but text is not among the kinds to render.
  engine.SetItemsToRender(TdeItemsToRender{TdeItemsToRenderKind::irImage});
  engine.TextOut(1, 1, u"no text to render");
  engine.TextBox(deRect(1, 1, 2, 2), u"box", TdeHAlignment::haLeft, TdeVAlignment::vaTop);
  engine.SetItemsToRender(TdeItemsToRender{TdeItemsToRenderKind::irText});
  engine.SetCapabilities(TdeCapabilities{TdeCapabilityKind::ckImage});
  // A dropped call must leave the flag alone, whereas a recorded one clears it.
  engine.SetNoSorting(true);
  engine.TextRect(deRect(0, 0, 1, 1), 1, 1, u"no text capability");
  EXPECT_TRUE(engine.NoSorting());
  EXPECT_TRUE(engine.Items().empty());
  // The render set still holds irText from above, so giving back this capability is enough to
  // record again.
  engine.SetCapabilities(TdeCapabilities{TdeCapabilityKind::ckText});
  engine.TextOut(1, 1, u"");
  ASSERT_EQ(engine.Items().size(), 1u);
  EXPECT_EQ(OnlyLine(engine.Text(0)), u"");  // an empty text is one empty line
  engine.EndDoc();
}

TEST(TextRect, ClipsWithTheRectangleInPixelsWithoutTheBandOrigin) {
  TextEngine engine;
  engine.BeginDoc();
  engine.SetBiDi(platform::TBiDiMode::bdRightToLeft);
  // The text point is at Y 192, below the clip rectangle's bottom of 144, and is still recorded:
  // the band decides that, not the rectangle.
  engine.TextRect(deRect(0.5, 1.0, 2.0, 1.5), 1.0, 2.0, u"clipped");
  // 9.6 + 9.0 x 96 = 873.6, beyond the band's right edge at 806.4.
  engine.TextRect(deRect(0.5, 1.0, 2.0, 1.5), 9.0, 2.0, u"outside");
  ASSERT_EQ(engine.Items().size(), 1u);
  const TdeTextItem& item = engine.Text(0);
  EXPECT_NEAR(item.X(), 105.6, kTolerance);
  EXPECT_NEAR(item.Y(), 192.0, kTolerance);
  EXPECT_TRUE(item.IsClipRect());
  // Plain products with 96, such as 0.5 x 96 = 48. The text position above has the 9.6 of the band
  // added, the rectangle has not.
  EXPECT_EQ(item.ClipRect(), deRect(48, 96, 192, 144));
  // The engine is set to right-to-left, but TextRect does not pass that on as TextOut does.
  EXPECT_EQ(item.BiDiMode(), platform::TBiDiMode::bdLeftToRight);
  engine.EndDoc();
}

TEST(TextBox, LimitsTheBoxToTheBandAndWrapsTheTextWithItsVariables) {
  TextEngine engine;
  engine.DocInfo().SetTitle(u"Report");
  // Without an internal margin the full box width is there for wrapping. It is set before TextBox
  // because the lines are broken while recording.
  engine.Frame().SetInternalMargin(deRect(0, 0, 0, 0));
  engine.BeginDoc();
  engine.SetTextRotation(45);
  // The far corner would fall at 873.6, 1152 and is cut back to the band's 806.4, 1056. The near
  // corner is 9.6 + 768 = 777.6 and 10.5 x 96 = 1008.
  engine.TextBox(deRect(8.0, 10.5, 9.0, 12.0), u"<%Title%> <%Pg#%>", TdeHAlignment::haRight, TdeVAlignment::vaBottom);
  // Starts exactly on the band's right edge, which counts as outside.
  engine.TextBox(deRect(8.3, 1.0, 9.0, 2.0), u"outside", TdeHAlignment::haLeft, TdeVAlignment::vaTop);
  ASSERT_EQ(engine.Items().size(), 1u);
  const auto& box = dynamic_cast<const TdeTextBoxItem&>(*engine.Items()[0]);
  EXPECT_NEAR(box.X(), 777.6, kTolerance);
  EXPECT_NEAR(box.Y(), 1008.0, kTolerance);
  EXPECT_NEAR(box.BoxWidth(), 806.4 - 777.6, kTolerance);
  EXPECT_NEAR(box.BoxHeight(), 1056.0 - 1008.0, kTolerance);
  EXPECT_EQ(box.HAlign(), TdeHAlignment::haRight);
  EXPECT_EQ(box.VAlign(), TdeVAlignment::vaBottom);
  EXPECT_EQ(box.Pen(), engine.Pen());
  EXPECT_EQ(box.RotationAngle(), 0);  // rotation is not given to boxes
  // The box is just 28.8 pixels wide, so the text may be spread over several lines. Joining them
  // without a separator gives the text back, blank included. The title is filled in while
  // recording; the page number stays a variable.
  std::u16string joined;
  for (int32_t i = 0; i < box.Lines().Count(); ++i) joined += box.Lines().Strings(i);
  EXPECT_EQ(joined, u"Report <%Pg#%>");
  engine.EndDoc();
}

TEST(TextOutPerChar, StepsOneTextHeightAlongTheRotation) {
  if (!FontInstalled()) GTEST_SKIP() << "no font installed";
  struct Case {
    int32_t Rotation;
    int32_t Direction;
    double StepX, StepY;  // in text heights
  };
  // Direction 1 steps down, and a rotation of 90 turns that step to the right; direction 2 steps
  // up. With a height of 16, the third letter of the first row is at 480 + 2 x 16 = 512, and that
  // of the last row at 448.
  const Case cases[] = {{0, 1, 0, 1}, {90, 1, 1, 0}, {0, 2, 0, -1}};
  for (const Case& c : cases) {
    TextEngine engine;
    engine.BeginDoc();
    engine.SetTextRotation(c.Rotation);
    // TextHeight answers in inches, the items hold pixels.
    const double h = engine.TextHeight(u"abc") * 96;
    engine.TextOutPerChar(u"abc", c.Direction, 1.0, 5.0);
    ASSERT_EQ(engine.Items().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(OnlyLine(engine.Text(i)), std::u16string(1, u"abc"[i]));
      EXPECT_NEAR(engine.Text(i).X(), 105.6 + c.StepX * h * i, 1e-6);
      EXPECT_NEAR(engine.Text(i).Y(), 480.0 + c.StepY * h * i, 1e-6);
    }
    engine.EndDoc();
  }
}

TEST(TextRotation, KeepsTheSignOfTheAngle) {
  TextEngine engine;
  // The remainder by 360 keeps the sign, as the C++ operator does: -450 is -1 x 360 - 90, so it
  // gives -90 and not 270.
  const std::pair<int32_t, int32_t> cases[] = {{-450, -90}, {450, 90}, {720, 0}, {-90, -90}, {359, 359}};
  for (auto [angle, expected] : cases) {
    engine.SetTextRotation(angle);
    EXPECT_EQ(engine.Rotation(), expected) << angle;
  }
  // The setter returns the alignment now in force.
  EXPECT_EQ(engine.SetTextAlignment(TdeHAlignment::haJustify), TdeHAlignment::haJustify);
}

// The advance widths of Liberation Sans in units per 2048 em, as published
// with the font: each is rounded to whole pixels at a 13-pixel em.
TEST(GetTextExtent, SumsAdvancesRoundedToWholePixels) {
  platform::TFont font;
  font.Name = "Liberation Sans";
  // As in Windows fonts, a negative height gives the em size, while a positive one would give the
  // cell height.
  font.SetHeight(-13);
  TextEngine engine;
  if (engine.GetTextExtent(u"H", font).cx == 0) GTEST_SKIP() << "Liberation Sans is not installed";
  const std::pair<char16_t, int> advances[] = {{u'H', 1479}, {u'e', 1139}, {u'l', 455}, {u'o', 1139}};
  // H gives 9.39 and so 9, e and o 7, l 2.89 and so 3: Hello is 9 + 7 + 3 + 3 + 7 = 29. Rounding
  // the sum instead would give 29.62 and so 30, which is why the order matters.
  auto pixels = [&](char16_t C) {
    for (auto [ch, units] : advances)
      if (ch == C) return static_cast<int32_t>(std::nearbyint(units * 13.0 / 2048.0));
    return -1;
  };
  int32_t expected = 0;
  for (char16_t c : std::u16string(u"Hello")) expected += pixels(c);
  EXPECT_EQ(engine.GetTextExtent(u"Hello", font).cx, expected);
  font.Name = "Arial";  // the stand-in family measures the same
  EXPECT_EQ(engine.GetTextExtent(u"Hello", font).cx, expected);
  EXPECT_EQ(engine.GetTextExtent(std::string("Hello"), font).cx, expected);
}

TEST(GetTextExtent, EmptyTextsTrailingLineBreaksAndTheCodePage) {
  if (!FontInstalled()) GTEST_SKIP() << "no font installed";
  TextEngine engine;
  const platform::TFont& font = engine.Font();
  // The yardstick for empty texts: they take the height of a blank but a width of 1 pixel.
  const platform::TSize blank = engine.GetTextExtent(u" ", font);
  EXPECT_EQ(engine.GetTextExtent(u"", font), (platform::TSize{1, blank.cy}));
  EXPECT_EQ(engine.GetTextExtent(std::string(), font), (platform::TSize{1, blank.cy}));
  EXPECT_EQ(engine.GetTextExtent(u"Ab\r\n", font), engine.GetTextExtent(u"Ab", font));
  EXPECT_EQ(engine.GetTextExtent(std::string("Ab\r\n"), font), engine.GetTextExtent(u"Ab", font));
  // Only one line break is left out; the one before it is measured.
  EXPECT_GT(engine.GetTextExtent(u"Ab\r\n\r\n", font).cx, engine.GetTextExtent(u"Ab", font).cx);
  // Measured through the single-byte system code page: what it lacks reads as "?".
  EXPECT_EQ(engine.GetTextExtent(u"\u4E2D", font), engine.GetTextExtent(u"?", font));
  // The byte string is read through the code page, where E9 is the same letter as U+00E9.
  EXPECT_EQ(engine.GetTextExtent(std::string("\xE9"), font), engine.GetTextExtent(u"\u00E9", font));
  // In the measurement unit (inches).
  EXPECT_EQ(engine.TextWidth(u""), 0.0);
  // A leading null character makes the width 0 although an x follows. An empty text is 0 wide here
  // too, unlike the 1 pixel from GetTextExtent.
  EXPECT_EQ(engine.TextWidth(std::u16string(1, u'\0') + u"x"), 0.0);
  EXPECT_NEAR(engine.TextWidth(u"Ab"), engine.GetTextExtent(u"Ab", font).cx / 96.0, kTolerance);
  // The height does not drop to 0 with the width: an empty text is still as high as a blank.
  EXPECT_NEAR(engine.TextHeight(u""), blank.cy / 96.0, kTolerance);
}

}  // namespace
}  // namespace de

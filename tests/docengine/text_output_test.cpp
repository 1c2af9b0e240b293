#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "platform/drawing/text_extent.h"

namespace de {
namespace {

constexpr double kTolerance = 1e-9;

// An engine on the conversion's page: a PDF page of 612 x 792 points, left
// and right margins 0.1 inch, no top or bottom margin.
class TextEngine : public TdeCustomDocumentEngine {
 public:
  TextEngine() {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
    Page().SetPaperSize(TdePaperSize::Custom);
    Page().SetWidth(612.0 / 72.0);
    Page().SetHeight(792.0 / 72.0);
    Page().SetLeftMargin(0.1);
    Page().SetRightMargin(0.1);
    Page().SetTopMargin(0.0);
    Page().SetBottomMargin(0.0);
  }

  TdeItemList& Items() { return GetPageItem(FCurrentPage - 1)->DocumentItems(); }
  TdeTextItem& Text(size_t Index) { return dynamic_cast<TdeTextItem&>(*Items().at(Index)); }
  void SetCapabilities(TdeCapabilities Value) { FCapabilities = Value; }
  void SetBiDi(platform::TBiDiMode Value) { FBiDiMode = Value; }
  bool NoSorting() const { return FNoSorting; }
  void SetNoSorting(bool Value) { FNoSorting = Value; }
  int32_t Rotation() const { return FTextRotationAngle; }
};

std::u16string OnlyLine(const TdeTextItem& Item) {
  EXPECT_EQ(Item.Lines().Count(), 1);
  return Item.Lines().Strings(0);
}

bool FontInstalled() { return platform::TextExtent(platform::TFont{}, u"W").cy > 0; }

TEST(TextOut, RecordsARunAtTheBandCornerWithCopiesOfTheAttributes) {
  TextEngine Engine;
  Engine.BeginDoc();
  EXPECT_NEAR(Engine.BandRect().Left, 9.6, kTolerance);
  EXPECT_NEAR(Engine.BandRect().Top, 0.0, kTolerance);
  EXPECT_NEAR(Engine.BandRect().Right, 806.4, kTolerance);
  EXPECT_NEAR(Engine.BandRect().Bottom, 1056.0, kTolerance);
  Engine.Font().Name = "Liberation Serif";
  Engine.Font().SetSize(14);
  Engine.Font().Color = platform::clRed;
  Engine.Font().Style = platform::TFontStyles{platform::TFontStyle::fsBold};
  Engine.Font().Charset = platform::ANSI_CHARSET;
  Engine.Brush().Color = platform::clYellow;
  Engine.SetTextRotation(90);
  Engine.SetTextAlignment(TdeHAlignment::haCenter);
  Engine.TextEffects().TextRise = TdeTextRise::trSuperscript;
  Engine.SetBiDi(platform::TBiDiMode::bdRightToLeft);
  Engine.SetNoSorting(true);
  Engine.TextOut(1.0, 2.0, u"Run <%Pg#%>");
  ASSERT_EQ(Engine.Items().size(), 1u);
  const TdeTextItem& Item = Engine.Text(0);
  EXPECT_NEAR(Item.X(), 105.6, kTolerance);
  EXPECT_NEAR(Item.Y(), 192.0, kTolerance);
  EXPECT_EQ(OnlyLine(Item), u"Run <%Pg#%>");  // variables are the output's business
  EXPECT_EQ(Item.Font(), Engine.Font());
  EXPECT_EQ(Item.Brush(), Engine.Brush());
  EXPECT_EQ(Item.RotationAngle(), 90);
  EXPECT_EQ(Item.Alignment(), TdeHAlignment::haCenter);
  EXPECT_EQ(Item.TextEffects(), Engine.TextEffects());
  EXPECT_EQ(Item.BiDiMode(), platform::TBiDiMode::bdRightToLeft);
  EXPECT_FALSE(Engine.NoSorting());
  // The item holds a copy: later changes of the engine's font stay out of it.
  Engine.Font().Color = platform::clBlue;
  EXPECT_EQ(Item.Font().Color, platform::clRed);
  Engine.EndDoc();
}

TEST(TextOut, OnlyTheTopLeftCornerMustLieInsideTheBand) {
  struct Case {
    double X, Y;
    bool Recorded;
  };
  const Case Cases[] = {
      {0.0, 0.0, true},      // the band's left and top edges
      {8.3, 1.0, false},     // 9.6 + 8.3 x 96 = 806.4: the right edge
      {8.29, 10.99, true},   // a long run from here still counts
      {1.0, 11.0, false},    // 1056: the bottom edge
      {-0.01, 1.0, false},   // left of the band
      {1.0, -0.01, false},   // above the band
  };
  for (const Case& C : Cases) {
    TextEngine Engine;
    Engine.BeginDoc();
    Engine.TextOut(C.X, C.Y, u"a rather long run of text that passes the right edge");
    EXPECT_EQ(Engine.Items().size(), C.Recorded ? 1u : 0u) << C.X << ", " << C.Y;
    Engine.EndDoc();
  }
}

TEST(TextOut, RecordsNothingWithoutDocumentTextCapabilityOrTextToRender) {
  TextEngine Engine;
  Engine.TextOut(1, 1, u"before");  // no document: dropped without notice
  Engine.BeginDoc();
  Engine.SetItemsToRender(TdeItemsToRender{TdeItemsToRenderKind::irImage});
  Engine.TextOut(1, 1, u"no text to render");
  Engine.TextBox(deRect(1, 1, 2, 2), u"box", TdeHAlignment::haLeft, TdeVAlignment::vaTop);
  Engine.SetItemsToRender(TdeItemsToRender{TdeItemsToRenderKind::irText});
  Engine.SetCapabilities(TdeCapabilities{TdeCapabilityKind::ckImage});
  Engine.SetNoSorting(true);
  Engine.TextRect(deRect(0, 0, 1, 1), 1, 1, u"no text capability");
  EXPECT_TRUE(Engine.NoSorting());
  EXPECT_TRUE(Engine.Items().empty());
  Engine.SetCapabilities(TdeCapabilities{TdeCapabilityKind::ckText});
  Engine.TextOut(1, 1, u"");
  ASSERT_EQ(Engine.Items().size(), 1u);
  EXPECT_EQ(OnlyLine(Engine.Text(0)), u"");  // an empty text is one empty line
  Engine.EndDoc();
}

TEST(TextRect, ClipsWithTheRectangleInPixelsWithoutTheBandOrigin) {
  TextEngine Engine;
  Engine.BeginDoc();
  Engine.SetBiDi(platform::TBiDiMode::bdRightToLeft);
  Engine.TextRect(deRect(0.5, 1.0, 2.0, 1.5), 1.0, 2.0, u"clipped");
  Engine.TextRect(deRect(0.5, 1.0, 2.0, 1.5), 9.0, 2.0, u"outside");
  ASSERT_EQ(Engine.Items().size(), 1u);
  const TdeTextItem& Item = Engine.Text(0);
  EXPECT_NEAR(Item.X(), 105.6, kTolerance);
  EXPECT_NEAR(Item.Y(), 192.0, kTolerance);
  EXPECT_TRUE(Item.IsClipRect());
  EXPECT_EQ(Item.ClipRect(), deRect(48, 96, 192, 144));
  EXPECT_EQ(Item.BiDiMode(), platform::TBiDiMode::bdLeftToRight);
  Engine.EndDoc();
}

TEST(TextBox, LimitsTheBoxToTheBandAndWrapsTheTextWithItsVariables) {
  TextEngine Engine;
  Engine.DocInfo().SetTitle(u"Report");
  Engine.Frame().SetInternalMargin(deRect(0, 0, 0, 0));
  Engine.BeginDoc();
  Engine.SetTextRotation(45);
  Engine.TextBox(deRect(8.0, 10.5, 9.0, 12.0), u"<%Title%> <%Pg#%>", TdeHAlignment::haRight,
                 TdeVAlignment::vaBottom);
  Engine.TextBox(deRect(8.3, 1.0, 9.0, 2.0), u"outside", TdeHAlignment::haLeft, TdeVAlignment::vaTop);
  ASSERT_EQ(Engine.Items().size(), 1u);
  const auto& Box = dynamic_cast<const TdeTextBoxItem&>(*Engine.Items()[0]);
  EXPECT_NEAR(Box.X(), 777.6, kTolerance);
  EXPECT_NEAR(Box.Y(), 1008.0, kTolerance);
  EXPECT_NEAR(Box.BoxWidth(), 806.4 - 777.6, kTolerance);
  EXPECT_NEAR(Box.BoxHeight(), 1056.0 - 1008.0, kTolerance);
  EXPECT_EQ(Box.HAlign(), TdeHAlignment::haRight);
  EXPECT_EQ(Box.VAlign(), TdeVAlignment::vaBottom);
  EXPECT_EQ(Box.Pen(), Engine.Pen());
  EXPECT_EQ(Box.RotationAngle(), 0);  // rotation is not given to boxes
  std::u16string Joined;
  for (int32_t I = 0; I < Box.Lines().Count(); ++I) Joined += Box.Lines().Strings(I);
  EXPECT_EQ(Joined, u"Report <%Pg#%>");
  Engine.EndDoc();
}

TEST(TextOutPerChar, StepsOneTextHeightAlongTheRotation) {
  if (!FontInstalled()) GTEST_SKIP() << "no font installed";
  struct Case {
    int32_t Rotation;
    int32_t Direction;
    double StepX, StepY;  // in text heights
  };
  const Case Cases[] = {{0, 1, 0, 1}, {90, 1, 1, 0}, {0, 2, 0, -1}};
  for (const Case& C : Cases) {
    TextEngine Engine;
    Engine.BeginDoc();
    Engine.SetTextRotation(C.Rotation);
    const double H = Engine.TextHeight(u"abc") * 96;
    Engine.TextOutPerChar(u"abc", C.Direction, 1.0, 5.0);
    ASSERT_EQ(Engine.Items().size(), 3u);
    for (size_t I = 0; I < 3; ++I) {
      EXPECT_EQ(OnlyLine(Engine.Text(I)), std::u16string(1, u"abc"[I]));
      EXPECT_NEAR(Engine.Text(I).X(), 105.6 + C.StepX * H * I, 1e-6);
      EXPECT_NEAR(Engine.Text(I).Y(), 480.0 + C.StepY * H * I, 1e-6);
    }
    Engine.EndDoc();
  }
}

TEST(TextRotation, KeepsTheSignOfTheAngle) {
  TextEngine Engine;
  const std::pair<int32_t, int32_t> Cases[] = {{-450, -90}, {450, 90}, {720, 0}, {-90, -90}, {359, 359}};
  for (auto [Angle, Expected] : Cases) {
    Engine.SetTextRotation(Angle);
    EXPECT_EQ(Engine.Rotation(), Expected) << Angle;
  }
  EXPECT_EQ(Engine.SetTextAlignment(TdeHAlignment::haJustify), TdeHAlignment::haJustify);
}

// The advance widths of Liberation Sans in units per 2048 em, as published
// with the font: each is rounded to whole pixels at a 13-pixel em.
TEST(GetTextExtent, SumsAdvancesRoundedToWholePixels) {
  platform::TFont Font;
  Font.Name = "Liberation Sans";
  Font.SetHeight(-13);
  TextEngine Engine;
  if (Engine.GetTextExtent(u"H", Font).cx == 0) GTEST_SKIP() << "Liberation Sans is not installed";
  const std::pair<char16_t, int> Advances[] = {{u'H', 1479}, {u'e', 1139}, {u'l', 455}, {u'o', 1139}};
  auto Pixels = [&](char16_t C) {
    for (auto [Char, Units] : Advances)
      if (Char == C) return static_cast<int32_t>(std::nearbyint(Units * 13.0 / 2048.0));
    return -1;
  };
  int32_t Expected = 0;
  for (char16_t C : std::u16string(u"Hello")) Expected += Pixels(C);
  EXPECT_EQ(Engine.GetTextExtent(u"Hello", Font).cx, Expected);
  Font.Name = "Arial";  // the stand-in family measures the same
  EXPECT_EQ(Engine.GetTextExtent(u"Hello", Font).cx, Expected);
  EXPECT_EQ(Engine.GetTextExtent(std::string("Hello"), Font).cx, Expected);
}

TEST(GetTextExtent, EmptyTextsTrailingLineBreaksAndTheCodePage) {
  if (!FontInstalled()) GTEST_SKIP() << "no font installed";
  TextEngine Engine;
  const platform::TFont& Font = Engine.Font();
  const platform::TSize Blank = Engine.GetTextExtent(u" ", Font);
  EXPECT_EQ(Engine.GetTextExtent(u"", Font), (platform::TSize{1, Blank.cy}));
  EXPECT_EQ(Engine.GetTextExtent(std::string(), Font), (platform::TSize{1, Blank.cy}));
  EXPECT_EQ(Engine.GetTextExtent(u"Ab\r\n", Font), Engine.GetTextExtent(u"Ab", Font));
  EXPECT_EQ(Engine.GetTextExtent(std::string("Ab\r\n"), Font), Engine.GetTextExtent(u"Ab", Font));
  // Only one line break is left out; the one before it is measured.
  EXPECT_GT(Engine.GetTextExtent(u"Ab\r\n\r\n", Font).cx, Engine.GetTextExtent(u"Ab", Font).cx);
  // Measured through the single-byte system code page: what it lacks reads as "?".
  EXPECT_EQ(Engine.GetTextExtent(u"\u4E2D", Font), Engine.GetTextExtent(u"?", Font));
  EXPECT_EQ(Engine.GetTextExtent(std::string("\xE9"), Font), Engine.GetTextExtent(u"\u00E9", Font));
  // In the measurement unit (inches).
  EXPECT_EQ(Engine.TextWidth(u""), 0.0);
  EXPECT_EQ(Engine.TextWidth(std::u16string(1, u'\0') + u"x"), 0.0);
  EXPECT_NEAR(Engine.TextWidth(u"Ab"), Engine.GetTextExtent(u"Ab", Font).cx / 96.0, kTolerance);
  EXPECT_NEAR(Engine.TextHeight(u""), Blank.cy / 96.0, kTolerance);
}

}  // namespace
}  // namespace de

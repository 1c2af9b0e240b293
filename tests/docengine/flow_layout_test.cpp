// The engine's flowing paragraphs and grid tables: layout, pagination and the
// default encoders.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "platform/codecs/png_codec.h"
#include "platform/drawing/graphic.h"

namespace de {
namespace {

std::string Narrow(const std::u16string& S) { return std::string(S.begin(), S.end()); }

// "text T @X,Y" with the position in whole pixels.
std::string Placed(const std::string& Text, double X, double Y) {
  std::string Out = "text ";
  Out.append(Text).append(" @").append(std::to_string(std::lround(X)));
  Out.append(",").append(std::to_string(std::lround(Y)));
  return Out;
}

// An engine measured in pixels on a page without margins, that lists the
// text, line, rectangle and picture calls its default encoders make.
class TFlowEngine : public TdeCustomDocumentEngine {
 public:
  explicit TFlowEngine(double Width = 400, double Height = 300) {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
    SetMeasurementUnit(TdeUnitType::muPixels);
    Page().SetPaperSize(TdePaperSize::Custom);
    Page().SetWidth(Width);
    Page().SetHeight(Height);
    for (auto Set : {&TdePageSettings::SetLeftMargin, &TdePageSettings::SetRightMargin, &TdePageSettings::SetTopMargin,
                     &TdePageSettings::SetBottomMargin})
      (Page().*Set)(0);
    Font().Name = "Tahoma";
    Font().SetSize(10);
  }

  double H() const { return GetTextExtent(u"W", FFont).cy; }
  TdeItemList& Items(int32_t Page) { return GetPageItem(Page - 1)->DocumentItems(); }
  template <typename T>
  std::vector<T*> All(int32_t Page) {
    std::vector<T*> Out;
    for (auto& Item : Items(Page))
      if (auto* Found = dynamic_cast<T*>(Item.get())) Out.push_back(Found);
    return Out;
  }
  TdeTableItem& Table(int32_t Page) { return All<TdeTableListing>(Page).at(0)->Table(); }

  std::vector<std::string> Log;
  void EncodeText(TdeTextItem& Item) override {
    Log.push_back(Placed(Narrow(Item.Lines().Strings(0)), Item.X(), Item.Y()));
  }
  void EncodeLine(double X1, double Y1, double X2, double Y2, const platform::TPen&) override {
    Log.push_back(Y1 == Y2 ? "hline" : "vline");
    (void)X1, (void)X2;
  }
  void EncodeRectangle(double, double, double, double, const platform::TPen&, const platform::TBrush*) override {
    Log.push_back("cell");
  }
  void EncodeImage(TdeImageItem& Item) override {
    Log.push_back("image " + std::to_string(std::lround(Item.Width())) + "x" +
                  std::to_string(std::lround(Item.Height())));
  }
};

platform::Graphic Picture(int32_t Width, int32_t Height) {
  platform::Bitmap Bitmap;
  std::string Bytes, Error;
  Bitmap.SetSize(Width, Height, platform::TPixelFormat::pf24bit, Error);
  platform::EncodePNG(Bitmap, Bytes, Error);
  platform::Graphic Result;
  Result.LoadFromBytes(Bytes, Error);
  return Result;
}

TEST(Paragraphs, FlowOneBelowTheOtherWithTheirSpaceBefore) {
  TFlowEngine E;
  E.BeginDoc();
  E.TextFormatting().SetBeforeSpace(5);
  for (int I = 0; I < 2; ++I) {
    E.BeginPara();
    E.TextOut(u"one\r\ntwo\r\nthree");
    E.EndPara();
  }
  const auto Paragraphs = E.All<TdeParagraphItem>(1);
  ASSERT_EQ(Paragraphs.size(), 2u);
  EXPECT_EQ(Paragraphs[0]->Lines().Count(), 3);
  EXPECT_DOUBLE_EQ(Paragraphs[0]->Y(), 5);
  EXPECT_DOUBLE_EQ(Paragraphs[1]->Y(), 5 + 3 * E.H() + 5);
  EXPECT_DOUBLE_EQ(Paragraphs[0]->Height(), 3 * E.H());
  E.EndDoc();
}

TEST(Paragraphs, BeginBelowTheBandStartsOnANewPageWithTheOverflow) {
  TFlowEngine E;
  E.BeginDoc();
  E.TextFormatting().SetBeforeSpace(310);
  E.BeginPara();
  E.TextOut(u"late");
  E.EndPara();
  EXPECT_EQ(E.PageCount(), 2);
  ASSERT_EQ(E.All<TdeParagraphItem>(2).size(), 1u);
  EXPECT_DOUBLE_EQ(E.All<TdeParagraphItem>(2)[0]->Y(), 10);
  E.EndDoc();
}

// Margins filling the page leave a band without height, which no point is
// inside; a space before larger than many pages makes no blank pages.
TEST(Paragraphs, DegenerateBandsAndSpacesNeverLoop) {
  for (double Before : {0.0, 1e12, std::nan("")}) {
    TFlowEngine E;
    E.Page().SetTopMargin(150);
    E.Page().SetBottomMargin(Before == 0.0 ? 150 : 0);
    E.BeginDoc();
    E.TextFormatting().SetBeforeSpace(Before);
    E.BeginPara();
    E.TextOut(u"text");
    E.EndPara();
    EXPECT_LE(E.PageCount(), 2) << Before;
    E.EndDoc();
  }
}

TEST(Paragraphs, EndParaWithoutBeginParaAndTextWithoutParagraphDoNothing) {
  TFlowEngine E;
  E.BeginDoc();
  EXPECT_EQ(E.TextOut(u"nowhere"), 0);
  E.EndPara();
  EXPECT_TRUE(E.Items(1).empty());
  E.EndDoc();
}

TEST(Paragraphs, OverflowMovesTheLastLinesToContinuationsOnNewPages) {
  TFlowEngine Probe;
  const double H = Probe.H();
  // Room for two lines and a half.
  TFlowEngine E(400, 2.5 * H);
  E.BeginDoc();
  E.BeginPara();
  EXPECT_NEAR(E.TextOut(u"a\r\nb\r\nc\r\nd\r\ne"), 1.5 * H, 1e-9);
  // Further text goes on in the last continuation.
  EXPECT_NEAR(E.TextOut(u" f"), 1.5 * H, 1e-9);
  E.EndPara();
  ASSERT_EQ(E.PageCount(), 3);
  std::vector<std::string> Lines;
  for (int32_t Page = 1; Page <= 3; ++Page) {
    ASSERT_EQ(E.All<TdeParagraphItem>(Page).size(), 1u);
    const TdeParagraphItem& P = *E.All<TdeParagraphItem>(Page)[0];
    std::string Text;
    for (int32_t I = 0; I < P.Lines().Count(); ++I) Text += Narrow(P.Lines().Strings(I)).substr(0, 1);
    Lines.push_back(Text);
  }
  EXPECT_EQ(Lines, (std::vector<std::string>{"ab", "cd", "e"}));
  EXPECT_EQ(Narrow(E.All<TdeParagraphItem>(3)[0]->Lines().Strings(0)), "e f");
  // The flow goes on below the last continuation.
  E.BeginPara();
  E.EndPara();
  EXPECT_DOUBLE_EQ(E.All<TdeParagraphItem>(3).back()->Y(), H);
  E.EndDoc();
}

TEST(Paragraphs, APageTooSmallForOneLineKeepsTheText) {
  TFlowEngine Probe;
  TFlowEngine E(400, Probe.H() / 2);
  E.BeginDoc();
  E.BeginPara();
  EXPECT_LT(E.TextOut(u"a\r\nb\r\nc"), 0);
  E.EndPara();
  EXPECT_EQ(E.PageCount(), 1);
  E.EndDoc();
}

TEST(Paragraphs, DefaultEncoderAlignsEachLine) {
  struct TCase {
    TdeHAlignment Alignment;
    std::vector<std::string> Expected;
  };
  TFlowEngine Probe;
  const double H = Probe.H();
  const auto Width = [&](const std::u16string& S) { return Probe.GetTextExtent(S, Probe.Font()).cx; };
  const auto At = Placed;
  // Band 400 wide, left indent 10, right indent 30, first-line indent 20:
  // the paragraph is 360 wide, its first line 340.
  const std::vector<TCase> Cases = {
      {TdeHAlignment::haLeft, {At("ab\r\n", 30, 0), At("c", 10, H)}},
      {TdeHAlignment::haRight, {At("ab\r\n", 30 + 340 - Width(u"ab\r\n"), 0), At("c", 10 + 360 - Width(u"c"), H)}},
      {TdeHAlignment::haCenter,
       {At("ab\r\n", 30 + (340 - Width(u"ab\r\n")) / 2, 0), At("c", 10 + (360 - Width(u"c")) / 2, H)}},
  };
  for (const TCase& C : Cases) {
    TFlowEngine E;
    E.TextFormatting().SetLeftIndent(10);
    E.TextFormatting().SetRightIndent(30);
    E.TextFormatting().SetFirstLineIndent(20);
    E.TextFormatting().SetAlignment(C.Alignment);
    E.BeginDoc();
    E.BeginPara();
    E.TextOut(u"ab\r\nc");
    E.EndPara();
    E.EndDoc();
    EXPECT_EQ(E.Log, C.Expected) << static_cast<int>(C.Alignment);
  }
}

TEST(FlowSettings, SettersTakeLengthsInTheMeasurementUnit) {
  TFlowEngine E;
  E.SetMeasurementUnit(TdeUnitType::muInches);
  TdeTextFormatting Format;
  Format.SetLeftIndent(0.5);
  Format.SetBeforeSpace(0.25);
  Format.SetLineSpacing(1.5);
  E.SetTextFormatting(Format);
  EXPECT_DOUBLE_EQ(E.TextFormatting().LeftIndent(), 0.5);
  EXPECT_DOUBLE_EQ(E.TextFormatting().LeftIndentPixels(), 48);
  EXPECT_DOUBLE_EQ(E.TextFormatting().BeforeSpacePixels(), 24);
  EXPECT_DOUBLE_EQ(E.TextFormatting().LineSpacing(), 1.5);
  TdeTableSettings Table;
  Table.SetColumnWidth(2);
  Table.SetInternalMargin({0.25, 0, 0, 0});
  Table.EnableTitle = true;
  E.SetTableSettings(Table);
  EXPECT_DOUBLE_EQ(E.TableSettings().ColumnWidthPixels(), 192);
  EXPECT_DOUBLE_EQ(E.TableSettings().InternalMarginPixels().Left, 24);
  EXPECT_TRUE(E.TableSettings().EnableTitle);
  // Switching the unit keeps the stored pixels.
  E.SetMeasurementUnit(TdeUnitType::muPixels);
  EXPECT_DOUBLE_EQ(E.TableSettings().ColumnWidth(), 192);
}

TEST(Tables, RowsThatFitAreListedOnceOnTheirPage) {
  TFlowEngine E;
  E.TableSettings().SetRowHeight(20);
  E.TableSettings().SetColumnWidth(50);
  E.BeginDoc();
  TdeColumns* Columns = E.BeginTable(10, 10, 2);
  ASSERT_NE(Columns, nullptr);
  EXPECT_EQ((*Columns)[1].Width(), 50);
  EXPECT_DOUBLE_EQ(E.NewRow(), 300 - 10 - 20);
  EXPECT_DOUBLE_EQ(E.NewRow(), 300 - 10 - 40);
  E.EndTable();
  EXPECT_EQ(E.RowsOnPage(), (std::vector<std::vector<int32_t>>{{1, 2, 0}}));
  EXPECT_EQ(E.All<TdeTableListing>(1).size(), 1u);
  E.EndDoc();
}

TEST(Tables, RowsOverflowingAPageContinueAtTheTopOfTheNext) {
  TFlowEngine E;
  E.TableSettings().SetRowHeight(40);
  E.TableSettings().EnableTitle = true;
  E.TableSettings().SetTitleHeight(20);
  E.BeginDoc();
  E.BeginTable(0, 100, 1);
  for (int I = 0; I < 6; ++I) E.NewRow();
  E.EndTable();
  // 100 + 20 title + 4 x 40 = 280 fits, the fifth row does not.
  EXPECT_EQ(E.RowsOnPage(), (std::vector<std::vector<int32_t>>{{1, 4, 2, 0}}));
  EXPECT_EQ(E.PageCount(), 2);
  EXPECT_EQ(&E.Table(1), &E.Table(2));
  E.EndDoc();
}

TEST(Tables, DefaultEncoderDrawsEachPagesRowsAndTheTitleOnlyFirst) {
  TFlowEngine E;
  E.TableSettings().SetRowHeight(100);
  E.TableSettings().SetColumnWidth(100);
  E.TableSettings().EnableTitle = true;
  E.TableSettings().SetTitleHeight(10);
  E.BeginDoc();
  TdeColumns* Columns = E.BeginTable(0, 0, 1);
  ASSERT_NE(Columns, nullptr);
  std::u16string Title(u"T");
  Columns->at(0).Title.swap(Title);
  for (const char16_t* Text : {u"r0", u"r1", u"r2"}) {
    E.NewRow();
    E.TextOut(0, Text);
  }
  E.EndTable();
  E.EndDoc();
  std::vector<std::string> Texts;
  for (const std::string& Line : E.Log)
    if (Line.rfind("text", 0) == 0) Texts.push_back(Line);
  // The title row grows to its text's height; the second page starts at the
  // top of its content area without a title.
  const std::string H = std::to_string(std::lround(E.H()));
  EXPECT_EQ(Texts,
            (std::vector<std::string>{"text T @0,0", "text r0 @0," + H,
                                      "text r1 @0," + std::to_string(std::lround(E.H()) + 100), "text r2 @0,0"}));
}

// Pages rendered as soon as they are done, or some left out, still give each
// table its own rows: a table knows its number.
TEST(Tables, EachTableDrawsItsOwnRowsWhateverPagesAreRendered) {
  for (const auto& [AfterEachPage, Pages] : std::vector<std::pair<bool, std::string>>{{true, ""}, {false, "2"}}) {
    TFlowEngine E;
    E.Preferences().SetProcessAfterEachPage(AfterEachPage);
    E.SetPagesToRender(Pages);
    E.TableSettings().SetRowHeight(100);
    E.TableSettings().SetColumnWidth(100);
    E.BeginDoc();
    for (const char16_t* Table : {u"a", u"b"}) {
      E.BeginTable(0, Table[0] == u'a' ? 0 : 150, 1);
      for (const char16_t* Row : {u"0", u"1", u"2"}) {
        E.NewRow();
        E.TextOut(0, std::u16string(Table) + Row);
      }
      E.EndTable();
    }
    E.EndDoc();
    std::vector<std::string> Texts;
    for (const std::string& Line : E.Log)
      if (Line.rfind("text", 0) == 0) Texts.push_back(Line.substr(5, 2));
    const std::vector<std::string> Expected = AfterEachPage
                                                  ? std::vector<std::string>{"a0", "a1", "a2", "b0", "b1", "b2"}
                                                  : std::vector<std::string>{"b1", "b2"};
    EXPECT_EQ(Texts, Expected) << AfterEachPage;
  }
}

TEST(Tables, TooHighRowsAreCutToThePage) {
  TFlowEngine E;
  E.BeginDoc();
  E.BeginTable(0, 0, 1);
  E.NewRow(1000.5);
  E.TableSettings().SetRowHeight(0);
  E.EndTable();
  EXPECT_EQ(E.Table(1).RowHeights(), (std::vector<int32_t>{300}));
  E.EndDoc();

  TFlowEngine F;
  F.TableSettings().SetRowHeight(500);
  F.BeginDoc();
  F.BeginTable(0, 0, 1);
  F.NewRow();
  F.NewRow();
  EXPECT_EQ(F.TableSettings().RowHeight(), 500);
  F.EndTable();
  EXPECT_EQ(F.Table(1).RowHeights(), (std::vector<int32_t>{299, 299}));
  EXPECT_EQ(F.RowsOnPage(), (std::vector<std::vector<int32_t>>{{1, 1, 1, 0}}));
  F.EndDoc();
}

TEST(Tables, ZeroHeightRowsAndPagesWithoutContentAreaNeverLoop) {
  TFlowEngine E;
  E.BeginDoc();
  E.BeginTable(0, 0, 1);
  for (double Height : {0.0, -5.0, std::nan(""), HUGE_VAL}) E.NewRow(Height);
  E.Page().SetTopMargin(300);
  E.EndTable();
  EXPECT_EQ(E.Table(1).RowHeights(), (std::vector<int32_t>{0, 0, 0, 300}));
  EXPECT_EQ(E.PageCount(), 1);
  E.EndDoc();
}

TEST(Tables, OutsideTheBandThereIsNoTable) {
  TFlowEngine E;
  E.BeginDoc();
  EXPECT_EQ(E.BeginTable(400, 0, 1), nullptr);
  EXPECT_EQ(E.BeginTable(0, 0, -1), nullptr);
  EXPECT_LT(E.NewRow(10), 0);
  E.TextOut(0, u"lost");
  E.EndTable();
  EXPECT_TRUE(E.Items(1).empty());
  E.EndDoc();
}

TEST(Tables, CellTextsWrapInTheirColumnAndRaiseTheRow) {
  TFlowEngine E;
  E.TableSettings().SetColumnWidth(40);
  E.TableSettings().SetInternalMargin({2, 3, 2, 3});
  E.BeginDoc();
  E.BeginTable(0, 0, 2);
  E.NewRow(5);
  E.TextOut(0, u"a\r\nb\r\nc");
  E.TextOut(2, u"no such column");
  E.TextOut(1, u"x");
  E.EndTable();
  const TdeTableItem& T = E.Table(1);
  EXPECT_EQ(T.RowHeights()[0], std::lround(3 * E.H() + 6));
  ASSERT_EQ(T.GetRowItems(0)->size(), 2u);
  EXPECT_EQ(static_cast<const TdeTextItem&>(*T.GetRowItems(0)->at(1)).X(), 1);
  E.EndDoc();

  TFlowEngine A;
  A.TableSettings().SetColumnWidth(10);
  A.TableSettings().AutoAdjustColumnWidth = true;
  A.BeginDoc();
  TdeColumns* Columns = A.BeginTable(0, 0, 1);
  A.NewRow(5);
  A.TextOut(0, u"a long text that is not wrapped");
  EXPECT_GT((*Columns)[0].Width(), 100);
  A.EndTable();
  A.EndDoc();
}

TEST(Tables, CellPicturesFollowTheColumnWidth) {
  struct TCase {
    bool AutoAdjust;
    double Width, Height;
    std::string Expected;
  };
  for (const TCase& C : std::vector<TCase>{{false, 200, 100, "image 100x50 row 50 column 100"},
                                           {true, 200, 100, "image 200x100 row 100 column 200"},
                                           {false, 0, 100, "none row 0 column 100"}}) {
    TFlowEngine E;
    E.TableSettings().SetColumnWidth(100);
    E.TableSettings().AutoAdjustColumnWidth = C.AutoAdjust;
    E.BeginDoc();
    TdeColumns* Columns = E.BeginTable(0, 0, 1);
    E.NewRow(0);
    E.DrawImage(0, C.Width, C.Height, Picture(4, 2));
    E.EndTable();
    const TdeTableItem& T = E.Table(1);
    std::string Got = "none";
    if (!T.GetRowItems(0)->empty()) {
      const auto& Image = static_cast<const TdeImageItem&>(*T.GetRowItems(0)->at(0));
      Got = "image " + std::to_string(std::lround(Image.Width())) + "x" + std::to_string(std::lround(Image.Height()));
    }
    Got += " row " + std::to_string(T.RowHeights()[0]) + " column " +
           std::to_string(std::lround((*Columns)[0].Width()));
    EXPECT_EQ(Got, C.Expected);
    E.EndDoc();
  }
}

TEST(Tables, CellDrawHandlerFramesAndColumnsBeyondTheBand) {
  TFlowEngine E(400, 300);
  E.TableSettings().SetColumnWidth(150);
  E.OnCellDraw = [](TdeCustomDocumentEngine&, int32_t, int32_t, platform::TPen&, platform::TBrush&, platform::TFont&,
                    TdeFrame& Frame, TdeHAlignment&) { Frame.IsTop = false; };
  E.BeginDoc();
  E.BeginTable(100, 0, 3);
  E.NewRow(20);
  E.TextOut(0, u"first");
  E.TextOut(0, u"second");
  E.EndTable();
  E.EndDoc();
  // The third column starts 300 pixels right of the table, at the band's edge.
  int Cells = 0, Horizontal = 0;
  std::vector<std::string> Texts;
  for (const std::string& L : E.Log) {
    Cells += L == "cell";
    Horizontal += L == "hline";
    if (L.rfind("text", 0) == 0) Texts.push_back(L.substr(0, L.find(' ', 5)));
  }
  EXPECT_EQ(Cells, 2);
  EXPECT_EQ(Horizontal, 2);
  EXPECT_EQ(Texts, (std::vector<std::string>{"text first"}));
}

}  // namespace
}  // namespace de

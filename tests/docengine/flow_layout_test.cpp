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

// Cuts each UTF-16 unit down to one byte, which keeps ASCII text intact but not other characters.
std::string Narrow(const std::u16string& S) { return std::string(S.begin(), S.end()); }

// "text T @X,Y" with the position in whole pixels.
std::string Placed(const std::string& Text, double X, double Y) {
  std::string out = "text ";
  out.append(Text).append(" @").append(std::to_string(std::lround(X)));
  out.append(",").append(std::to_string(std::lround(Y)));
  return out;
}

// An engine measured in pixels on a page without margins, that lists the
// text, line, rectangle and picture calls its default encoders make.
class TFlowEngine : public TdeCustomDocumentEngine {
 public:
  // The unit is chosen before the page size, because lengths are taken in the unit in force. With
  // all four margins at zero the band is the whole page, so expected positions can be worked out
  // from Width and Height alone.
  explicit TFlowEngine(double Width = 400, double Height = 300) {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
    SetMeasurementUnit(TdeUnitType::muPixels);
    Page().SetPaperSize(TdePaperSize::Custom);
    Page().SetWidth(Width);
    Page().SetHeight(Height);
    // Walks over pointers to the four margin setters and calls each with zero.
    for (auto set : {&TdePageSettings::SetLeftMargin, &TdePageSettings::SetRightMargin, &TdePageSettings::SetTopMargin,
                     &TdePageSettings::SetBottomMargin})
      (Page().*set)(0);
    Font().Name = "Tahoma";
    Font().SetSize(10);
  }

  // Height of one text line in the current font. Expectations are written as multiples of it, so
  // they don't depend on the metrics of the font found on the machine.
  double H() const { return GetTextExtent(u"W", FFont).cy; }
  // Pages count from 1 here and from 0 in GetPageItem.
  TdeItemList& Items(int32_t Page) { return GetPageItem(Page - 1)->DocumentItems(); }
  // Collects the items of one page that are a T or derived from it, in page order. The pointers
  // are borrowed: the page's list keeps the ownership.
  template <typename T>
  std::vector<T*> All(int32_t Page) {
    std::vector<T*> out;
    for (auto& item : Items(Page))
      if (auto* found = dynamic_cast<T*>(item.get())) out.push_back(found);
    return out;
  }
  // Goes through the first table listing on the page. The call to at(0) throws when the page has
  // none, so a missing table ends the test instead of reading past the vector.
  TdeTableItem& Table(int32_t Page) { return All<TdeTableListing>(Page).at(0)->Table(); }

  std::vector<std::string> Log;
  void EncodeText(TdeTextItem& Item) override {
    // Notes just the first line of the item, so an item with several lines still gives one entry.
    Log.push_back(Placed(Narrow(Item.Lines().Strings(0)), Item.X(), Item.Y()));
  }
  void EncodeLine(double X1, double Y1, double X2, double Y2, const platform::TPen&) override {
    // Equal Y values mean a horizontal line; any other line is logged as vertical.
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

// Sends a blank bitmap through PNG bytes to get a loaded graphic. The errors are not looked at,
// and the pixels don't matter to the callers, which check sizes.
platform::Graphic Picture(int32_t Width, int32_t Height) {
  platform::Bitmap bitmap;
  std::string bytes, error;
  bitmap.SetSize(Width, Height, platform::TPixelFormat::pf24bit, error);
  platform::EncodePNG(bitmap, bytes, error);
  platform::Graphic result;
  result.LoadFromBytes(bytes, error);
  return result;
}

TEST(Paragraphs, FlowOneBelowTheOtherWithTheirSpaceBefore) {
  TFlowEngine e;
  e.BeginDoc();
  e.TextFormatting().SetBeforeSpace(5);
  for (int i = 0; i < 2; ++i) {
    e.BeginPara();
    e.TextOut(u"one\r\ntwo\r\nthree");
    e.EndPara();
  }
  const auto paragraphs = e.All<TdeParagraphItem>(1);
  ASSERT_EQ(paragraphs.size(), 2u);
  EXPECT_EQ(paragraphs[0]->Lines().Count(), 3);
  EXPECT_DOUBLE_EQ(paragraphs[0]->Y(), 5);
  // The first paragraph starts at 5 and is three lines high, then the second adds its own space of
  // 5.
  EXPECT_DOUBLE_EQ(paragraphs[1]->Y(), 5 + 3 * e.H() + 5);
  EXPECT_DOUBLE_EQ(paragraphs[0]->Height(), 3 * e.H());
  e.EndDoc();
}

TEST(Paragraphs, BeginBelowTheBandStartsOnANewPageWithTheOverflow) {
  TFlowEngine e;
  e.BeginDoc();
  // The page is 300 high, so a space of 310 runs 10 past its end. Those 10 pixels are carried over
  // and become the Y of the paragraph on page 2.
  e.TextFormatting().SetBeforeSpace(310);
  e.BeginPara();
  e.TextOut(u"late");
  e.EndPara();
  EXPECT_EQ(e.PageCount(), 2);
  ASSERT_EQ(e.All<TdeParagraphItem>(2).size(), 1u);
  EXPECT_DOUBLE_EQ(e.All<TdeParagraphItem>(2)[0]->Y(), 10);
  e.EndDoc();
}

// Margins filling the page leave a band without height, which no point is
// inside; a space before larger than many pages makes no blank pages.
TEST(Paragraphs, DegenerateBandsAndSpacesNeverLoop) {
  // The first value is paired with margins of 150 + 150, which use up the 300 pixel page. The huge
  // value and the NaN get a band of 150 instead, so there the space itself is what has to be
  // survived. NaN makes every ordered comparison false, which can keep a loop that waits for a
  // limit from ending.
  for (double before : {0.0, 1e12, std::nan("")}) {
    TFlowEngine e;
    e.Page().SetTopMargin(150);
    e.Page().SetBottomMargin(before == 0.0 ? 150 : 0);
    e.BeginDoc();
    e.TextFormatting().SetBeforeSpace(before);
    e.BeginPara();
    e.TextOut(u"text");
    e.EndPara();
    EXPECT_LE(e.PageCount(), 2) << before;
    e.EndDoc();
  }
}

TEST(Paragraphs, EndParaWithoutBeginParaAndTextWithoutParagraphDoNothing) {
  TFlowEngine e;
  e.BeginDoc();
  // Without an open paragraph the text is dropped and the returned room is 0.
  EXPECT_EQ(e.TextOut(u"nowhere"), 0);
  e.EndPara();
  EXPECT_TRUE(e.Items(1).empty());
  e.EndDoc();
}

TEST(Paragraphs, OverflowMovesTheLastLinesToContinuationsOnNewPages) {
  // The line height has to be known before the page under test can be sized, hence a separate
  // engine to measure it.
  TFlowEngine probe;
  const double h = probe.H();
  // Room for two lines and a half.
  TFlowEngine e(400, 2.5 * h);
  e.BeginDoc();
  e.BeginPara();
  // Five lines on pages that take two each split into 2, 2 and 1. The return value is the room
  // left on the last page: 2.5 h less one line is 1.5 h.
  EXPECT_NEAR(e.TextOut(u"a\r\nb\r\nc\r\nd\r\ne"), 1.5 * h, 1e-9);
  // Further text goes on in the last continuation.
  EXPECT_NEAR(e.TextOut(u" f"), 1.5 * h, 1e-9);
  e.EndPara();
  ASSERT_EQ(e.PageCount(), 3);
  std::vector<std::string> lines;
  for (int32_t page = 1; page <= 3; ++page) {
    ASSERT_EQ(e.All<TdeParagraphItem>(page).size(), 1u);
    const TdeParagraphItem& p = *e.All<TdeParagraphItem>(page)[0];
    std::string text;
    // One letter for each line is enough to see where it went, and it drops line breaks. The last
    // page holds "e f" and so shows up as "e".
    for (int32_t i = 0; i < p.Lines().Count(); ++i) text += Narrow(p.Lines().Strings(i)).substr(0, 1);
    lines.push_back(text);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"ab", "cd", "e"}));
  EXPECT_EQ(Narrow(e.All<TdeParagraphItem>(3)[0]->Lines().Strings(0)), "e f");
  // The flow goes on below the last continuation.
  e.BeginPara();
  e.EndPara();
  // Page 3 holds one line, so the empty paragraph begins one line height down. It is the newest
  // item and therefore the last one in the list.
  EXPECT_DOUBLE_EQ(e.All<TdeParagraphItem>(3).back()->Y(), h);
  e.EndDoc();
}

TEST(Paragraphs, APageTooSmallForOneLineKeepsTheText) {
  TFlowEngine probe;
  // Half a line of room can't be cured by a new page of the same size, so moving lines on would go
  // on forever. The text stays on page 1 and the returned room is negative.
  TFlowEngine e(400, probe.H() / 2);
  e.BeginDoc();
  e.BeginPara();
  EXPECT_LT(e.TextOut(u"a\r\nb\r\nc"), 0);
  e.EndPara();
  EXPECT_EQ(e.PageCount(), 1);
  e.EndDoc();
}

// Draws the same two lines with each alignment and compares the logged positions. Only the first
// line gets the first-line indent, so it starts at 10 + 20 = 30 and has 340 pixels, while the
// second starts at 10 and has 360.
TEST(Paragraphs, DefaultEncoderAlignsEachLine) {
  struct TCase {
    TdeHAlignment Alignment;
    std::vector<std::string> Expected;
  };
  TFlowEngine probe;
  const double h = probe.H();
  // The first line is measured with its line break included, as the expected strings also carry
  // it. Leaving it out could shift the right and centre positions.
  const auto width = [&](const std::u16string& S) { return probe.GetTextExtent(S, probe.Font()).cx; };
  const auto at = Placed;
  // Band 400 wide, left indent 10, right indent 30, first-line indent 20:
  // the paragraph is 360 wide, its first line 340.
  const std::vector<TCase> cases = {
      {TdeHAlignment::haLeft, {at("ab\r\n", 30, 0), at("c", 10, h)}},
      {TdeHAlignment::haRight, {at("ab\r\n", 30 + 340 - width(u"ab\r\n"), 0), at("c", 10 + 360 - width(u"c"), h)}},
      {TdeHAlignment::haCenter,
       {at("ab\r\n", 30 + (340 - width(u"ab\r\n")) / 2, 0), at("c", 10 + (360 - width(u"c")) / 2, h)}},
  };
  for (const TCase& c : cases) {
    TFlowEngine e;
    e.TextFormatting().SetLeftIndent(10);
    e.TextFormatting().SetRightIndent(30);
    e.TextFormatting().SetFirstLineIndent(20);
    e.TextFormatting().SetAlignment(c.Alignment);
    e.BeginDoc();
    e.BeginPara();
    e.TextOut(u"ab\r\nc");
    e.EndPara();
    // The document is ended before the log is compared, since the encoders run when pages are
    // rendered and not when text is put out.
    e.EndDoc();
    EXPECT_EQ(e.Log, c.Expected) << static_cast<int>(c.Alignment);
  }
}

TEST(FlowSettings, SettersTakeLengthsInTheMeasurementUnit) {
  TFlowEngine e;
  e.SetMeasurementUnit(TdeUnitType::muInches);
  // This object belongs to no engine, so its lengths are plain numbers until SetTextFormatting
  // reads them in the engine's unit. At 96 pixels to the inch, 0.5 becomes 48 and 0.25 becomes 24.
  // Line spacing comes back unchanged.
  TdeTextFormatting format;
  format.SetLeftIndent(0.5);
  format.SetBeforeSpace(0.25);
  format.SetLineSpacing(1.5);
  e.SetTextFormatting(format);
  EXPECT_DOUBLE_EQ(e.TextFormatting().LeftIndent(), 0.5);
  EXPECT_DOUBLE_EQ(e.TextFormatting().LeftIndentPixels(), 48);
  EXPECT_DOUBLE_EQ(e.TextFormatting().BeforeSpacePixels(), 24);
  EXPECT_DOUBLE_EQ(e.TextFormatting().LineSpacing(), 1.5);
  TdeTableSettings table;
  table.SetColumnWidth(2);
  table.SetInternalMargin({0.25, 0, 0, 0});
  table.EnableTitle = true;
  e.SetTableSettings(table);
  // Two inches at 96 pixels each. The margin goes through the same conversion, 0.25 x 96 = 24.
  EXPECT_DOUBLE_EQ(e.TableSettings().ColumnWidthPixels(), 192);
  EXPECT_DOUBLE_EQ(e.TableSettings().InternalMarginPixels().Left, 24);
  EXPECT_TRUE(e.TableSettings().EnableTitle);
  // Switching the unit keeps the stored pixels.
  e.SetMeasurementUnit(TdeUnitType::muPixels);
  // The width was given as 2 inches and is stored as 192 pixels, so reading it in pixels gives 192
  // and not 2.
  EXPECT_DOUBLE_EQ(e.TableSettings().ColumnWidth(), 192);
}

TEST(Tables, RowsThatFitAreListedOnceOnTheirPage) {
  TFlowEngine e;
  e.TableSettings().SetRowHeight(20);
  e.TableSettings().SetColumnWidth(50);
  e.BeginDoc();
  TdeColumns* columns = e.BeginTable(10, 10, 2);
  ASSERT_NE(columns, nullptr);
  EXPECT_EQ((*columns)[1].Width(), 50);
  // NewRow returns the room left below the new row: 300 less the top at 10 less 20 is 270, and a
  // second row brings it to 250.
  EXPECT_DOUBLE_EQ(e.NewRow(), 300 - 10 - 20);
  EXPECT_DOUBLE_EQ(e.NewRow(), 300 - 10 - 40);
  e.EndTable();
  // Between the leading 1 and the closing 0 stand the row counts, one for each page the table runs
  // over. Here both rows are on a single page.
  EXPECT_EQ(e.RowsOnPage(), (std::vector<std::vector<int32_t>>{{1, 2, 0}}));
  EXPECT_EQ(e.All<TdeTableListing>(1).size(), 1u);
  e.EndDoc();
}

TEST(Tables, RowsOverflowingAPageContinueAtTheTopOfTheNext) {
  TFlowEngine e;
  e.TableSettings().SetRowHeight(40);
  e.TableSettings().EnableTitle = true;
  e.TableSettings().SetTitleHeight(20);
  e.BeginDoc();
  e.BeginTable(0, 100, 1);
  for (int i = 0; i < 6; ++i) e.NewRow();
  e.EndTable();
  // 100 + 20 title + 4 x 40 = 280 fits, the fifth row does not.
  EXPECT_EQ(e.RowsOnPage(), (std::vector<std::vector<int32_t>>{{1, 4, 2, 0}}));
  EXPECT_EQ(e.PageCount(), 2);
  // Both pages list the very same table object, so the rows are not copied to the second page.
  EXPECT_EQ(&e.Table(1), &e.Table(2));
  e.EndDoc();
}

TEST(Tables, DefaultEncoderDrawsEachPagesRowsAndTheTitleOnlyFirst) {
  TFlowEngine e;
  e.TableSettings().SetRowHeight(100);
  e.TableSettings().SetColumnWidth(100);
  e.TableSettings().EnableTitle = true;
  e.TableSettings().SetTitleHeight(10);
  e.BeginDoc();
  TdeColumns* columns = e.BeginTable(0, 0, 1);
  ASSERT_NE(columns, nullptr);
  std::u16string title(u"T");
  // Puts the title in through the column set returned by BeginTable, after the table was begun but
  // before its first row.
  columns->at(0).Title.swap(title);
  // Two rows of 100 below the title end at h + 200. A third would need h + 300, more than the page
  // has, so r2 goes to page 2.
  for (const char16_t* text : {u"r0", u"r1", u"r2"}) {
    e.NewRow();
    e.TextOut(0, text);
  }
  e.EndTable();
  e.EndDoc();
  std::vector<std::string> texts;
  // A search limited to position 0 is a starts-with test; it leaves out the lines and cells that
  // were also logged.
  for (const std::string& line : e.Log)
    if (line.rfind("text", 0) == 0) texts.push_back(line);
  // The title row grows to its text's height; the second page starts at the
  // top of its content area without a title.
  const std::string h = std::to_string(std::lround(e.H()));
  EXPECT_EQ(texts,
            (std::vector<std::string>{"text T @0,0", "text r0 @0," + h,
                                      "text r1 @0," + std::to_string(std::lround(e.H()) + 100), "text r2 @0,0"}));
}

// Pages rendered as soon as they are done, or some left out, still give each
// table its own rows: a table knows its number.
TEST(Tables, EachTableDrawsItsOwnRowsWhateverPagesAreRendered) {
  // The first pair renders each page as it is finished, with no page selection. The second renders
  // at the end and asks for page 2 alone.
  for (const auto& [afterEachPage, pages] : std::vector<std::pair<bool, std::string>>{{true, ""}, {false, "2"}}) {
    TFlowEngine e;
    e.Preferences().SetProcessAfterEachPage(afterEachPage);
    e.SetPagesToRender(pages);
    e.TableSettings().SetRowHeight(100);
    e.TableSettings().SetColumnWidth(100);
    e.BeginDoc();
    for (const char16_t* table : {u"a", u"b"}) {
      // Table a fills page 1 exactly with 3 x 100. Table b starts at 150, so its first row ends at
      // 250 and the next would end at 350; b1 and b2 therefore move to page 2.
      e.BeginTable(0, table[0] == u'a' ? 0 : 150, 1);
      for (const char16_t* row : {u"0", u"1", u"2"}) {
        e.NewRow();
        e.TextOut(0, std::u16string(table) + row);
      }
      e.EndTable();
    }
    e.EndDoc();
    std::vector<std::string> texts;
    for (const std::string& line : e.Log)
      if (line.rfind("text", 0) == 0) texts.push_back(line.substr(5, 2));
    // With page 2 alone, the rows of table a and b0 must be missing. If tables were matched by the
    // order in which they are rendered, table b would be given the row counts of table a.
    const std::vector<std::string> expected = afterEachPage
                                                  ? std::vector<std::string>{"a0", "a1", "a2", "b0", "b1", "b2"}
                                                  : std::vector<std::string>{"b1", "b2"};
    EXPECT_EQ(texts, expected) << afterEachPage;
  }
}

TEST(Tables, TooHighRowsAreCutToThePage) {
  TFlowEngine e;
  e.BeginDoc();
  e.BeginTable(0, 0, 1);
  e.NewRow(1000.5);
  // Changing the default height now must not touch the row already made, which keeps its cut
  // height of 300.
  e.TableSettings().SetRowHeight(0);
  e.EndTable();
  EXPECT_EQ(e.Table(1).RowHeights(), (std::vector<int32_t>{300}));
  e.EndDoc();

  TFlowEngine f;
  // A too large default height is cut as well, here to 299, one less than the explicit height
  // above. The setting itself still reads 500 afterwards. Two rows of 299 can't share a page of
  // 300, so each gets its own.
  f.TableSettings().SetRowHeight(500);
  f.BeginDoc();
  f.BeginTable(0, 0, 1);
  f.NewRow();
  f.NewRow();
  EXPECT_EQ(f.TableSettings().RowHeight(), 500);
  f.EndTable();
  EXPECT_EQ(f.Table(1).RowHeights(), (std::vector<int32_t>{299, 299}));
  EXPECT_EQ(f.RowsOnPage(), (std::vector<std::vector<int32_t>>{{1, 1, 1, 0}}));
  f.EndDoc();
}

TEST(Tables, ZeroHeightRowsAndPagesWithoutContentAreaNeverLoop) {
  TFlowEngine e;
  e.BeginDoc();
  e.BeginTable(0, 0, 1);
  // Zero, a negative height and NaN all give a row of height 0, while infinity is cut to the page
  // height of 300.
  for (double height : {0.0, -5.0, std::nan(""), HUGE_VAL}) e.NewRow(height);
  // Takes away the content area after the rows exist, so EndTable has to place them with no room
  // at all. It must finish and leave them on page 1 rather than keep adding pages.
  e.Page().SetTopMargin(300);
  e.EndTable();
  EXPECT_EQ(e.Table(1).RowHeights(), (std::vector<int32_t>{0, 0, 0, 300}));
  EXPECT_EQ(e.PageCount(), 1);
  e.EndDoc();
}

TEST(Tables, OutsideTheBandThereIsNoTable) {
  TFlowEngine e;
  e.BeginDoc();
  // The band covers 0 up to 400, and its right edge already counts as outside. A negative column
  // count is refused too.
  EXPECT_EQ(e.BeginTable(400, 0, 1), nullptr);
  EXPECT_EQ(e.BeginTable(0, 0, -1), nullptr);
  // With no table open, NewRow answers with a negative number and the cell text is dropped.
  // EndTable must also cope with this.
  EXPECT_LT(e.NewRow(10), 0);
  e.TextOut(0, u"lost");
  e.EndTable();
  EXPECT_TRUE(e.Items(1).empty());
  e.EndDoc();
}

TEST(Tables, CellTextsWrapInTheirColumnAndRaiseTheRow) {
  TFlowEngine e;
  e.TableSettings().SetColumnWidth(40);
  e.TableSettings().SetInternalMargin({2, 3, 2, 3});
  e.BeginDoc();
  e.BeginTable(0, 0, 2);
  e.NewRow(5);
  e.TextOut(0, u"a\r\nb\r\nc");
  // Valid columns are 0 and 1, so this text is ignored and the row ends up with two items.
  e.TextOut(2, u"no such column");
  e.TextOut(1, u"x");
  e.EndTable();
  const TdeTableItem& t = e.Table(1);
  // Three lines plus the margins of 3 above and below raise the row well past the 5 it was given.
  // The height is stored as a whole number, hence the rounding.
  EXPECT_EQ(t.RowHeights()[0], std::lround(3 * e.H() + 6));
  ASSERT_EQ(t.GetRowItems(0)->size(), 2u);
  // For a cell item X holds the column index. The second column starts at pixel 40, yet the value
  // is 1.
  EXPECT_EQ(static_cast<const TdeTextItem&>(*t.GetRowItems(0)->at(1)).X(), 1);
  e.EndDoc();

  TFlowEngine a;
  a.TableSettings().SetColumnWidth(10);
  // With automatic width the column grows to hold the text instead of wrapping it, here from 10 to
  // more than 100. The width is read through the column set while the table is still open.
  a.TableSettings().AutoAdjustColumnWidth = true;
  a.BeginDoc();
  TdeColumns* columns = a.BeginTable(0, 0, 1);
  a.NewRow(5);
  a.TextOut(0, u"a long text that is not wrapped");
  EXPECT_GT((*columns)[0].Width(), 100);
  a.EndTable();
  a.EndDoc();
}

TEST(Tables, CellPicturesFollowTheColumnWidth) {
  struct TCase {
    bool AutoAdjust;
    double Width, Height;
    std::string Expected;
  };
  // In a fixed column of 100 the picture is scaled by 100 / 200, which gives 100 x 50. With
  // automatic width the column grows to 200 instead. A picture without width is not placed and
  // leaves the row at 0.
  for (const TCase& c : std::vector<TCase>{{false, 200, 100, "image 100x50 row 50 column 100"},
                                           {true, 200, 100, "image 200x100 row 100 column 200"},
                                           {false, 0, 100, "none row 0 column 100"}}) {
    TFlowEngine e;
    e.TableSettings().SetColumnWidth(100);
    e.TableSettings().AutoAdjustColumnWidth = c.AutoAdjust;
    e.BeginDoc();
    TdeColumns* columns = e.BeginTable(0, 0, 1);
    // Starts at height zero so that the final row height comes from the picture alone.
    e.NewRow(0);
    e.DrawImage(0, c.Width, c.Height, Picture(4, 2));
    e.EndTable();
    const TdeTableItem& t = e.Table(1);
    std::string got = "none";
    if (!t.GetRowItems(0)->empty()) {
      const auto& image = static_cast<const TdeImageItem&>(*t.GetRowItems(0)->at(0));
      got = "image " + std::to_string(std::lround(image.Width())) + "x" + std::to_string(std::lround(image.Height()));
    }
    got += " row " + std::to_string(t.RowHeights()[0]) + " column " +
           std::to_string(std::lround((*columns)[0].Width()));
    EXPECT_EQ(got, c.Expected);
    e.EndDoc();
  }
}

TEST(Tables, CellDrawHandlerFramesAndColumnsBeyondTheBand) {
  TFlowEngine e(400, 300);
  e.TableSettings().SetColumnWidth(150);
  // Turns off the top frame line of each cell, so a drawn cell has one horizontal line left, its
  // bottom.
  e.OnCellDraw = [](TdeCustomDocumentEngine&, int32_t, int32_t, platform::TPen&, platform::TBrush&, platform::TFont&,
                    TdeFrame& Frame, TdeHAlignment&) { Frame.IsTop = false; };
  e.BeginDoc();
  e.BeginTable(100, 0, 3);
  e.NewRow(20);
  e.TextOut(0, u"first");
  // The cell already has a text, and only the first one is drawn.
  e.TextOut(0, u"second");
  e.EndTable();
  e.EndDoc();
  // The third column starts 300 pixels right of the table, at the band's edge.
  int cells = 0, horizontal = 0;
  std::vector<std::string> texts;
  for (const std::string& l : e.Log) {
    cells += l == "cell";
    horizontal += l == "hline";
    // Cuts the entry at the space before "@", so "text first @100,0" becomes "text first" and the
    // position plays no part.
    if (l.rfind("text", 0) == 0) texts.push_back(l.substr(0, l.find(' ', 5)));
  }
  // The columns start at 100, 250 and 400. The last one lies on the band's edge and is not drawn,
  // so one row gives two cells and two bottom lines.
  EXPECT_EQ(cells, 2);
  EXPECT_EQ(horizontal, 2);
  EXPECT_EQ(texts, (std::vector<std::string>{"text first"}));
}

}  // namespace
}  // namespace de

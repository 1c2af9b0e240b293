/*
 * Checks how a document engine expands variables, encodes text and text boxes, places lines in a
 * box and orders text items. EncoderLog stands in for a real output format: it overrides the text,
 * line and rectangle encoder calls and stores what reaches them, so a test calls an engine method
 * directly and compares the log with expected values. No document is begun here; page numbers and
 * sort settings are written straight into the engine's fields. The logs accumulate, so a test that
 * makes several passes on one engine clears Lines between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/items.h"

namespace de {
namespace {

// Lists the text and shape encoder calls it receives, after the engine's own work.
class EncoderLog : public TdeCustomDocumentEngine {
 public:
  EncoderLog() {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
  }

  // Holds frame and background calls in order of arrival. Text goes to Encoded and Lines instead,
  // so the order between shapes and text cannot be read from these logs.
  std::vector<std::string> Calls;
  // Not owned: compare these pointers while the items are still alive.
  std::vector<const TdeTextItem*> Encoded;
  // A copy taken at the moment of the call, so it stays right if the caller moves or reuses the
  // item for its next line.
  struct Line {
    double X, Y;
    std::u16string Text;
  };
  std::vector<Line> Lines;

  // The base encoder runs first, so the log shows the item as that call leaves it. Just the first
  // line of the item is logged.
  void EncodeText(TdeTextItem& Item) override {
    TdeCustomDocumentEngine::EncodeText(Item);
    Encoded.push_back(&Item);
    Lines.push_back({Item.X(), Item.Y(), Item.Lines().Strings(0)});
  }
  // Replaces the base encoder and drops the pen, so the log tells where a line runs but not how it
  // looks. The cast cuts toward zero: 10.9 would be logged as 10.
  void EncodeLine(double X1, double Y1, double X2, double Y2, const platform::TPen&) override {
    Calls.push_back("Line " + std::to_string(int(X1)) + "," + std::to_string(int(Y1)) + "-" + std::to_string(int(X2)) +
                    "," + std::to_string(int(Y2)));
  }
  // Brush must not be null here, because its style becomes part of the logged text.
  void EncodeRectangle(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                       const platform::TBrush* Brush) override {
    Calls.push_back("Rectangle " + std::to_string(int(X1)) + "," + std::to_string(int(Y1)) + "-" +
                    std::to_string(int(X2)) + "," + std::to_string(int(Y2)) +
                    (Pen.Style == platform::TPenStyle::psClear ? " clear pen" : " pen") +
                    (Brush->Style == platform::TBrushStyle::bsClear ? " clear brush" : " brush"));
  }

  // Supplies the numbers that the page variables read, without starting a document.
  void SetPages(int32_t Current, int32_t Count) {
    FCurrentPage = Current;
    FPageCount = Count;
  }
  void SetSorting(bool NoSorting, double YFactor) {
    FNoSorting = NoSorting;
    FYFactor = YFactor;
  }
};

// Adds one line even for the default empty text, so Strings(0) has something to read.
std::unique_ptr<TdeTextItem> TextAt(double X, double Y, const std::u16string& Line = u"") {
  auto item = std::make_unique<TdeTextItem>();
  item->SetX(X);
  item->SetY(Y);
  item->Lines().Add(Line);
  return item;
}

TEST(EvaluateVariables, FixedPageAndCallerVariables) {
  // Calls lists the names the handler must be asked for, in order. An empty list therefore also
  // proves that the engine resolved, or left alone, the variables by itself.
  struct Case {
    bool Calculate;
    bool PageVariables;
    const char16_t* Text;
    const char16_t* Expected;
    std::vector<std::u16string> Calls;
  };
  // Names match without regard to case: Mine and MINE in one text both become [Mine] after a
  // single handler call, so the second takes the value of the first. With PageVariables false, the
  // page number stays as written and the handler is not asked for it.
  const Case cases[] = {
      {false, true, u"<%Title%> <%Pg#%> <%Mine%>", u"<%Title%> <%Pg#%> <%Mine%>", {}},
      {true, true, u"<%title%>, page <%Pg#%> of <%PgCnt%>", u"Annual, page 2 of 5", {}},
      {true, false, u"<%Pg#%> <%Mine%>", u"<%Pg#%> [Mine]", {u"Mine"}},
      {true, true, u"<%Author%>/<%Keywords%>", u"Ann/[Keywords]", {u"Keywords"}},
      {true, true, u"<%Mine%><%MINE%>", u"[Mine][Mine]", {u"Mine"}},
      {true, true, u"", u"", {}},
      {true, true, u"50% < 60%, %> then <", u"50% < 60%, %> then <", {}},
      {true, true, u"% <%Pg#%>%<", u"% 2%<", {}},
  };
  for (const Case& c : cases) {
    EncoderLog engine;
    engine.DocInfo().SetTitle(u"Annual");
    engine.DocInfo().SetAuthor(u"Ann");
    // The keywords are set, yet the expected value is [Keywords]: unlike title and author, this
    // name goes to the handler.
    engine.DocInfo().SetKeywords(u"never used");
    engine.Preferences().SetCalculateVariables(c.Calculate);
    engine.SetPages(2, 5);
    std::vector<std::u16string> calls;
    engine.OnCalcVariables = [&](TdeCustomDocumentEngine& Sender, const std::u16string& Name, std::u16string& Value) {
      EXPECT_EQ(&Sender, &engine);
      calls.push_back(Name);
      Value.assign(u"[").append(Name).append(u"]");
    };
    // Subtracting the array's start from the row's address gives the row index, which works
    // because the loop binds by reference.
    EXPECT_EQ(engine.EvaluateVariables(c.Text, c.PageVariables), c.Expected) << "case " << (&c - cases);
    EXPECT_EQ(calls, c.Calls) << "case " << (&c - cases);
  }
}

TEST(EvaluateVariables, DatesAreReplaced) {
  EncoderLog engine;
  // The values depend on the clock, so the checks look for traits of the format: no opening mark
  // left, a slash from the date and an M from the time.
  const std::u16string result = engine.EvaluateVariables(u"<%ShortDate%>|<%LongTime%>", false);
  EXPECT_EQ(result.find(u"<%"), std::u16string::npos);
  EXPECT_NE(result.find(u'/'), std::u16string::npos);
  EXPECT_NE(result.find(u'M'), std::u16string::npos);  // AM or PM
}

TEST(EncodeText, CallsTheHandlerButLeavesTheItem) {
  EncoderLog engine;
  int calls = 0;
  engine.OnCalcVariables = [&](TdeCustomDocumentEngine&, const std::u16string&, std::u16string& Value) {
    ++calls;
    Value = u"x";
  };
  auto item = TextAt(1, 2, u"<%Mine%> <%Pg#%>");
  // The qualified name calls the base encoder and bypasses the logging override. The handler runs
  // once for two variables, since the page number is not its concern.
  engine.TdeCustomDocumentEngine::EncodeText(*item);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(item->Lines().Strings(0), u"<%Mine%> <%Pg#%>");
}

TEST(EncodeTextBox, FrameSidesThenBackgroundThenLines) {
  EncoderLog engine;
  TdeTextBoxItem box;
  box.SetX(10);
  box.SetY(20);
  box.SetBoxWidth(200);
  box.SetBoxHeight(100);
  box.Lines().Add(u"one");
  engine.EncodeTextBox(box);
  // From 10,20 with a size of 200 x 100 the far corner is 210,120. The sides come as left, top,
  // right, bottom, and the background follows them.
  EXPECT_EQ(engine.Calls, (std::vector<std::string>{"Line 10,20-10,120", "Line 10,20-210,20", "Line 210,20-210,120",
                                                    "Line 10,120-210,120", "Rectangle 10,20-210,120 clear pen brush"}));
  // After the call the box has a clear pen and a clear brush, although the rectangle just logged
  // had a brush that was not clear.
  EXPECT_EQ(box.Pen().Style, platform::TPenStyle::psClear);
  EXPECT_EQ(box.Brush().Style, platform::TBrushStyle::bsClear);
  ASSERT_EQ(engine.Lines.size(), 1u);
  EXPECT_EQ(engine.Lines[0].Text, u"one");

  EncoderLog bare;
  box.Frame().IsLeft = box.Frame().IsRight = false;
  bare.EncodeTextBox(box);
  // Two sides fewer than before: 5 - 2 = 3. The background still counts, even though the box came
  // in with a clear brush.
  EXPECT_EQ(bare.Calls.size(), 3u);
}

TEST(DrawTextInBox, PlacesTheLinesThatFitTheBox) {
  EncoderLog engine;
  TdeTextItem item;
  item.SetX(100);
  item.SetY(50);
  const double l = engine.GetTextExtent(u"W", item.Font()).cy;
  if (l == 0) GTEST_SKIP() << "no font installed";
  struct Case {
    TdeVAlignment VAlign;
    int32_t Lines;
    TdeRect Margin;
    std::vector<double> Ys;
  };
  // The inner height is five lines in all rows, as the call adds the top margin to the height. Two
  // lines at the bottom start 5 - 2 = 3 lines down; one centred line starts (5 - 1) / 2 = 2 lines
  // down. Of eight lines five are drawn, from the top edge and not from above it.
  const Case cases[] = {
      {TdeVAlignment::vaBottom, 2, {}, {50 + 3 * l, 50 + 4 * l}},
      {TdeVAlignment::vaBottom, 8, {}, {50, 50 + l, 50 + 2 * l, 50 + 3 * l, 50 + 4 * l}},
      {TdeVAlignment::vaCenter, 1, {}, {50 + 2 * l}},
      // the top margin counts only for vaTop
      {TdeVAlignment::vaTop, 2, {0, 7, 0, 0}, {57, 57 + l}},
  };
  for (const Case& c : cases) {
    item.Lines().Clear();
    for (int32_t i = 0; i < c.Lines; ++i) item.Lines().Add(u"line");
    engine.Lines.clear();
    engine.DrawTextInBox(item, TdeHAlignment::haLeft, c.VAlign, 300, 5 * l + c.Margin.Top, c.Margin);
    std::vector<double> ys;
    for (const auto& line : engine.Lines) ys.push_back(line.Y);
    EXPECT_EQ(ys, c.Ys) << "case " << (&c - cases);
  }
}

TEST(DrawTextInBox, AlignsEachLineInTheInnerWidth) {
  EncoderLog engine;
  TdeTextItem item;
  item.SetX(100);
  item.Lines().Add(u"wide line ");
  item.Lines().Add(u"last");
  const double wide = engine.GetTextExtent(u"wide line ", item.Font()).cx;
  const double last = engine.GetTextExtent(u"last", item.Font()).cx;
  if (wide == 0) GTEST_SKIP() << "no font installed";
  // Left 5 and right 15 leave 320 - 20 = 300 for the text, which starts at 100 + 5 = 105.
  const TdeRect margin{5, 0, 15, 0};
  engine.DrawTextInBox(item, TdeHAlignment::haRight, TdeVAlignment::vaTop, 320, 1000, margin);
  ASSERT_EQ(engine.Lines.size(), 2u);
  // The width was measured with the trailing blank, so that blank takes up room at the right edge.
  EXPECT_DOUBLE_EQ(engine.Lines[0].X, 105 + 300 - wide);
  EXPECT_DOUBLE_EQ(engine.Lines[1].X, 105 + 300 - last);
  engine.Lines.clear();
  engine.DrawTextInBox(item, TdeHAlignment::haCenter, TdeVAlignment::vaTop, 320, 1000, margin);
  EXPECT_DOUBLE_EQ(engine.Lines[1].X, 105 + (300 - last) / 2);
  engine.Lines.clear();
  engine.DrawTextInBox(item, TdeHAlignment::haJustify, TdeVAlignment::vaTop, 320, 1000, margin);
  EXPECT_GT(engine.Lines[0].Text.size(), item.Lines().Strings(0).size());  // widened with blanks
  EXPECT_EQ(engine.Lines[1].Text, u"last");                                // the last line is not
}

TEST(EncodeTextItems, EncodesTheTextItemsInListOrder) {
  EncoderLog engine;
  TdeItemList list;
  list.push_back(TextAt(1, 1, u"a"));
  list.push_back(std::make_unique<TdeImageItem>());
  auto box = std::make_unique<TdeTextBoxItem>();
  box->Lines().Add(u"box");
  list.push_back(std::move(box));
  // The text box arrives through the same EncodeText override as plain text, while the image
  // between them is passed over.
  engine.EncodeTextItems(list);
  ASSERT_EQ(engine.Encoded.size(), 2u);
  EXPECT_EQ(engine.Encoded[0], list[0].get());
  EXPECT_EQ(engine.Encoded[1], list[2].get());
}

TEST(SortTextItems, ByLineThenByPositionOnEqualLines) {
  EncoderLog engine;
  auto positions = [](const TdeItemList& List) {
    std::vector<std::pair<double, double>> result;
    for (const auto& entry : List) {
      const auto& text = dynamic_cast<const TdeTextItem&>(*entry);
      result.emplace_back(text.X(), text.Y());
    }
    return result;
  };
  TdeItemList list;
  list.push_back(TextAt(50, 10));
  list.push_back(TextAt(10, 10));
  list.push_back(TextAt(5, 20));
  // With the flag off, the whole list is ordered by Y and then by X.
  engine.SetSorting(false, 1);
  engine.SortTextItems(list);
  EXPECT_EQ(positions(list), (std::vector<std::pair<double, double>>{{10, 10}, {50, 10}, {5, 20}}));
  list.clear();
  list.push_back(TextAt(5, 20));
  list.push_back(TextAt(50, 10));
  list.push_back(TextAt(10, 10));
  // With the flag on, the item at Y 20 keeps its place in front of those at Y 10, but the two that
  // share a Y are still put in X order.
  engine.SetSorting(true, 1);
  engine.SortTextItems(list);
  EXPECT_EQ(positions(list), (std::vector<std::pair<double, double>>{{5, 20}, {10, 10}, {50, 10}}));
}

}  // namespace
}  // namespace de

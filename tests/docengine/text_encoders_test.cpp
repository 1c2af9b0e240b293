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

  std::vector<std::string> Calls;
  std::vector<const TdeTextItem*> Encoded;
  struct Line {
    double X, Y;
    std::u16string Text;
  };
  std::vector<Line> Lines;

  void EncodeText(TdeTextItem& Item) override {
    TdeCustomDocumentEngine::EncodeText(Item);
    Encoded.push_back(&Item);
    Lines.push_back({Item.X(), Item.Y(), Item.Lines().Strings(0)});
  }
  void EncodeLine(double X1, double Y1, double X2, double Y2, const platform::TPen&) override {
    Calls.push_back("Line " + std::to_string(int(X1)) + "," + std::to_string(int(Y1)) + "-" +
                    std::to_string(int(X2)) + "," + std::to_string(int(Y2)));
  }
  void EncodeRectangle(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                       const platform::TBrush* Brush) override {
    Calls.push_back("Rectangle " + std::to_string(int(X1)) + "," + std::to_string(int(Y1)) + "-" +
                    std::to_string(int(X2)) + "," + std::to_string(int(Y2)) +
                    (Pen.Style == platform::TPenStyle::psClear ? " clear pen" : " pen") +
                    (Brush->Style == platform::TBrushStyle::bsClear ? " clear brush" : " brush"));
  }

  void SetPages(int32_t Current, int32_t Count) {
    FCurrentPage = Current;
    FPageCount = Count;
  }
  void SetSorting(bool NoSorting, double YFactor) {
    FNoSorting = NoSorting;
    FYFactor = YFactor;
  }
};

std::unique_ptr<TdeTextItem> TextAt(double X, double Y, const std::u16string& Line = u"") {
  auto Item = std::make_unique<TdeTextItem>();
  Item->SetX(X);
  Item->SetY(Y);
  Item->Lines().Add(Line);
  return Item;
}

TEST(EvaluateVariables, FixedPageAndCallerVariables) {
  struct Case {
    bool Calculate;
    bool PageVariables;
    const char16_t* Text;
    const char16_t* Expected;
    std::vector<std::u16string> Calls;
  };
  const Case Cases[] = {
      {false, true, u"<%Title%> <%Pg#%> <%Mine%>", u"<%Title%> <%Pg#%> <%Mine%>", {}},
      {true, true, u"<%title%>, page <%Pg#%> of <%PgCnt%>", u"Annual, page 2 of 5", {}},
      {true, false, u"<%Pg#%> <%Mine%>", u"<%Pg#%> [Mine]", {u"Mine"}},
      {true, true, u"<%Author%>/<%Keywords%>", u"Ann/[Keywords]", {u"Keywords"}},
      {true, true, u"<%Mine%><%MINE%>", u"[Mine][Mine]", {u"Mine"}},
      {true, true, u"", u"", {}},
      {true, true, u"50% < 60%, %> then <", u"50% < 60%, %> then <", {}},
      {true, true, u"% <%Pg#%>%<", u"% 2%<", {}},
  };
  for (const Case& C : Cases) {
    EncoderLog Engine;
    Engine.DocInfo().SetTitle(u"Annual");
    Engine.DocInfo().SetAuthor(u"Ann");
    Engine.DocInfo().SetKeywords(u"never used");
    Engine.Preferences().SetCalculateVariables(C.Calculate);
    Engine.SetPages(2, 5);
    std::vector<std::u16string> Calls;
    Engine.OnCalcVariables = [&](TdeCustomDocumentEngine& Sender, const std::u16string& Name, std::u16string& Value) {
      EXPECT_EQ(&Sender, &Engine);
      Calls.push_back(Name);
      Value.assign(u"[").append(Name).append(u"]");
    };
    EXPECT_EQ(Engine.EvaluateVariables(C.Text, C.PageVariables), C.Expected) << "case " << (&C - Cases);
    EXPECT_EQ(Calls, C.Calls) << "case " << (&C - Cases);
  }
}

TEST(EvaluateVariables, DatesAreReplaced) {
  EncoderLog Engine;
  const std::u16string Result = Engine.EvaluateVariables(u"<%ShortDate%>|<%LongTime%>", false);
  EXPECT_EQ(Result.find(u"<%"), std::u16string::npos);
  EXPECT_NE(Result.find(u'/'), std::u16string::npos);
  EXPECT_NE(Result.find(u'M'), std::u16string::npos);  // AM or PM
}

TEST(EncodeText, CallsTheHandlerButLeavesTheItem) {
  EncoderLog Engine;
  int Calls = 0;
  Engine.OnCalcVariables = [&](TdeCustomDocumentEngine&, const std::u16string&, std::u16string& Value) {
    ++Calls;
    Value = u"x";
  };
  auto Item = TextAt(1, 2, u"<%Mine%> <%Pg#%>");
  Engine.TdeCustomDocumentEngine::EncodeText(*Item);
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(Item->Lines().Strings(0), u"<%Mine%> <%Pg#%>");
}

TEST(EncodeTextBox, FrameSidesThenBackgroundThenLines) {
  EncoderLog Engine;
  TdeTextBoxItem Box;
  Box.SetX(10);
  Box.SetY(20);
  Box.SetBoxWidth(200);
  Box.SetBoxHeight(100);
  Box.Lines().Add(u"one");
  Engine.EncodeTextBox(Box);
  EXPECT_EQ(Engine.Calls, (std::vector<std::string>{"Line 10,20-10,120", "Line 10,20-210,20", "Line 210,20-210,120",
                                                     "Line 10,120-210,120", "Rectangle 10,20-210,120 clear pen brush"}));
  EXPECT_EQ(Box.Pen().Style, platform::TPenStyle::psClear);
  EXPECT_EQ(Box.Brush().Style, platform::TBrushStyle::bsClear);
  ASSERT_EQ(Engine.Lines.size(), 1u);
  EXPECT_EQ(Engine.Lines[0].Text, u"one");

  EncoderLog Bare;
  Box.Frame().IsLeft = Box.Frame().IsRight = false;
  Bare.EncodeTextBox(Box);
  EXPECT_EQ(Bare.Calls.size(), 3u);
}

TEST(DrawTextInBox, PlacesTheLinesThatFitTheBox) {
  EncoderLog Engine;
  TdeTextItem Item;
  Item.SetX(100);
  Item.SetY(50);
  const double L = Engine.GetTextExtent(u"W", Item.Font()).cy;
  if (L == 0) GTEST_SKIP() << "no font installed";
  struct Case {
    TdeVAlignment VAlign;
    int32_t Lines;
    TdeRect Margin;
    std::vector<double> Ys;
  };
  const Case Cases[] = {
      {TdeVAlignment::vaBottom, 2, {}, {50 + 3 * L, 50 + 4 * L}},
      {TdeVAlignment::vaBottom, 8, {}, {50, 50 + L, 50 + 2 * L, 50 + 3 * L, 50 + 4 * L}},
      {TdeVAlignment::vaCenter, 1, {}, {50 + 2 * L}},
      // the top margin counts only for vaTop
      {TdeVAlignment::vaTop, 2, {0, 7, 0, 0}, {57, 57 + L}},
  };
  for (const Case& C : Cases) {
    Item.Lines().Clear();
    for (int32_t I = 0; I < C.Lines; ++I) Item.Lines().Add(u"line");
    Engine.Lines.clear();
    Engine.DrawTextInBox(Item, TdeHAlignment::haLeft, C.VAlign, 300, 5 * L + C.Margin.Top, C.Margin);
    std::vector<double> Ys;
    for (const auto& Line : Engine.Lines) Ys.push_back(Line.Y);
    EXPECT_EQ(Ys, C.Ys) << "case " << (&C - Cases);
  }
}

TEST(DrawTextInBox, AlignsEachLineInTheInnerWidth) {
  EncoderLog Engine;
  TdeTextItem Item;
  Item.SetX(100);
  Item.Lines().Add(u"wide line ");
  Item.Lines().Add(u"last");
  const double Wide = Engine.GetTextExtent(u"wide line ", Item.Font()).cx;
  const double Last = Engine.GetTextExtent(u"last", Item.Font()).cx;
  if (Wide == 0) GTEST_SKIP() << "no font installed";
  const TdeRect Margin{5, 0, 15, 0};
  Engine.DrawTextInBox(Item, TdeHAlignment::haRight, TdeVAlignment::vaTop, 320, 1000, Margin);
  ASSERT_EQ(Engine.Lines.size(), 2u);
  EXPECT_DOUBLE_EQ(Engine.Lines[0].X, 105 + 300 - Wide);
  EXPECT_DOUBLE_EQ(Engine.Lines[1].X, 105 + 300 - Last);
  Engine.Lines.clear();
  Engine.DrawTextInBox(Item, TdeHAlignment::haCenter, TdeVAlignment::vaTop, 320, 1000, Margin);
  EXPECT_DOUBLE_EQ(Engine.Lines[1].X, 105 + (300 - Last) / 2);
  Engine.Lines.clear();
  Engine.DrawTextInBox(Item, TdeHAlignment::haJustify, TdeVAlignment::vaTop, 320, 1000, Margin);
  EXPECT_GT(Engine.Lines[0].Text.size(), Item.Lines().Strings(0).size());  // widened with blanks
  EXPECT_EQ(Engine.Lines[1].Text, u"last");                                 // the last line is not
}

TEST(EncodeTextItems, EncodesTheTextItemsInListOrder) {
  EncoderLog Engine;
  TdeItemList List;
  List.push_back(TextAt(1, 1, u"a"));
  List.push_back(std::make_unique<TdeImageItem>());
  auto Box = std::make_unique<TdeTextBoxItem>();
  Box->Lines().Add(u"box");
  List.push_back(std::move(Box));
  Engine.EncodeTextItems(List);
  ASSERT_EQ(Engine.Encoded.size(), 2u);
  EXPECT_EQ(Engine.Encoded[0], List[0].get());
  EXPECT_EQ(Engine.Encoded[1], List[2].get());
}

TEST(SortTextItems, ByLineThenByPositionOnEqualLines) {
  EncoderLog Engine;
  auto Positions = [](const TdeItemList& List) {
    std::vector<std::pair<double, double>> Result;
    for (const auto& Entry : List) {
      const auto& Text = dynamic_cast<const TdeTextItem&>(*Entry);
      Result.emplace_back(Text.X(), Text.Y());
    }
    return Result;
  };
  TdeItemList List;
  List.push_back(TextAt(50, 10));
  List.push_back(TextAt(10, 10));
  List.push_back(TextAt(5, 20));
  Engine.SetSorting(false, 1);
  Engine.SortTextItems(List);
  EXPECT_EQ(Positions(List), (std::vector<std::pair<double, double>>{{10, 10}, {50, 10}, {5, 20}}));
  List.clear();
  List.push_back(TextAt(5, 20));
  List.push_back(TextAt(50, 10));
  List.push_back(TextAt(10, 10));
  Engine.SetSorting(true, 1);
  Engine.SortTextItems(List);
  EXPECT_EQ(Positions(List), (std::vector<std::pair<double, double>>{{5, 20}, {10, 10}, {50, 10}}));
}

}  // namespace
}  // namespace de

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/items.h"

namespace de {
namespace {

std::string Narrow(const std::u16string& S) { return std::string(S.begin(), S.end()); }

std::string BandName(TdeBandType Type) {
  switch (Type) {
    case TdeBandType::btContent:
      return "content";
    case TdeBandType::btHeader:
      return "header";
    case TdeBandType::btFooter:
      return "footer";
    case TdeBandType::btWatermark:
      return "watermark";
    case TdeBandType::btStamp:
      return "stamp";
  }
  return "?";
}

std::string Num(double V) {
  std::string S = std::to_string(V);
  S.erase(S.find_last_not_of('0') + 1);
  if (S.back() == '.') S.pop_back();
  return S;
}

std::string Pt(const TdePoint& P) { return Num(P.X) + "," + Num(P.Y); }

// An item of a class the dispatch does not know, counting its own frees.
class TCountedItem : public TdeDocumentItem {
 public:
  explicit TCountedItem(int& Alive) : FAlive(Alive) { ++FAlive; }
  ~TCountedItem() override { --FAlive; }

 private:
  int& FAlive;
};

// An output format that lists every encoder call with the band it was made in.
class TRecordingEngine : public TdeCustomDocumentEngine {
 public:
  explicit TRecordingEngine(TdeCapabilities Extra = {}) {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
    for (TdeCapabilityKind K : {TdeCapabilityKind::ckHeader, TdeCapabilityKind::ckFooter,
                                TdeCapabilityKind::ckWatermark, TdeCapabilityKind::ckStamp})
      if (Extra.Contains(K)) FCapabilities.Include(K);
  }

  using TdeCustomDocumentEngine::IsPageToRender;
  void SetSortTextItems(bool Value) { FSortTextItems = Value; }

  std::vector<std::string> Log;

  void StartPage() override { Log.push_back("StartPage " + std::to_string(CurrentPage())); }
  void EndPage() override { Log.push_back("EndPage " + std::to_string(CurrentPage())); }
  void EncodeText(TdeTextItem& Item) override { Record("text " + Narrow(Item.Lines().Strings(0))); }
  void EncodeTextBox(TdeTextBoxItem& Item) override { Record("textbox " + Narrow(Item.Lines().Strings(0))); }
  void EncodeImage(TdeImageItem& Item) override { Record("image " + std::to_string(Item.IndexNo())); }
  void EncodeImageStream(TdeImageStream& Item) override { Record("imagestream " + std::to_string(Item.IndexNo())); }
  void EncodeCustomItem(TdeDocumentItem&) override { Record("custom"); }
  void EncodeClip(TdeClipItem&) override { Record("clip"); }
  void EncodePath(TdePathItem&) override { Record("path"); }
  void EncodePolyPolygon(TdePolyPolygonItem&) override { Record("polypolygon"); }
  void EncodeEOF(TdeEOFItem&) override { Record("eof"); }
  void EncodePolyDraw(TdePolyDrawItem&) override { Record("polydraw"); }
  void EncodePolyShape(TdePolyShapeItem&, bool Closed) override {
    Record(std::string("polyshape ") + (Closed ? "closed" : "open"));
  }
  void EncodeLine(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen) override {
    Record("line " + Pt({X1, Y1}) + " " + Pt({X2, Y2}) + " w" + std::to_string(Pen.Width) + JoinCap());
  }
  void EncodeRectangle(double X1, double Y1, double X2, double Y2, const platform::TPen&,
                       const platform::TBrush* Brush) override {
    Record("rectangle " + Pt({X1, Y1}) + " " + Pt({X2, Y2}) + Fill(Brush));
  }
  void EncodeRoundRect(double X1, double Y1, double X2, double Y2, double X3, double Y3, const platform::TPen&,
                       const platform::TBrush* Brush) override {
    Record("roundrect " + Pt({X1, Y1}) + " " + Pt({X2, Y2}) + " " + Pt({X3, Y3}) + Fill(Brush));
  }
  void EncodeEllipse(double X1, double Y1, double X2, double Y2, const platform::TPen&,
                     const platform::TBrush* Brush) override {
    Record("ellipse " + Pt({X1, Y1}) + " " + Pt({X2, Y2}) + Fill(Brush));
  }
  void EncodePolygon(const TdePoints& Points, int32_t NoPoints, bool Closed, const platform::TPen&,
                     const platform::TBrush* Brush) override {
    Record(std::string(Closed ? "polygon " : "polyline ") + std::to_string(NoPoints) + " " + Pt(Points.back()) +
           Fill(Brush));
  }
  void EncodeArc(const TdePoint& P1, const TdePoint&, const TdePoint&, const TdePoint& P4,
                 const platform::TPen&) override {
    Record("arc " + Pt(P1) + " " + Pt(P4));
  }
  void EncodePie(const TdePoint& P1, const TdePoint&, const TdePoint&, const TdePoint& P4, const platform::TPen&,
                 const platform::TBrush* Brush) override {
    Record("pie " + Pt(P1) + " " + Pt(P4) + Fill(Brush));
  }
  void EncodeChord(const TdePoint& P1, const TdePoint&, const TdePoint&, const TdePoint& P4, const platform::TPen&,
                   const platform::TBrush* Brush) override {
    Record("chord " + Pt(P1) + " " + Pt(P4) + Fill(Brush));
  }
  void EncodePolyBezier(const TdePoints&, int32_t NoPoints, const platform::TPen&) override {
    Record("polybezier " + std::to_string(NoPoints));
  }
  void SortTextItems(TdeItemList& List) override {
    if (!List.empty()) Record("sort " + std::to_string(List.size()));
  }
  void EncodeTextItems(TdeItemList& List) override {
    for (auto& Item : List) Record("listed " + Narrow(static_cast<TdeTextItem&>(*Item).Lines().Strings(0)));
  }

 private:
  void Record(const std::string& What) { Log.push_back(BandName(BandType()) + ": " + What); }
  std::string JoinCap() const {
    if (PenJoin() == TdePenJoinStyle::pjsNone && PenCap() == TdePenCapStyle::pcsNone) return "";
    return " join" + std::to_string(static_cast<int>(PenJoin())) + " cap" + std::to_string(static_cast<int>(PenCap()));
  }
  static std::string Fill(const platform::TBrush* Brush) {
    return Brush ? " filled" : " unfilled";
  }
};

std::unique_ptr<TdeTextItem> Text(const std::u16string& Label) {
  auto Item = std::make_unique<TdeTextItem>();
  Item->Lines().Add(Label);
  return Item;
}

std::unique_ptr<TdeShapeItem> Shape(TdeShapeType Type, bool IsFill, const TdePoints& Points) {
  auto Item = std::make_unique<TdeShapeItem>(IsFill, Type);
  Item->SetPoints(Points);
  return Item;
}

// Header, watermark, footer and stamp recorded on page 1, one text per page.
void RecordThreePages(TRecordingEngine& Engine) {
  Engine.BeginDoc();
  Engine.BeginHeader();
  Engine.AddItem(Text(u"H"));
  Engine.EndHeader();
  Engine.BeginFooter();
  Engine.AddItem(Text(u"F"));
  Engine.EndFooter();
  Engine.BeginWaterMark();
  Engine.AddItem(Text(u"W"));
  Engine.EndWaterMark();
  Engine.BeginStamp();
  Engine.AddItem(Text(u"S"));
  Engine.EndStamp();
  Engine.AddItem(Text(u"P1"));
  Engine.NewPage();
  Engine.AddItem(Text(u"P2"));
  Engine.NewPage();
  Engine.AddItem(Text(u"P3"));
}

std::vector<std::string> PageWithAllBands(int Page) {
  const std::string N = std::to_string(Page);
  // The page's canvas is translated after its items: an empty metafile still
  // ends with its end-of-file item.
  return {"StartPage " + N,  "header: text H", "watermark: text W", "content: text P" + N, "content: eof",
          "footer: text F", "stamp: text S",  "EndPage " + N};
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> Parts) {
  std::vector<std::string> All;
  for (const auto& P : Parts) All.insert(All.end(), P.begin(), P.end());
  return All;
}

TEST(PageRendering, ThreePagesInBandOrder) {
  TRecordingEngine Engine;
  RecordThreePages(Engine);
  EXPECT_TRUE(Engine.Log.empty()) << "nothing is encoded before EndDoc";
  Engine.EndDoc();
  EXPECT_EQ(Engine.Log, Concat({PageWithAllBands(1), PageWithAllBands(2), PageWithAllBands(3)}));
  EXPECT_EQ(Engine.BandType(), TdeBandType::btContent);
}

// The same document through the drawing interface.
TEST(PageRendering, DrawingCallsOfThreePagesInBandOrder) {
  TRecordingEngine Engine;
  Engine.Page().SetHeaderHeight(0.5);
  Engine.Page().SetFooterHeight(0.5);
  Engine.BeginDoc();
  Engine.BeginHeader();
  Engine.TextOut(0, 0, u"H");
  Engine.EndHeader();
  Engine.BeginFooter();
  Engine.TextOut(0, 0, u"F");
  Engine.EndFooter();
  Engine.BeginWaterMark();
  Engine.TextOut(1, 1, u"W");
  Engine.EndWaterMark();
  Engine.BeginStamp();
  Engine.TextOut(2, 2, u"S");
  Engine.EndStamp();
  for (char16_t Page = u'1'; Page <= u'3'; ++Page) {
    if (Page > u'1') Engine.NewPage();
    Engine.TextOut(1, 1, std::u16string(u"P") + Page);
  }
  Engine.EndDoc();
  EXPECT_EQ(Engine.Log, Concat({PageWithAllBands(1), PageWithAllBands(2), PageWithAllBands(3)}));
}

TEST(PageRendering, NativeBandsAreEncodedWithPageOneOnly) {
  const TdeCapabilityKind Kinds[] = {TdeCapabilityKind::ckHeader, TdeCapabilityKind::ckWatermark,
                                     TdeCapabilityKind::ckFooter, TdeCapabilityKind::ckStamp};
  const char* Bands[] = {"header", "watermark", "footer", "stamp"};
  for (int K = 0; K < 4; ++K) {
    TRecordingEngine Engine(TdeCapabilities{Kinds[K]});
    RecordThreePages(Engine);
    Engine.EndDoc();
    int Seen = 0;
    for (const std::string& Line : Engine.Log)
      if (Line.rfind(std::string(Bands[K]) + ":", 0) == 0) ++Seen;
    EXPECT_EQ(Seen, 1) << Bands[K];
    EXPECT_EQ(Engine.Log.size(), 3 * 8 - 2u) << Bands[K];
    EXPECT_EQ(std::vector<std::string>(Engine.Log.begin(), Engine.Log.begin() + 8), PageWithAllBands(1));
  }
}

TEST(PageRendering, AfterEachPageRendersWhenTheNextBegins) {
  TRecordingEngine Engine;
  Engine.Preferences().SetProcessAfterEachPage(true);
  Engine.BeginDoc();
  Engine.AddItem(Text(u"P1"));
  Engine.NewPage();
  EXPECT_EQ(Engine.Log, (std::vector<std::string>{"StartPage 1", "content: text P1", "content: eof", "EndPage 1"}));
  EXPECT_EQ(Engine.GetPageItem(0), nullptr) << "a rendered page is freed";
  Engine.AddItem(Text(u"P2"));
  Engine.EndDoc();
  EXPECT_EQ(Engine.Log.size(), 8u);
  EXPECT_EQ(Engine.Log[5], "content: text P2");
}

TEST(PageRendering, EveryItemGoesToTheEncoderOfItsClass) {
  TRecordingEngine Engine;
  int Alive = 0;
  Engine.BeginDoc();
  auto Box = std::make_unique<TdeTextBoxItem>();
  Box->Lines().Add(u"B");
  Engine.AddItem(std::move(Box));
  Engine.AddItem(Text(u"T"));
  auto Picture = std::make_unique<TdeImageItem>();
  Picture->SetIndexNo(3);
  Engine.AddItem(std::move(Picture));
  auto Stream = std::make_unique<TdeImageStream>();
  Stream->SetIndexNo(4);
  Engine.AddItem(std::move(Stream));
  Engine.AddItem(std::make_unique<TdeClipItem>());
  Engine.AddItem(std::make_unique<TdePathItem>());
  Engine.AddItem(std::make_unique<TdePolyPolygonItem>());
  Engine.AddItem(std::make_unique<TdeEOFItem>());
  Engine.AddItem(std::make_unique<TdePolyDrawItem>());
  Engine.AddItem(std::make_unique<TCountedItem>(Alive));
  Engine.EndDoc();
  EXPECT_EQ(Engine.Log, (std::vector<std::string>{
                            "StartPage 1", "content: textbox B", "content: text T", "content: image 3",
                            "content: imagestream 4", "content: clip", "content: path", "content: polypolygon",
                            "content: eof", "content: polydraw", "content: custom", "content: eof", "EndPage 1"}));
  EXPECT_EQ(Alive, 0) << "the page's items are freed after it is rendered";
}

TEST(PageRendering, ShapesByKind) {
  const TdePoints Four{dePoint(1, 2), dePoint(3, 4), dePoint(5, 6), dePoint(7, 8)};
  struct Case {
    TdeShapeType Type;
    bool IsFill;
    TdePoints Points;
    std::string Expected;  // empty: nothing is encoded
  };
  const Case Cases[] = {
      {TdeShapeType::stLine, false, Four, "line 1,2 3,4 w1"},
      {TdeShapeType::stRectangle, true, Four, "rectangle 1,2 3,4 filled"},
      {TdeShapeType::stRectangle, false, Four, "rectangle 1,2 3,4 unfilled"},
      {TdeShapeType::stRoundRect, true, Four, "roundrect 1,2 3,4 5,6 filled"},
      {TdeShapeType::stEllipse, false, Four, "ellipse 1,2 3,4 unfilled"},
      {TdeShapeType::stPolygon, true, Four, "polygon 4 7,8 filled"},
      {TdeShapeType::stPolyLine, false, Four, "polyline 4 7,8 unfilled"},
      {TdeShapeType::stArc, false, Four, "arc 1,2 7,8"},
      {TdeShapeType::stChord, true, Four, "chord 1,2 7,8 filled"},
      {TdeShapeType::stPie, true, Four, "pie 1,2 7,8 filled"},
      {TdeShapeType::stPolyBezier, false, Four, "polybezier 4"},
      {TdeShapeType::stLine, false, {}, ""},
      {TdeShapeType::stPolygon, true, {}, ""},
      // Too few points for the kind: nothing rather than a read past the points.
      {TdeShapeType::stLine, false, {dePoint(1, 2)}, ""},
      {TdeShapeType::stRoundRect, false, {dePoint(1, 2), dePoint(3, 4)}, ""},
      {TdeShapeType::stPie, false, {dePoint(1, 2), dePoint(3, 4), dePoint(5, 6)}, ""},
  };
  for (const Case& C : Cases) {
    TRecordingEngine Engine;
    Engine.BeginDoc();
    Engine.AddItem(Shape(C.Type, C.IsFill, C.Points));
    Engine.EndDoc();
    std::vector<std::string> Expected{"StartPage 1", "content: eof", "EndPage 1"};
    if (!C.Expected.empty()) Expected.insert(Expected.begin() + 1, "content: " + C.Expected);
    EXPECT_EQ(Engine.Log, Expected) << static_cast<int>(C.Type) << " with " << C.Points.size() << " points";
  }
}

TEST(PageRendering, ShapeJoinAndCapReachTheEncoder) {
  TRecordingEngine Engine;
  Engine.BeginDoc();
  auto Styled = Shape(TdeShapeType::stLine, false, {dePoint(0, 0), dePoint(1, 1)});
  Styled->SetPenJoinStyle(TdePenJoinStyle::pjsRound);
  Styled->SetPenCapStyle(TdePenCapStyle::pcsSquare);
  Engine.AddItem(std::move(Styled));
  Engine.AddItem(Shape(TdeShapeType::stLine, false, {dePoint(2, 2), dePoint(3, 3)}));
  Engine.EndDoc();
  ASSERT_EQ(Engine.Log.size(), 5u);
  EXPECT_EQ(Engine.Log[1], "content: line 0,0 1,1 w1 join3 cap2");
  EXPECT_EQ(Engine.Log[2], "content: line 2,2 3,3 w1") << "each shape brings its own styles";
}

TEST(PageRendering, PolyShapeByItsFirstShape) {
  struct Case {
    std::vector<TdeShapeType> Shapes;
    std::string Expected;
  };
  const Case Cases[] = {
      {{TdeShapeType::stPolygon, TdeShapeType::stPolyLine}, "content: polyshape closed"},
      {{TdeShapeType::stPolyLine}, "content: polyshape open"},
      {{TdeShapeType::stRectangle, TdeShapeType::stPolygon}, ""},
      {{}, ""},
  };
  for (const Case& C : Cases) {
    TRecordingEngine Engine;
    Engine.BeginDoc();
    auto Poly = std::make_unique<TdePolyShapeItem>();
    for (TdeShapeType T : C.Shapes) Poly->Shapes().push_back(Shape(T, false, {dePoint(0, 0)}));
    Engine.AddItem(std::move(Poly));
    Engine.EndDoc();
    std::vector<std::string> Expected{"StartPage 1", "content: eof", "EndPage 1"};
    if (!C.Expected.empty()) Expected.insert(Expected.begin() + 1, C.Expected);
    EXPECT_EQ(Engine.Log, Expected) << C.Shapes.size();
  }
}

TEST(PageRendering, SortedTextGoesThroughTheTextLists) {
  TRecordingEngine Engine;
  Engine.SetSortTextItems(true);
  Engine.BeginDoc();
  EXPECT_EQ(Engine.AddItem(Text(u"A")), 0);
  auto Box = std::make_unique<TdeTextBoxItem>();
  Box->Lines().Add(u"Box");
  EXPECT_EQ(Engine.AddItem(std::move(Box)), 0) << "a text box stays in the document items";
  EXPECT_EQ(Engine.AddItem(Text(u"B")), 1);
  Engine.EndDoc();
  EXPECT_EQ(Engine.Log, (std::vector<std::string>{"StartPage 1", "content: sort 2", "content: textbox Box",
                                                  "content: eof", "content: listed A", "content: listed B", "EndPage 1"}));
}

TEST(PageRendering, AddItemWithoutADocumentDropsTheItem) {
  TRecordingEngine Engine;
  int Alive = 0;
  EXPECT_EQ(Engine.AddItem(std::make_unique<TCountedItem>(Alive)), -1);
  EXPECT_EQ(Alive, 0);
}

TEST(PageRendering, PageBorderAlongTheMargins) {
  TRecordingEngine Engine;
  Engine.Page().SetLeftMargin(0.5);
  Engine.Page().SetTopMargin(0.25);
  Engine.Page().SetRightMargin(1);
  Engine.Page().SetBottomMargin(0.5);
  Engine.PageBorder().DrawLeft = true;
  Engine.PageBorder().DrawBottom = true;
  Engine.PageBorder().Width = 2;
  Engine.BeginDoc();
  Engine.EndDoc();
  // A4 at 96 pixels per inch is 793.6992 x 1122.5184 pixels.
  EXPECT_EQ(Engine.Log, (std::vector<std::string>{"StartPage 1", "content: line 48,24 48,1074.5184 w2",
                                                  "content: line 48,1074.5184 697.6992,1074.5184 w2",
                                                  "content: eof", "EndPage 1"}));
}

TEST(PagesToRender, Selection) {
  struct Case {
    const char* Pages;
    std::vector<int> Selected;  // out of pages 1 to 6
  };
  const Case Cases[] = {
      {"", {1, 2, 3, 4, 5, 6}},
      {"2,4-5", {2, 4, 5}},
      {"2, 4-5", {2, 4, 5}},
      {"2 4-5", {2, 4, 5}},
      {" 6 , 1 ", {1, 6}},
      {"x,3", {3}},
      {"x", {}},
      {"3-,1", {1}},
      {"-3,5", {5}},
      {"1-2-3,6", {6}},
      {"-,4", {4}},
      {"5-4", {}},
      {"3-3", {3}},
      {"a-b,2", {2}},
      {"99999999999,1", {1}},
      {"0-99999999999", {1, 2, 3, 4, 5, 6}},
      {",,,", {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& C : Cases) {
    TRecordingEngine Engine;
    Engine.SetPagesToRender(C.Pages);
    std::vector<int> Selected;
    for (int Page = 1; Page <= 6; ++Page)
      if (Engine.IsPageToRender(Page)) Selected.push_back(Page);
    EXPECT_EQ(Selected, C.Selected) << '"' << C.Pages << '"';
  }
}

TEST(PagesToRender, BadEntryDoesNotBreakEndDoc) {
  TRecordingEngine Engine;
  int Alive = 0;
  Engine.SetPagesToRender("3-, 2");
  Engine.BeginDoc();
  Engine.AddItem(std::make_unique<TCountedItem>(Alive));
  Engine.NewPage();
  Engine.AddItem(Text(u"P2"));
  Engine.NewPage();
  Engine.AddItem(std::make_unique<TCountedItem>(Alive));
  ASSERT_NO_THROW(Engine.EndDoc());
  EXPECT_EQ(Engine.Log, (std::vector<std::string>{"StartPage 2", "content: text P2", "content: eof", "EndPage 2"}));
  EXPECT_EQ(Alive, 0) << "pages left out are freed with their items";
  EXPECT_EQ(Engine.EngineStatus(), TdeEngineStatus::esFinished);
  EXPECT_FALSE(Engine.IsDocumentStarted());
}

}  // namespace
}  // namespace de

/*
 * Checks which encoder calls a document engine makes, in what order and in which band, by
 * comparing a log of strings with an expected list. Items are added between BeginDoc and EndDoc.
 * The engine then walks the chosen pages and calls the overridden encoders of the recording
 * engine, which turn each call into one line of its log. Small helpers build the items and format
 * numbers, so that whole logs can be compared as text. A second kind of item counts its live
 * instances to show when the engine frees what it was given. The last tests cover page selection
 * strings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/items.h"

namespace de {
namespace {

// Cuts each UTF-16 unit to one char, which keeps the text only for ASCII labels such as those used
// here.
std::string Narrow(const std::u16string& S) { return std::string(S.begin(), S.end()); }

std::string BandName(TdeBandType Type) {
  switch (Type) {
    case TdeBandType::btContent: return "content";
    case TdeBandType::btHeader: return "header";
    case TdeBandType::btFooter: return "footer";
    case TdeBandType::btWatermark: return "watermark";
    case TdeBandType::btStamp: return "stamp";
  }
  // Reached only by a value outside the enumerators, since each case above returns.
  return "?";
}

// Prints a number without trailing zeros, so expected strings stay short. std::to_string gives six
// decimals: 1074.5184 becomes "1074.518400" and then "1074.5184", while 48 becomes "48.000000",
// "48." and then "48". The decimal point stops the stripping, so the zeros of 100 survive.
std::string Num(double V) {
  std::string s = std::to_string(V);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string Pt(const TdePoint& P) { return Num(P.X) + "," + Num(P.Y); }

// An item of a class the dispatch does not know, counting its own frees.
class TCountedItem : public TdeDocumentItem {
 public:
  // The counter is held by reference and changed again in the destructor, so it has to outlive the
  // item.
  explicit TCountedItem(int& Alive) : FAlive(Alive) { ++FAlive; }
  ~TCountedItem() override { --FAlive; }

 private:
  int& FAlive;
};

// An output format that lists every encoder call with the band it was made in.
class TRecordingEngine : public TdeCustomDocumentEngine {
 public:
  // Takes over just the four band capabilities from Extra; any other kind passed in is ignored.
  // With none of them, the engine repeats the bands on each page. The dialog and the opening of
  // the result are turned off so that the tests run unattended.
  explicit TRecordingEngine(TdeCapabilities Extra = {}) {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
    for (TdeCapabilityKind k : {TdeCapabilityKind::ckHeader, TdeCapabilityKind::ckFooter,
                                TdeCapabilityKind::ckWatermark, TdeCapabilityKind::ckStamp})
      if (Extra.Contains(k)) FCapabilities.Include(k);
  }

  using TdeCustomDocumentEngine::IsPageToRender;
  void SetSortTextItems(bool Value) { FSortTextItems = Value; }

  // One entry per call, in call order. Page starts and ends are pushed directly and so carry no
  // band name, unlike the entries made through Record.
  std::vector<std::string> Log;

  void StartPage() override { Log.push_back("StartPage " + std::to_string(CurrentPage())); }
  void EndPage() override { Log.push_back("EndPage " + std::to_string(CurrentPage())); }
  // Logs the first line of the text alone, so the items need at least one line and further lines
  // would go unnoticed.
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
  // The join and cap follow the width only when one of them is set, which keeps the expected text
  // of plain lines short.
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
  // Takes the last point of the list, so the list must not be empty. ShapesByKind expects a
  // polygon without points never to get here.
  void EncodePolygon(const TdePoints& Points, int32_t NoPoints, bool Closed, const platform::TPen&,
                     const platform::TBrush* Brush) override {
    Record(std::string(Closed ? "polygon " : "polyline ") + std::to_string(NoPoints) + " " + Pt(Points.back()) +
           Fill(Brush));
  }
  // Of the four points, the first and last are logged; for the points of ShapesByKind that gives
  // "arc 1,2 7,8". A mix-up of the middle two would not show. Pie and chord do the same.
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
  // Leaves the order of the list as it is and records its size. An empty list adds no entry, so
  // pages without listed text keep the same log whether or not this is called.
  void SortTextItems(TdeItemList& List) override {
    if (!List.empty()) Record("sort " + std::to_string(List.size()));
  }
  // The cast is unchecked, so the list may hold nothing but text items.
  // SortedTextGoesThroughTheTextLists checks that a text box is kept out of it.
  void EncodeTextItems(TdeItemList& List) override {
    for (auto& item : List) Record("listed " + Narrow(static_cast<TdeTextItem&>(*item).Lines().Strings(0)));
  }

 private:
  // Asks for the band at the moment of the call, so an entry shows the band the engine was in
  // while encoding, not the one the item was recorded in.
  void Record(const std::string& What) { Log.push_back(BandName(BandType()) + ": " + What); }
  // Reads the engine's current join and cap, which it has to set before it calls the encoder.
  // Styles are logged as enumerator values, for example " join3 cap2" for a round join with a
  // square cap.
  std::string JoinCap() const {
    if (PenJoin() == TdePenJoinStyle::pjsNone && PenCap() == TdePenCapStyle::pcsNone) return "";
    return " join" + std::to_string(static_cast<int>(PenJoin())) + " cap" + std::to_string(static_cast<int>(PenCap()));
  }
  // A null brush is how the engine says that a shape has no fill.
  static std::string Fill(const platform::TBrush* Brush) { return Brush ? " filled" : " unfilled"; }
};

std::unique_ptr<TdeTextItem> Text(const std::u16string& Label) {
  auto item = std::make_unique<TdeTextItem>();
  item->Lines().Add(Label);
  return item;
}

// Does not check the number of points against the kind, which lets ShapesByKind pass too few of
// them.
std::unique_ptr<TdeShapeItem> Shape(TdeShapeType Type, bool IsFill, const TdePoints& Points) {
  auto item = std::make_unique<TdeShapeItem>(IsFill, Type);
  item->SetPoints(Points);
  return item;
}

// Header, watermark, footer and stamp recorded on page 1, one text per page.
void RecordThreePages(TRecordingEngine& Engine) {
  // The document is left open: the caller has to call EndDoc, and can look at the log before that.
  // The footer is recorded ahead of the watermark and all bands ahead of the page text, so the
  // order in the log comes from the engine and not from the order of recording.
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

// Eight entries for one page. Header and watermark come before the content, footer and stamp after
// it, so the stamp lies on top. NativeBandsAreEncodedWithPageOneOnly relies on the count of eight.
std::vector<std::string> PageWithAllBands(int Page) {
  const std::string n = std::to_string(Page);
  // The page's canvas is translated after its items: an empty metafile still
  // ends with its end-of-file item.
  return {"StartPage " + n, "header: text H", "watermark: text W", "content: text P" + n,
          "content: eof",   "footer: text F", "stamp: text S",     "EndPage " + n};
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> Parts) {
  std::vector<std::string> all;
  for (const auto& p : Parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(PageRendering, ThreePagesInBandOrder) {
  TRecordingEngine engine;
  RecordThreePages(engine);
  EXPECT_TRUE(engine.Log.empty()) << "nothing is encoded before EndDoc";
  engine.EndDoc();
  EXPECT_EQ(engine.Log, Concat({PageWithAllBands(1), PageWithAllBands(2), PageWithAllBands(3)}));
  // The stamp was the last band encoded, so this shows that the engine goes back to the content
  // band when it is done.
  EXPECT_EQ(engine.BandType(), TdeBandType::btContent);
}

// The same document through the drawing interface.
TEST(PageRendering, DrawingCallsOfThreePagesInBandOrder) {
  TRecordingEngine engine;
  engine.Page().SetHeaderHeight(0.5);
  engine.Page().SetFooterHeight(0.5);
  engine.BeginDoc();
  engine.BeginHeader();
  engine.TextOut(0, 0, u"H");
  engine.EndHeader();
  engine.BeginFooter();
  engine.TextOut(0, 0, u"F");
  engine.EndFooter();
  engine.BeginWaterMark();
  engine.TextOut(1, 1, u"W");
  engine.EndWaterMark();
  engine.BeginStamp();
  engine.TextOut(2, 2, u"S");
  engine.EndStamp();
  // The counter is the digit character itself, so adding it to "P" gives "P1" to "P3". BeginDoc
  // has already opened page 1, hence NewPage only from the second round on.
  for (char16_t page = u'1'; page <= u'3'; ++page) {
    if (page > u'1') engine.NewPage();
    engine.TextOut(1, 1, std::u16string(u"P") + page);
  }
  engine.EndDoc();
  EXPECT_EQ(engine.Log, Concat({PageWithAllBands(1), PageWithAllBands(2), PageWithAllBands(3)}));
}

// A format with a capability for a band gets that band once, with page 1, while the other three
// bands are still repeated on each page. One engine per capability keeps the four cases apart.
TEST(PageRendering, NativeBandsAreEncodedWithPageOneOnly) {
  const TdeCapabilityKind kinds[] = {TdeCapabilityKind::ckHeader, TdeCapabilityKind::ckWatermark,
                                     TdeCapabilityKind::ckFooter, TdeCapabilityKind::ckStamp};
  const char* bands[] = {"header", "watermark", "footer", "stamp"};
  for (int k = 0; k < 4; ++k) {
    TRecordingEngine engine(TdeCapabilities{kinds[k]});
    RecordThreePages(engine);
    engine.EndDoc();
    int seen = 0;
    for (const std::string& line : engine.Log)
      if (line.rfind(std::string(bands[k]) + ":", 0) == 0) ++seen;
    EXPECT_EQ(seen, 1) << bands[k];
    // Three pages of eight entries, less the native band's entry on pages 2 and 3: 24 - 2 = 22.
    EXPECT_EQ(engine.Log.size(), 3 * 8 - 2u) << bands[k];
    EXPECT_EQ(std::vector<std::string>(engine.Log.begin(), engine.Log.begin() + 8), PageWithAllBands(1));
  }
}

TEST(PageRendering, AfterEachPageRendersWhenTheNextBegins) {
  TRecordingEngine engine;
  engine.Preferences().SetProcessAfterEachPage(true);
  engine.BeginDoc();
  engine.AddItem(Text(u"P1"));
  engine.NewPage();
  // NewPage alone has rendered page 1, canvas included; EndDoc has not been called yet.
  EXPECT_EQ(engine.Log, (std::vector<std::string>{"StartPage 1", "content: text P1", "content: eof", "EndPage 1"}));
  EXPECT_EQ(engine.GetPageItem(0), nullptr) << "a rendered page is freed";
  engine.AddItem(Text(u"P2"));
  engine.EndDoc();
  // Page 2 adds four more entries at indexes 4 to 7, and its text follows "StartPage 2" at index
  // 5. Page 1 is not rendered a second time.
  EXPECT_EQ(engine.Log.size(), 8u);
  EXPECT_EQ(engine.Log[5], "content: text P2");
}

TEST(PageRendering, EveryItemGoesToTheEncoderOfItsClass) {
  TRecordingEngine engine;
  int alive = 0;
  engine.BeginDoc();
  auto box = std::make_unique<TdeTextBoxItem>();
  box->Lines().Add(u"B");
  engine.AddItem(std::move(box));
  engine.AddItem(Text(u"T"));
  auto picture = std::make_unique<TdeImageItem>();
  picture->SetIndexNo(3);
  engine.AddItem(std::move(picture));
  auto stream = std::make_unique<TdeImageStream>();
  stream->SetIndexNo(4);
  engine.AddItem(std::move(stream));
  engine.AddItem(std::make_unique<TdeClipItem>());
  engine.AddItem(std::make_unique<TdePathItem>());
  engine.AddItem(std::make_unique<TdePolyPolygonItem>());
  engine.AddItem(std::make_unique<TdeEOFItem>());
  engine.AddItem(std::make_unique<TdePolyDrawItem>());
  engine.AddItem(std::make_unique<TCountedItem>(alive));
  engine.EndDoc();
  // The first "eof" is the item added above, the second the end of the page canvas. The counted
  // item matches no known class and ends up in EncodeCustomItem.
  EXPECT_EQ(engine.Log, (std::vector<std::string>{
                            "StartPage 1", "content: textbox B", "content: text T", "content: image 3",
                            "content: imagestream 4", "content: clip", "content: path", "content: polypolygon",
                            "content: eof", "content: polydraw", "content: custom", "content: eof", "EndPage 1"}));
  EXPECT_EQ(alive, 0) << "the page's items are freed after it is rendered";
}

// Each case runs in an engine of its own, with one shape on one page. The fill flag decides
// whether the encoder gets a brush, and a shape with fewer points than its kind needs is dropped
// while the page is still rendered.
TEST(PageRendering, ShapesByKind) {
  const TdePoints four{dePoint(1, 2), dePoint(3, 4), dePoint(5, 6), dePoint(7, 8)};
  struct Case {
    TdeShapeType Type;
    bool IsFill;
    TdePoints Points;
    std::string Expected;  // empty: nothing is encoded
  };
  const Case cases[] = {
      {TdeShapeType::stLine, false, four, "line 1,2 3,4 w1"},
      {TdeShapeType::stRectangle, true, four, "rectangle 1,2 3,4 filled"},
      {TdeShapeType::stRectangle, false, four, "rectangle 1,2 3,4 unfilled"},
      {TdeShapeType::stRoundRect, true, four, "roundrect 1,2 3,4 5,6 filled"},
      {TdeShapeType::stEllipse, false, four, "ellipse 1,2 3,4 unfilled"},
      {TdeShapeType::stPolygon, true, four, "polygon 4 7,8 filled"},
      {TdeShapeType::stPolyLine, false, four, "polyline 4 7,8 unfilled"},
      {TdeShapeType::stArc, false, four, "arc 1,2 7,8"},
      {TdeShapeType::stChord, true, four, "chord 1,2 7,8 filled"},
      {TdeShapeType::stPie, true, four, "pie 1,2 7,8 filled"},
      {TdeShapeType::stPolyBezier, false, four, "polybezier 4"},
      {TdeShapeType::stLine, false, {}, ""},
      {TdeShapeType::stPolygon, true, {}, ""},
      // Too few points for the kind: nothing rather than a read past the points.
      {TdeShapeType::stLine, false, {dePoint(1, 2)}, ""},
      {TdeShapeType::stRoundRect, false, {dePoint(1, 2), dePoint(3, 4)}, ""},
      {TdeShapeType::stPie, false, {dePoint(1, 2), dePoint(3, 4), dePoint(5, 6)}, ""},
  };
  for (const Case& c : cases) {
    TRecordingEngine engine;
    engine.BeginDoc();
    engine.AddItem(Shape(c.Type, c.IsFill, c.Points));
    engine.EndDoc();
    std::vector<std::string> expected{"StartPage 1", "content: eof", "EndPage 1"};
    // The shape goes in right after "StartPage 1", because page items are encoded before the
    // canvas adds its "eof".
    if (!c.Expected.empty()) expected.insert(expected.begin() + 1, "content: " + c.Expected);
    EXPECT_EQ(engine.Log, expected) << static_cast<int>(c.Type) << " with " << c.Points.size() << " points";
  }
}

TEST(PageRendering, ShapeJoinAndCapReachTheEncoder) {
  TRecordingEngine engine;
  engine.BeginDoc();
  auto styled = Shape(TdeShapeType::stLine, false, {dePoint(0, 0), dePoint(1, 1)});
  styled->SetPenJoinStyle(TdePenJoinStyle::pjsRound);
  styled->SetPenCapStyle(TdePenCapStyle::pcsSquare);
  engine.AddItem(std::move(styled));
  engine.AddItem(Shape(TdeShapeType::stLine, false, {dePoint(2, 2), dePoint(3, 3)}));
  engine.EndDoc();
  // StartPage, two lines, eof and EndPage. The assertion stops the test before the indexing below
  // could run past the log.
  ASSERT_EQ(engine.Log.size(), 5u);
  EXPECT_EQ(engine.Log[1], "content: line 0,0 1,1 w1 join3 cap2");
  EXPECT_EQ(engine.Log[2], "content: line 2,2 3,3 w1") << "each shape brings its own styles";
}

// The first shape alone decides: a polygon gives a closed figure, a polyline an open one. With a
// rectangle first nothing is encoded, even though a polygon follows, and an empty list gives
// nothing either.
TEST(PageRendering, PolyShapeByItsFirstShape) {
  struct Case {
    std::vector<TdeShapeType> Shapes;
    std::string Expected;
  };
  const Case cases[] = {
      {{TdeShapeType::stPolygon, TdeShapeType::stPolyLine}, "content: polyshape closed"},
      {{TdeShapeType::stPolyLine}, "content: polyshape open"},
      {{TdeShapeType::stRectangle, TdeShapeType::stPolygon}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    TRecordingEngine engine;
    engine.BeginDoc();
    auto poly = std::make_unique<TdePolyShapeItem>();
    for (TdeShapeType t : c.Shapes) poly->Shapes().push_back(Shape(t, false, {dePoint(0, 0)}));
    engine.AddItem(std::move(poly));
    engine.EndDoc();
    std::vector<std::string> expected{"StartPage 1", "content: eof", "EndPage 1"};
    if (!c.Expected.empty()) expected.insert(expected.begin() + 1, c.Expected);
    EXPECT_EQ(engine.Log, expected) << c.Shapes.size();
  }
}

// With sorting on, texts go into a list of their own, and AddItem returns the index within the
// list that took the item. That is why "A" and the box both get 0 and "B" gets 1. The list is
// sorted before the page items are encoded, but its texts are written after them and after the
// canvas.
TEST(PageRendering, SortedTextGoesThroughTheTextLists) {
  TRecordingEngine engine;
  engine.SetSortTextItems(true);
  engine.BeginDoc();
  EXPECT_EQ(engine.AddItem(Text(u"A")), 0);
  auto box = std::make_unique<TdeTextBoxItem>();
  box->Lines().Add(u"Box");
  EXPECT_EQ(engine.AddItem(std::move(box)), 0) << "a text box stays in the document items";
  EXPECT_EQ(engine.AddItem(Text(u"B")), 1);
  engine.EndDoc();
  EXPECT_EQ(engine.Log,
            (std::vector<std::string>{"StartPage 1", "content: sort 2", "content: textbox Box", "content: eof",
                                      "content: listed A", "content: listed B", "EndPage 1"}));
}

// AddItem takes ownership even when it refuses the item, so the item is destroyed and -1 returned.
TEST(PageRendering, AddItemWithoutADocumentDropsTheItem) {
  TRecordingEngine engine;
  int alive = 0;
  EXPECT_EQ(engine.AddItem(std::make_unique<TCountedItem>(alive)), -1);
  EXPECT_EQ(alive, 0);
}

TEST(PageRendering, PageBorderAlongTheMargins) {
  TRecordingEngine engine;
  // Margins are in inches and become pixels at 96 per inch: left 0.5 is 48, top 0.25 is 24, right
  // 1 is 96 and bottom 0.5 is 48. The right edge is then 793.6992 - 96 = 697.6992 and the bottom
  // edge 1122.5184 - 48 = 1074.5184.
  engine.Page().SetLeftMargin(0.5);
  engine.Page().SetTopMargin(0.25);
  engine.Page().SetRightMargin(1);
  engine.Page().SetBottomMargin(0.5);
  engine.PageBorder().DrawLeft = true;
  engine.PageBorder().DrawBottom = true;
  engine.PageBorder().Width = 2;
  engine.BeginDoc();
  engine.EndDoc();
  // A4 at 96 pixels per inch is 793.6992 x 1122.5184 pixels.
  EXPECT_EQ(engine.Log, (std::vector<std::string>{"StartPage 1", "content: line 48,24 48,1074.5184 w2",
                                                  "content: line 48,1074.5184 697.6992,1074.5184 w2", "content: eof",
                                                  "EndPage 1"}));
}

// Commas and spaces both separate entries. A malformed entry is skipped without harming its
// neighbours, but it still counts as an entry: "x" selects no page, whereas an empty string or
// bare commas select all. A reversed range selects nothing, and a number too large for 32 bits
// neither throws nor wraps round to a low page.
TEST(PagesToRender, Selection) {
  struct Case {
    const char* Pages;
    std::vector<int> Selected;  // out of pages 1 to 6
  };
  const Case cases[] = {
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
  for (const Case& c : cases) {
    TRecordingEngine engine;
    engine.SetPagesToRender(c.Pages);
    std::vector<int> selected;
    // The selection is asked for directly, so no document has to be started.
    for (int page = 1; page <= 6; ++page)
      if (engine.IsPageToRender(page)) selected.push_back(page);
    EXPECT_EQ(selected, c.Selected) << '"' << c.Pages << '"';
  }
}

// "3-" is malformed, so page 2 is the only one chosen. The counted items sit on pages 1 and 3; the
// log has no "custom" entry for them, yet both are freed.
TEST(PagesToRender, BadEntryDoesNotBreakEndDoc) {
  TRecordingEngine engine;
  int alive = 0;
  engine.SetPagesToRender("3-, 2");
  engine.BeginDoc();
  engine.AddItem(std::make_unique<TCountedItem>(alive));
  engine.NewPage();
  engine.AddItem(Text(u"P2"));
  engine.NewPage();
  engine.AddItem(std::make_unique<TCountedItem>(alive));
  ASSERT_NO_THROW(engine.EndDoc());
  EXPECT_EQ(engine.Log, (std::vector<std::string>{"StartPage 2", "content: text P2", "content: eof", "EndPage 2"}));
  EXPECT_EQ(alive, 0) << "pages left out are freed with their items";
  EXPECT_EQ(engine.EngineStatus(), TdeEngineStatus::esFinished);
  EXPECT_FALSE(engine.IsDocumentStarted());
}

}  // namespace
}  // namespace de

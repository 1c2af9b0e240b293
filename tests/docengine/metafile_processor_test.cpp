/*
 * Plays small metafiles, built record by record in memory, into a document engine and checks the
 * items and pictures that come out. The builders make the bytes, MetafileEngine::Play hands them
 * to a fresh TdeMetafileProcessor, and the processor appends to the engine's item list, which
 * Kinds and All read back. Image items refer by index to the engine's resource list, where
 * PictureOf decodes the pixels. The later tests go through PlayMetafile or EncodeMetafile instead,
 * where the metafile's own size and the target rectangle come into the result. An engine starts
 * its document in its constructor and keeps its list for its lifetime, so the tests take a new one
 * wherever cases must not mix.
 */
#include "docengine/metafile_processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "platform/drawing/emf_format.h"
#include "platform/drawing/wmf_format.h"
#include "platform/runtime/fonts.h"
#include "tests/support/emf_builder.h"
#include "tests/support/wmf_builder.h"

namespace de {
namespace {

using namespace platform;
using testsupport::BitBltParams;
using testsupport::EmfBuilder;
using testsupport::Float32;
using testsupport::Shorts;
using testsupport::SolidDib;
using testsupport::Utf16;
using testsupport::Words;

// An engine with a started document whose lists the tests read.
class MetafileEngine : public TdeCustomDocumentEngine {
 public:
  // The kinds of item to render are set before BeginDoc, and both the setup dialog and the opening
  // of the result are switched off so that a test runs unattended. Tests pass a smaller set to see
  // what the processor leaves out.
  explicit MetafileEngine(TdeItemsToRender Items = {TdeItemsToRenderKind::irText, TdeItemsToRenderKind::irImage,
                                                    TdeItemsToRenderKind::irShape}) {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
    SetItemsToRender(Items);
    BeginDoc();
  }
  // The tests read the lists of a document still in progress, so whatever output BeginDoc began is
  // dropped here.
  ~MetafileEngine() override { DiscardOutputFiles(); }

  // A new processor for each call means that the mapping, the object table and the saved states
  // start afresh, while the engine's items stay. X and Y shift the result after the metafile's own
  // mapping: with X = 10 the point (1, 1) lands at (11, 1).
  void Play(const std::string& Data, double X = 0, double Y = 0) {
    TdeMetafileProcessor processor(*this);
    processor.FCombineCharsToSentence = true;
    processor.Execute(Data, X, Y);
  }
  // Dereferences the current list without a check, which relies on the constructor having begun a
  // document.
  TdeItemList& Items() { return *CurrentDocumentItemList(); }
  std::vector<TdeImageResource>& Resources() { return ImageResources(); }

  // Gives the items of class T in list order. The pointers are borrowed from the list, so they
  // must not outlive the engine; code that needs values afterwards has to copy them, as the twin
  // test does.
  template <class T>
  std::vector<T*> All() {
    std::vector<T*> result;
    for (auto& item : Items())
      if (auto* typed = dynamic_cast<T*>(item.get())) result.push_back(typed);
    return result;
  }
  // The items' classes in list order, one letter each.
  std::string Kinds() {
    std::string s;
    for (auto& item : Items()) {
      TdeDocumentItem* i = item.get();
      // The first cast that succeeds decides the letter, so a class derived from another in this
      // chain would have to stand before its base. A class not named here gives '?', which makes
      // an unexpected item break the comparison instead of going unnoticed.
      s += dynamic_cast<TdeTextItem*>(i)          ? 't'
           : dynamic_cast<TdeImageItem*>(i)       ? 'i'
           : dynamic_cast<TdeShapeItem*>(i)       ? 's'
           : dynamic_cast<TdePolyShapeItem*>(i)   ? 'm'
           : dynamic_cast<TdePolyPolygonItem*>(i) ? 'p'
           : dynamic_cast<TdePolyDrawItem*>(i)    ? 'd'
           : dynamic_cast<TdeClipItem*>(i)        ? 'c'
           : dynamic_cast<TdePathItem*>(i)        ? 'h'
           : dynamic_cast<TdeEOFItem*>(i)         ? 'e'
                                                  : '?';
    }
    return s;
  }
};

// A null graphic gives an empty bitmap, so the pixel and size checks that follow fail by their own
// values. The load is checked with EXPECT because gtest's ASSERT macros return without a value and
// cannot stand in a function that returns one.
Bitmap PictureOf(const Graphic* G) {
  Bitmap b;
  std::string error;
  if (G != nullptr) {
    EXPECT_TRUE(b.LoadFromBMP(G->Bytes(), error)) << error;
  }
  return b;
}

// The six floats of a world transform in record order: x' = x * M11 + y * M21 + Dx and y' = x *
// M12 + y * M22 + Dy.
std::string Xform(float M11, float M12, float M21, float M22, float Dx, float Dy) {
  return Float32(M11) + Float32(M12) + Float32(M21) + Float32(M22) + Float32(Dx) + Float32(Dy);
}

// Parameters of a pen record: index, solid style, a width of 1 with its unused second coordinate,
// and the colour. Colours have red in the low byte, so 0x0000FF is red and 0xFF0000 blue.
std::string Pen(uint32_t Index, uint32_t Color) { return Words({Index, 0, 1, 0, Color}); }

TEST(MetafileProcessor, AnEmptyMetafileMakesOneEndOfFileItem) {
  MetafileEngine engine;
  engine.Play(EmfBuilder().Build());
  EXPECT_EQ(engine.Kinds(), "e");
  EXPECT_TRUE(engine.All<TdeEOFItem>()[0]->Status());
  // Bytes that are no metafile must add nothing, not even an end-of-file item, so the same engine
  // still shows the single item of the first playback.
  engine.Play("not a metafile at all, just bytes");
  EXPECT_EQ(engine.Kinds(), "e");
}

// Where the metafile point (100, 100) lands, with the start (5, 7).
TEST(MetafileProcessor, MapsPointsThroughTransformWindowAndViewport) {
  struct Case {
    const char* Name;
    EmfBuilder Records;
    int32_t InputRes;
    TdePoint Expected;
  };
  // Starts a builder with one record of two words. SETMAPMODE needs just the first of them, so the
  // second is passed as 0 there.
  const auto ext = [](uint32_t Type, int32_t A, int32_t B) { return EmfBuilder().Add(Type, Words({A, B})); };
  // The order of the steps is world transform, window origin and extents, input resolution,
  // viewport origin, start point. Anisotropic: 100 * 50 / 100 + 5 = 55 and 100 * 25 / 100 + 7 =
  // 32. At 48 pixels per inch the factor is 96 / 48 = 2, so a viewport origin of 10 gives 200 + 10
  // + 5 = 215, but a window origin of 10 gives (100 - 10) * 2 + 5 = 185. For the transforms,
  // "record first" is 100 * 2 + 10 + 5 = 215 and "record last" (100 + 10) * 2 + 5 = 225.
  const Case cases[] = {
      {"nothing set", EmfBuilder(), 96, {105, 107}},
      {"anisotropic",
       ext(EMR_SETMAPMODE, 8, 0).Add(EMR_SETWINDOWEXTEX, Words({100, 100})).Add(EMR_SETVIEWPORTEXTEX, Words({50, 25})),
       96,
       {55, 32}},
      {"isotropic like anisotropic",
       ext(EMR_SETMAPMODE, 7, 0).Add(EMR_SETWINDOWEXTEX, Words({100, 100})).Add(EMR_SETVIEWPORTEXTEX, Words({50, 25})),
       96,
       {55, 32}},
      {"anisotropic without extents", ext(EMR_SETMAPMODE, 8, 0), 96, {105, 107}},
      {"zero window extent", ext(EMR_SETMAPMODE, 8, 0).Add(EMR_SETWINDOWEXTEX, Words({0, 0})), 96, {105, 107}},
      {"zero scale denominator",
       ext(EMR_SETMAPMODE, 8, 0).Add(EMR_SCALEWINDOWEXTEX, Words({1, 0, 1, 0})),
       96,
       {105, 107}},
      {"extents without their mode",
       ext(EMR_SETWINDOWEXTEX, 100, 100).Add(EMR_SETVIEWPORTEXTEX, Words({50, 25})),
       96,
       {105, 107}},
      {"metric mode counts device units", ext(EMR_SETMAPMODE, 2, 0), 96, {105, 107}},
      {"input resolution", EmfBuilder(), 72, {5 + 100 * 96.0 / 72, 7 + 100 * 96.0 / 72}},
      {"viewport origin after resolution", ext(EMR_SETVIEWPORTORGEX, 10, 20), 48, {215, 227}},
      {"window origin before resolution", ext(EMR_SETWINDOWORGEX, 10, 20), 48, {185, 167}},
      {"text mode resets origins", ext(EMR_SETWINDOWORGEX, 10, 20).Add(EMR_SETMAPMODE, Words({1})), 96, {105, 107}},
      {"world transform", EmfBuilder().Add(EMR_SETWORLDTRANSFORM, Xform(2, 0, 0, 2, 0, 0)), 96, {205, 207}},
      {"record first",
       EmfBuilder()
           .Add(EMR_SETWORLDTRANSFORM, Xform(1, 0, 0, 1, 10, 0))
           .Add(EMR_MODIFYWORLDTRANSFORM, Xform(2, 0, 0, 2, 0, 0) + Words({2})),
       96,
       {215, 207}},
      {"record last",
       EmfBuilder()
           .Add(EMR_SETWORLDTRANSFORM, Xform(1, 0, 0, 1, 10, 0))
           .Add(EMR_MODIFYWORLDTRANSFORM, Xform(2, 0, 0, 2, 0, 0) + Words({3})),
       96,
       {225, 207}},
      {"identity again",
       EmfBuilder()
           .Add(EMR_SETWORLDTRANSFORM, Xform(2, 0, 0, 2, 0, 0))
           .Add(EMR_MODIFYWORLDTRANSFORM, Xform(3, 0, 0, 3, 0, 0) + Words({1})),
       96,
       {105, 107}},
  };
  // Taken by value because Add below extends the case's builder, and the table is const.
  for (Case c : cases) {
    MetafileEngine engine;
    engine.SetInputXRes(c.InputRes);
    engine.SetInputYRes(c.InputRes);
    // The line record comes after the mapping records, so they are in force when it is read. Its
    // start is the current position; point 1 of the shape is the mapped (100, 100).
    engine.Play(c.Records.Add(EMR_LINETO, Words({100, 100})).Build(), 5, 7);
    const auto lines = engine.All<TdeShapeItem>();
    ASSERT_EQ(lines.size(), 1u) << c.Name;
    EXPECT_NEAR(lines[0]->GetPoints()[1].X, c.Expected.X, 1e-9) << c.Name;
    EXPECT_NEAR(lines[0]->GetPoints()[1].Y, c.Expected.Y, 1e-9) << c.Name;
  }
}

// A metafile whose frame is 100 pixels square on a device of 96 pixels per
// inch stretched onto a rectangle of 200 x 50 pixels at (10, 20); the band
// origin plays no part.
TEST(MetafileProcessor, StretchedPlaybackFillsTheRectangle) {
  MetafileEngine engine;
  // The target rectangle is given in the engine's unit, so pixels must be chosen for the numbers
  // below to hold.
  engine.SetMeasurementUnit(TdeUnitType::muPixels);
  platform::TMetafile m;
  std::string data = EmfBuilder().Add(EMR_MOVETOEX, Words({50, 50})).Add(EMR_LINETO, Words({100, 100})).Build();
  // Bytes 72 to 87 of the header are the device size in pixels and in millimetres. 960 pixels on
  // 254 millimetres, which is ten inches, make 96 pixels per inch, and the frame is measured
  // against that.
  data.replace(72, 16, Words({960, 960, 254, 254}));
  m.SetData(data);
  engine.PlayMetafile(TdeRect{10, 20, 210, 70}, m);
  const auto lines = engine.All<TdeShapeItem>();
  ASSERT_EQ(lines.size(), 1u);
  // The scales are 200 / 100 = 2 across and 50 / 100 = 0.5 down, so (50, 50) lands at 10 + 100 =
  // 110 and 20 + 25 = 45, and (100, 100) in the rectangle's far corner.
  EXPECT_NEAR(lines[0]->GetPoints()[0].X, 110, 0.1);
  EXPECT_NEAR(lines[0]->GetPoints()[0].Y, 45, 0.1);
  EXPECT_NEAR(lines[0]->GetPoints()[1].X, 210, 0.1);
  EXPECT_NEAR(lines[0]->GetPoints()[1].Y, 70, 0.1);
}

// A Windows metafile, one inch by half an inch in thousandths of an inch,
// with a font, a pen, a line, a rectangle and a text, and the enhanced
// metafile that draws the same: played into one rectangle, they give the
// same items.
TEST(MetafileProcessor, AWindowsMetafileGivesTheItemsOfItsEnhancedTwin) {
  // A Windows metafile's font record has room for 32 one-byte characters of face name, padded with
  // zeros. The enhanced record further down has 32 two-byte characters, hence 64 bytes.
  std::string face = "Arial";
  face.resize(32, '\0');
  // Windows metafile records list their coordinates backwards, y before x: LINETO {400, 900} goes
  // to (900, 400), RECTANGLE is bottom, right, top, left, and the text stands at (300, 200).
  // Objects are numbered from 0 in the order they are created, so the font is 0 and the pen 1,
  // where the enhanced twin has 1 and 2. The pen's colour is split into a low and a high word.
  const std::string wmf = testsupport::WmfBuilder()
                              .Add(META_SETMAPMODE, Shorts({8}))
                              .Add(META_CREATEFONTINDIRECT, Shorts({-120, 0, 0, 0, 700, 0, 0, 0, 0}) + face)
                              .Add(META_SELECTOBJECT, Shorts({0}))
                              .Add(META_CREATEPENINDIRECT, Shorts({0, 20, 0, 0x00FF, 0}))
                              .Add(META_SELECTOBJECT, Shorts({1}))
                              .Add(META_MOVETO, Shorts({100, 100}))
                              .Add(META_LINETO, Shorts({400, 900}))
                              .Add(META_RECTANGLE, Shorts({450, 950, 50, 50}))
                              .Add(META_EXTTEXTOUT, Shorts({200, 300, 4, 0}) + "Text" + Shorts({90, 90, 90, 90}))
                              .Add(META_DELETEOBJECT, Shorts({1}))
                              .BuildPlaceable(0, 0, 1000, 500, 1000);
  std::string name = Utf16(u"Arial");
  name.resize(64, '\0');
  // The window and viewport extents state outright what the placeable header gives the other file:
  // 1000 units to 96 pixels, or 0.096 pixels a unit. In the text record, 76 is the offset of the
  // characters from the start of the record, and 84 that of the advances, after four characters of
  // two bytes.
  std::string emf = EmfBuilder()
                        .Add(EMR_SETMAPMODE, Words({8}))
                        .Add(EMR_SETWINDOWORGEX, Words({0, 0}))
                        .Add(EMR_SETWINDOWEXTEX, Words({1000, 500}))
                        .Add(EMR_SETVIEWPORTEXTEX, Words({96, 48}))
                        .Add(EMR_EXTCREATEFONTINDIRECTW, Words({1, -120, 0, 0, 0, 700, 0, 0}) + name)
                        .Add(EMR_SELECTOBJECT, Words({1}))
                        .Add(EMR_CREATEPEN, Words({2, 0, 20, 0, 0x0000FF}))
                        .Add(EMR_SELECTOBJECT, Words({2}))
                        .Add(EMR_MOVETOEX, Words({100, 100}))
                        .Add(EMR_LINETO, Words({900, 400}))
                        .Add(EMR_RECTANGLE, Words({50, 50, 950, 450}))
                        .Add(EMR_EXTTEXTOUTW, Words({0, 0, 0, 0, 1}) + Float32(1) + Float32(1) +
                                                  Words({300, 200, 4, 76, 0, 0, 0, -1, -1, 84}) + Utf16(u"Text") +
                                                  Words({90, 90, 90, 90}))
                        .Add(EMR_DELETEOBJECT, Words({2}))
                        .Build();
  // Frame of an inch by half an inch (its right and bottom edges included)
  // on a device of 96 pixels per inch.
  emf.replace(24, 16, Words({0, 0, 2539, 1269}));
  // Without this the frame above would be measured against the builder's own device size, and the
  // scale onto the rectangle would change.
  emf.replace(72, 16, Words({960, 960, 254, 254}));
  // Holds copies of what is compared, because the engine and its items are gone once the lambda
  // returns.
  struct Played {
    std::string Kinds;
    std::vector<TdePoints> Points;
    std::vector<int32_t> PenWidths;
    double TextX = 0, TextY = 0;
    int32_t FontSize = 0;
    bool Bold = false;
    std::vector<double> Advances;
  };
  // Both files go through the same rectangle of 192 x 96 pixels, so a difference in the results
  // can come only from how the two formats are read.
  const auto play = [](const std::string& Data, bool Enhanced) {
    MetafileEngine engine;
    engine.SetMeasurementUnit(TdeUnitType::muPixels);
    platform::TMetafile m;
    m.SetEnhanced(Enhanced);
    m.SetData(Data);
    engine.PlayMetafile(TdeRect{10, 20, 202, 116}, m);
    Played p;
    p.Kinds = engine.Kinds();
    for (const TdeShapeItem* s : engine.All<TdeShapeItem>()) {
      p.Points.push_back(s->GetPoints());
      p.PenWidths.push_back(s->Pen().Width);
    }
    // With no text or more than one the text fields keep their defaults, and the checks on
    // position and size then fail.
    if (const auto texts = engine.All<TdeTextItem>(); texts.size() == 1) {
      p.TextX = texts[0]->X();
      p.TextY = texts[0]->Y();
      p.FontSize = texts[0]->Font().Size();
      p.Bold = texts[0]->Font().Style.Contains(TFontStyle::fsBold);
      p.Advances = texts[0]->CharSpaceArray();
    }
    return p;
  };
  const Played fromEmf = play(emf, true);
  const Played fromWmf = play(wmf, false);
  // Twice the metafile's 96 pixels per inch: 0.192 pixels a unit.
  EXPECT_EQ(fromEmf.Kinds, "sste");
  ASSERT_EQ(fromEmf.Points.size(), 2u);
  // The first point is 10 + 19.2 = 29.2 across. The pen of 20 units is 3.84 pixels, rounded to 4,
  // and the font of 120 units is 23.04 pixels, taken as 23, which is 17.25 points and so size 17.
  EXPECT_NEAR(fromEmf.Points[0][0].X, 10 + 100 * 0.192, 1e-6);
  EXPECT_NEAR(fromEmf.Points[1][1].Y, 20 + 450 * 0.192, 1e-6);
  EXPECT_EQ(fromEmf.PenWidths, (std::vector<int32_t>{4, 4}));
  EXPECT_NEAR(fromEmf.TextX, 10 + 300 * 0.192, 1e-6);
  EXPECT_EQ(fromEmf.FontSize, 17) << "120 units are 23 page pixels";
  // The enhanced result is tied to worked numbers above; the other one is compared with it
  // exactly, without tolerance, so the two readers must arrive at the very same doubles.
  EXPECT_EQ(fromWmf.Kinds, fromEmf.Kinds);
  EXPECT_EQ(fromWmf.Points, fromEmf.Points);
  EXPECT_EQ(fromWmf.PenWidths, fromEmf.PenWidths);
  EXPECT_EQ(fromWmf.TextX, fromEmf.TextX);
  EXPECT_EQ(fromWmf.TextY, fromEmf.TextY);
  EXPECT_EQ(fromWmf.FontSize, fromEmf.FontSize);
  EXPECT_TRUE(fromWmf.Bold);
  EXPECT_EQ(fromWmf.Advances, fromEmf.Advances);
}

// Indexes 1 and 3 with no 2: the second pen takes the place index 2 names.
TEST(MetafileProcessor, ObjectsTakeTheNextFreePlace) {
  MetafileEngine engine;
  const std::string box = Words({0, 0, 10, 10});
  // After both creations the table holds red at 1 and blue at 2. Selecting 3 finds nothing and
  // leaves the default black pen; selecting 2 gives blue. Once entry 1 is deleted, selecting it
  // changes nothing, so blue stays, and 2 still finds blue because the entries behind a deleted
  // one do not move up.
  engine.Play(EmfBuilder()
                  .Add(EMR_CREATEPEN, Pen(1, 0x0000FF))
                  .Add(EMR_CREATEPEN, Pen(3, 0xFF0000))
                  .Add(EMR_SELECTOBJECT, Words({3}))
                  .Add(EMR_RECTANGLE, box)
                  .Add(EMR_SELECTOBJECT, Words({2}))
                  .Add(EMR_RECTANGLE, box)
                  .Add(EMR_DELETEOBJECT, Words({1}))
                  .Add(EMR_SELECTOBJECT, Words({1}))
                  .Add(EMR_RECTANGLE, box)
                  .Add(EMR_SELECTOBJECT, Words({2}))
                  .Add(EMR_RECTANGLE, box)
                  .Add(EMR_SELECTOBJECT, Words({0x80000008}))  // the null pen
                  .Add(EMR_RECTANGLE, box)
                  .Build());
  const auto shapes = engine.All<TdeShapeItem>();
  ASSERT_EQ(shapes.size(), 5u);
  EXPECT_EQ(shapes[0]->Pen().Color, clBlack) << "index 3 is not in the table";
  EXPECT_EQ(shapes[1]->Pen().Color, 0xFF0000u);
  EXPECT_EQ(shapes[2]->Pen().Color, 0xFF0000u) << "a deleted entry selects nothing";
  EXPECT_EQ(shapes[3]->Pen().Color, 0xFF0000u) << "deleting keeps the other indexes";
  EXPECT_EQ(shapes[4]->Pen().Style, TPenStyle::psClear);
}

// The window origin tells which saved state is in force.
TEST(MetafileProcessor, RestoresSavedStatesAbsoluteAndRelative) {
  struct Case {
    const char* Name;
    std::vector<int32_t> Restores;
    double X;
  };
  // Origins 1 and 2 are saved and 3 is in force at the end, and the line goes to x = 100, so the
  // result is 100 minus the origin. A negative number counts back from the latest state: -1 gives
  // 100 - 2 = 98, -2 gives 99. A positive one is a key counted from 0, so 1 names the second
  // state, which -2 has not removed. Two times -1 reaches the first state, and key 5 then changes
  // nothing.
  const Case cases[] = {
      {"-1 restores the second", {-1}, 98},       {"-2 restores the first", {-2}, 99},
      {"-2 leaves the second", {-2, 1}, 98},      {"0 restores nothing", {0}, 97},
      {"a key no longer there", {-1, -1, 5}, 99},
  };
  for (const Case& c : cases) {
    EmfBuilder b;
    b.Add(EMR_SETWINDOWORGEX, Words({1, 0}))
        .Add(EMR_SAVEDC)
        .Add(EMR_SETWINDOWORGEX, Words({2, 0}))
        .Add(EMR_SAVEDC)
        .Add(EMR_SETWINDOWORGEX, Words({3, 0}));
    for (const int32_t n : c.Restores) b.Add(EMR_RESTOREDC, Words({n}));
    MetafileEngine engine;
    engine.Play(b.Add(EMR_LINETO, Words({100, 0})).Build());
    const auto clips = engine.All<TdeClipItem>();
    // A restore record makes a clip item even when it finds no state to go back to, as with 0 and
    // 5, so the counts must agree.
    ASSERT_EQ(clips.size(), c.Restores.size()) << c.Name;
    EXPECT_TRUE(clips[0]->Restore());
    EXPECT_EQ(engine.All<TdeShapeItem>()[0]->GetPoints()[1].X, c.X) << c.Name;
  }
}

TEST(MetafileProcessor, PolyPolygonsAndPolyPolylinesKeepTheirCounts) {
  MetafileEngine engine;
  // After the four words of bounds come the number of polygons, the total of points, the points of
  // each polygon and then the points themselves: 2 polygons with 3 + 4 = 7 points. The 16-bit
  // record keeps its counts in 32 bits and has shorts just for the points. Fill mode 1 is the
  // alternate rule.
  engine.Play(EmfBuilder()
                  .Add(EMR_SETPOLYFILLMODE, Words({1}))
                  .Add(EMR_POLYPOLYGON, Words({0, 0, 0, 0, 2, 7, 3, 4, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}))
                  .Add(EMR_POLYPOLYLINE16, Words({0, 0, 0, 0, 2, 5, 2, 3}) + Shorts({1, 1, 2, 2, 3, 3, 4, 4, 5, 5}))
                  .Build(),
              10, 0);
  const auto polygons = engine.All<TdePolyPolygonItem>();
  ASSERT_EQ(polygons.size(), 1u);
  // The item's list starts with the total, and the counts of the single polygons follow it.
  EXPECT_EQ(polygons[0]->NoPoints(), (std::vector<int32_t>{7, 3, 4}));
  ASSERT_EQ(polygons[0]->Points().size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(polygons[0]->Points()[i], (TdePoint{i + 11.0, i + 1.0}));
  EXPECT_TRUE(polygons[0]->FillAlternate());
  const auto lines = engine.All<TdePolyShapeItem>();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0]->Shapes().size(), 2u);
  EXPECT_EQ(lines[0]->Shapes()[0]->NoPoints(), 2);
  // The second line takes the points from the third on, so its last one is (5, 5), moved by the
  // start of 10 to (15, 5).
  EXPECT_EQ(lines[0]->Shapes()[1]->GetPoints()[2], (TdePoint{15, 5}));
}

TEST(MetafileProcessor, CurrentPositionAndShapeGate) {
  // The polygon between the move and the poly-line checks that a closed figure leaves the current
  // position alone: the poly-line still has to start at (10, 10).
  const std::string records = EmfBuilder()
                                  .Add(EMR_MOVETOEX, Words({10, 10}))
                                  .Add(EMR_POLYGON, Words({0, 0, 0, 0, 3, 0, 0, 1, 0, 1, 1}))
                                  .Add(EMR_POLYLINETO, Words({0, 0, 0, 0, 2, 20, 10, 20, 20}))
                                  .Add(EMR_POLYBEZIERTO16, Words({0, 0, 0, 0, 3}) + Shorts({1, 1, 2, 2, 3, 3}))
                                  .Build();
  MetafileEngine with;
  with.Play(records);
  EXPECT_EQ(with.Kinds(), "ssse");
  const auto shapes = with.All<TdeShapeItem>();
  // The record brings two points; the current position is put before them and makes the third.
  ASSERT_EQ(shapes[1]->NoPoints(), 3);
  EXPECT_EQ(shapes[1]->GetPoints()[0], (TdePoint{10, 10}));
  EXPECT_EQ(shapes[2]->GetPoints()[0], (TdePoint{20, 20})) << "the poly-line moved the position";

  // With shapes switched off the polygon and the poly-line are skipped, and with the latter its
  // move to (20, 20). The curve is still drawn, from where MOVETOEX left the position.
  MetafileEngine without({TdeItemsToRenderKind::irText, TdeItemsToRenderKind::irImage});
  without.Play(records);
  EXPECT_EQ(without.Kinds(), "se") << "only the Bezier curve is drawn";
  EXPECT_EQ(without.All<TdeShapeItem>()[0]->GetPoints()[0], (TdePoint{10, 10}))
      << "the gated poly-line left the position";
}

TEST(MetafileProcessor, ClippingRegions) {
  // Region data is a header of 32 bytes and 16 bytes a rectangle, with the bounding box (0, 0, 50,
  // 60) in the header. Count is passed apart from the rectangles so that a record can claim more
  // than it brings. The claim of 0x10000000 is chosen for its product: times 16 it is 2 to the
  // 32nd, one more than a 32-bit size can hold.
  const auto region = [](std::initializer_list<int64_t> Rects, uint32_t Count) {
    return Words({32 + 16 * static_cast<int64_t>(Count), 1, 32, 1, Count, 16 * static_cast<int64_t>(Count), 0, 0, 50,
                  60}) +
           Words(Rects);
  };
  MetafileEngine engine;
  // The second record has no region data and mode 5, which is copy; that means no clipping, and it
  // must come out as a restore.
  engine.Play(EmfBuilder()
                  .Add(EMR_EXTSELECTCLIPRGN, region({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 3))
                  .Add(EMR_EXTSELECTCLIPRGN, Words({0, 5}))
                  .Add(EMR_EXTSELECTCLIPRGN, region({1, 2, 3, 4}, 0x10000000))
                  .Build(),
              1.4, 0);
  const auto clips = engine.All<TdeClipItem>();
  ASSERT_EQ(clips.size(), 2u) << "a region whose rectangles are not in the record is ignored";
  ASSERT_EQ(clips[0]->NoRects(), 3);
  // The start of 1.4 turns the box's 0 and 50 into 1.4 and 51.4, rounded to 1 and 51. The box
  // takes entry 0; entry 2 is the third rectangle, whose 9 and 11 become 10.4 and 12.4 and round
  // to 10 and 12.
  EXPECT_EQ(clips[0]->ClipRects()[0], (TRect{1, 0, 51, 60})) << "the bounding box, offset and rounded";
  EXPECT_EQ(clips[0]->ClipRects()[2], (TRect{10, 10, 12, 12}));
  EXPECT_EQ(clips[0]->Mode(), 1u);
  EXPECT_TRUE(clips[1]->Restore());
}

// ---- Bitmaps ----

std::string StretchDIBitsPrefix(int32_t X, int32_t Y, int32_t W, int32_t H) {
  // Bounds, destination corner, source corner and source size. The four words that locate the
  // bitmap follow this prefix, and the usage, the raster operation and the destination size come
  // after them.
  return Words({X, Y, X + W, Y + H, X, Y, 0, 0, W, H});
}

TEST(MetafileProcessor, StretchDIBitsMakesOnePicture) {
  MetafileEngine engine;
  const auto dib = SolidDib(4, 3, 0x0000FF);
  engine.Play(
      EmfBuilder()
          .AddWithDib(EMR_STRETCHDIBITS, StretchDIBitsPrefix(10, 20, 40, 30), Words({0, 0x00CC0020, 40, 30}), dib)
          .Build());
  const auto images = engine.All<TdeImageItem>();
  ASSERT_EQ(images.size(), 1u);
  // The stored picture keeps the bitmap's own 4 x 3 pixels, although the record names a source of
  // 40 x 30; the item is marked to stretch instead of the pixels being resampled.
  const Bitmap picture = PictureOf(engine.Resources()[images[0]->IndexNo()].get());
  EXPECT_EQ(picture.Width(), 4);
  EXPECT_EQ(picture.Height(), 3);
  EXPECT_EQ(picture.Pixel(3, 2), 0x0000FFu);
  EXPECT_TRUE(images[0]->Settings().Stretch);
}

// Records that give no bounds (0, 0, -1, -1) are sized by their destination,
// also after a picture whose bounds were taken as the clip.
TEST(MetafileProcessor, PicturesWithoutBoundsTakeTheirDestination) {
  MetafileEngine engine;
  const auto dib = SolidDib(4, 3, 0x0000FF);
  const std::string rop = Words({0, 0x00CC0020});
  // The second record's source is 4 x 3 but its destination 8 x 6 at (100, 50), so the right edge
  // must be 108. The third has its destination size in the prefix, 12 x 9 at (200, 60), followed
  // by an identity transform for the source.
  engine.Play(EmfBuilder()
                  .AddWithDib(EMR_STRETCHDIBITS, StretchDIBitsPrefix(10, 20, 40, 30), rop + Words({40, 30}), dib)
                  .AddWithDib(EMR_STRETCHDIBITS, Words({0, 0, -1, -1, 100, 50, 0, 0, 4, 3}), rop + Words({8, 6}), dib)
                  .AddWithDib(EMR_BITBLT,
                              Words({0, 0, -1, -1, 200, 60, 12, 9, 0x00CC0020, 0, 0}) + Float32(1) + Float32(0) +
                                  Float32(0) + Float32(1) + Float32(0) + Float32(0) + Words({0xFFFFFF, 0}),
                              "", dib)
                  .Build());
  const auto images = engine.All<TdeImageItem>();
  ASSERT_EQ(images.size(), 3u);
  const TdeRect expected[] = {{10, 20, 50, 50}, {100, 50, 108, 56}, {200, 60, 212, 69}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(images[i]->X(), expected[i].Left) << i;
    EXPECT_EQ(images[i]->Y(), expected[i].Top) << i;
    EXPECT_EQ(images[i]->Width(), expected[i].Right - expected[i].Left) << i;
    EXPECT_EQ(images[i]->Height(), expected[i].Bottom - expected[i].Top) << i;
  }
}

// A mask combined with AND and then an image with OR onto the same place make
// one picture of both.
TEST(MetafileProcessor, StretchBltOntoTheSamePlaceMerges) {
  MetafileEngine engine;
  const std::string suffix = Words({2, 2});
  // 0x008800C6 is the AND operation, 0x00EE0086 the OR and 0x00CC0020 a plain copy. Green kept by
  // the first transfer and red added by the second give 0x00FF00 | 0x0000FF = 0x00FFFF. The third
  // goes to another place and must stay a picture of its own.
  engine.Play(
      EmfBuilder()
          .AddWithDib(EMR_STRETCHBLT, BitBltParams(10, 10, 20, 20, 0x008800C6), suffix, SolidDib(2, 2, 0x00FF00))
          .AddWithDib(EMR_STRETCHBLT, BitBltParams(10, 10, 20, 20, 0x00EE0086), suffix, SolidDib(2, 2, 0x0000FF))
          .AddWithDib(EMR_STRETCHBLT, BitBltParams(40, 10, 20, 20, 0x00CC0020), suffix, SolidDib(2, 2, 0xFF0000))
          .Build());
  const auto images = engine.All<TdeImageItem>();
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(PictureOf(engine.Resources()[images[0]->IndexNo()].get()).Pixel(1, 1), 0x00FFFFu);
  EXPECT_EQ(PictureOf(engine.Resources()[images[1]->IndexNo()].get()).Pixel(1, 1), 0xFF0000u);
  EXPECT_EQ(engine.Resources().size(), 2u) << "the merged transfer gave back its entry";
}

// A source width of -2 asks for a mirrored picture, which the item expresses as a negative width
// of its own. That is expected with the clip rectangle set; without it the same record gives a
// plain width of 20.
TEST(MetafileProcessor, StretchBltMirrorsOnlyInsideAClip) {
  for (const bool clipped : {false, true}) {
    EmfBuilder b;
    if (clipped) b.Add(EMR_INTERSECTCLIPRECT, Words({10, 10, 30, 30}));
    MetafileEngine engine;
    engine.Play(
        b.AddWithDib(EMR_STRETCHBLT, BitBltParams(10, 10, 20, 20, 0x00CC0020), Words({-2, 2}), SolidDib(2, 2, 0))
            .Build());
    const auto images = engine.All<TdeImageItem>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->Width(), clipped ? -20 : 20);
    EXPECT_EQ(images[0]->Height(), 20);
  }
}

TEST(MetafileProcessor, ScanBandsJoinIntoOnePicture) {
  const uint32_t colors[] = {0x0000FF, 0x00FF00, 0xFF0000};
  EmfBuilder b;
  for (int32_t band = 0; band < 3; ++band) {
    const std::string prefix = Words({0, 0, 2, 300, 0, 0, 0, 0, 2, 100});
    // The three records share one destination corner and differ in their start scan, 0, 100 and
    // 200, so the start scan alone tells where a band belongs. The bounds cover the full height of
    // 300.
    b.AddWithDib(EMR_SETDIBITSTODEVICE, prefix, Words({0, band * 100, 100}), SolidDib(2, 100, colors[band]));
  }
  MetafileEngine engine;
  engine.Play(b.Build());
  const auto images = engine.All<TdeImageItem>();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->Height(), 300);
  const Bitmap picture = PictureOf(engine.Resources()[images[0]->IndexNo()].get());
  ASSERT_EQ(picture.Height(), 300);
  // Rows 0, 150 and 299 lie in the first, second and third band, so this catches bands joined in
  // the wrong order.
  EXPECT_EQ(picture.Pixel(1, 0), colors[0]);
  EXPECT_EQ(picture.Pixel(1, 150), colors[1]);
  EXPECT_EQ(picture.Pixel(1, 299), colors[2]);
}

// A 10 x 10 pattern over a 35 x 10 destination: the first row and the last
// column are tiled.
TEST(MetafileProcessor, PatternBrushesAreTiled) {
  // Builds the same pattern fill (0x00F00021) with either a bitmap brush or a solid one. The four
  // zero words at the end of the transfer say that it brings no source bitmap, so the brush is
  // what gets drawn.
  const auto blt = [](bool Pattern, int Times = 1) {
    EmfBuilder b;
    if (Pattern)
      b.AddWithDib(EMR_CREATEDIBPATTERNBRUSHPT, Words({1, 0}), "", SolidDib(10, 10, 0x0000FF));
    else
      b.Add(EMR_CREATEBRUSHINDIRECT, Words({1, 0, 0x00FF00, 0}));
    b.Add(EMR_SELECTOBJECT, Words({1}));
    for (int i = 0; i < Times; ++i) b.Add(EMR_BITBLT, BitBltParams(0, 0, 35, 10, 0x00F00021) + Words({0, 0, 0, 0}));
    return b.Build();
  };
  MetafileEngine solid;
  solid.Play(blt(false));
  EXPECT_EQ(solid.Kinds(), "se");
  EXPECT_EQ(solid.All<TdeShapeItem>()[0]->Brush()->Color, 0x00FF00u);

  MetafileEngine tiled;
  tiled.Play(blt(true));
  // The shape comes first, then four tiles between two clip items. 35 pixels need four tiles of
  // 10, and the last one runs from 30 to 40; the clip is what keeps it from showing past 35.
  EXPECT_EQ(tiled.Kinds(), "sciiiice");
  std::vector<TdePoint> corners;
  for (const TdeImageItem* i : tiled.All<TdeImageItem>()) corners.push_back({i->X(), i->Y()});
  EXPECT_EQ(corners, (std::vector<TdePoint>{{0, 0}, {10, 0}, {20, 0}, {30, 0}}));
  const auto tiles = tiled.All<TdeImageItem>();
  EXPECT_EQ(PictureOf(tiled.Resources()[tiles[3]->IndexNo()].get()).Pixel(9, 9), 0x0000FFu);

  // Tiling the same pattern again shares its one picture.
  MetafileEngine twice;
  twice.Play(blt(true, 2));
  std::set<int32_t> pictures;
  for (const TdeImageItem* i : twice.All<TdeImageItem>()) pictures.insert(i->IndexNo());
  // Two fills make two times four image items, but their indexes must collapse to a single one in
  // the set.
  EXPECT_EQ(twice.All<TdeImageItem>().size(), 8u);
  EXPECT_EQ(pictures.size(), 1u);
}

TEST(MetafileProcessor, TransfersWithoutBitmapDrawRectangles) {
  MetafileEngine engine({TdeItemsToRenderKind::irImage, TdeItemsToRenderKind::irShape});
  engine.SetInputXRes(48);
  engine.SetInputYRes(48);
  engine.Play(EmfBuilder().Add(EMR_MASKBLT, BitBltParams(10, 10, 10, 10, 0x00CC0020) + Words({0, 0, 0, 0})).Build(), 1,
              0);
  // At 48 pixels per inch the factor is 2, and it is applied two times: 10 becomes 20 and then 40,
  // and the start of 1 is added last, giving 41. The far edge goes from 20 to 80, so 81.
  const auto shapes = engine.All<TdeShapeItem>();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0]->ShapeType(), TdeShapeType::stRectangle);
  EXPECT_EQ(shapes[0]->GetPoints(), (TdePoints{{41, 40}, {81, 80}})) << "mapped, then scaled once more";
}

// ---- Fonts and text ----

std::string FontRecord(uint32_t Index, int32_t Height, int32_t Weight, const std::u16string& Face) {
  // The face name fills a fixed 64 bytes, 32 characters of two bytes. The three zeros after the
  // height are width, escapement and orientation; the two after the weight pack the single-byte
  // fields.
  std::string name = Utf16(Face);
  name.resize(64, '\0');
  return Words({Index, Height, 0, 0, 0, Weight, 0, 0}) + name;
}

// The default box has its right edge left of its left one, so it counts as no box at all.
std::string TextRecord(int32_t X, int32_t Y, const std::u16string& Text, uint32_t Options = 0,
                       std::initializer_list<int64_t> Box = {0, 0, -1, -1}) {
  const auto n = static_cast<int64_t>(Text.size());
  const int64_t offString = 76;
  // Offsets count from the start of the record, whose fixed part is 76 bytes with type and size.
  // The advances must begin on a multiple of 4: one character takes 2 bytes, padded to 4, so they
  // start at 80; three take 6, padded to 8, and start at 84.
  const int64_t offDx = offString + (2 * n + 3) / 4 * 4;
  std::string chars = Utf16(Text);
  chars.resize(static_cast<size_t>(offDx - offString), '\0');
  std::string dx;
  // A fixed advance of 7 per character keeps the expected positions independent of the fonts
  // installed.
  for (int64_t i = 0; i < n; ++i) dx += Words({7});
  return Words({0, 0, 0, 0, 1}) + Float32(1) + Float32(1) + Words({X, Y, n, offString, Options}) + Words(Box) +
         Words({offDx}) + chars + dx;
}

TEST(MetafileProcessor, FontRecords) {
  struct Case {
    int32_t Height;
    int32_t Weight;
    int32_t Size;
    bool Bold;
  };
  // A height of -16 means 16 pixels of character height, and 16 * 72 / 96 = 12 points. Bold is
  // expected at exactly 700, not at 600 or 800. A height of 1600 pixels would be 1200 points; size
  // 12 is expected in its place.
  const Case cases[] = {{-16, 400, 12, false},
                        {-16, 600, 12, false},
                        {-16, 700, 12, true},
                        {-16, 800, 12, false},
                        {-1600, 400, 12, false}};
  for (const Case& c : cases) {
    MetafileEngine engine;
    engine.Play(EmfBuilder()
                    .Add(EMR_EXTCREATEFONTINDIRECTW, FontRecord(1, c.Height, c.Weight, u"Arial"))
                    .Add(EMR_SELECTOBJECT, Words({1}))
                    .Add(EMR_EXTTEXTOUTW, TextRecord(0, 0, u"a"))
                    .Build());
    const auto texts = engine.All<TdeTextItem>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Font().Size(), c.Size) << c.Height;
    EXPECT_EQ(texts[0]->Font().Style.Contains(TFontStyle::fsBold), c.Bold) << c.Weight;
    EXPECT_EQ(texts[0]->Font().Name, "Arial");
    EXPECT_TRUE(texts[0]->IsFromMetafile());
  }
}

TEST(MetafileProcessor, TextCharactersBackgroundAndAdvances) {
  MetafileEngine engine;
  // Option 2 asks for an opaque background in both texts. The first has the empty default box and
  // gets none, while the second has a box of 30 x 40, whose shape must come before its text so
  // that the text lies on top.
  engine.Play(EmfBuilder()
                  .Add(EMR_SETBKCOLOR, Words({0x00FFFF}))
                  .Add(EMR_SETTEXTCOLOR, Words({0x02000080}))
                  .Add(EMR_EXTTEXTOUTW, TextRecord(10, 20, std::u16string{u'\u2019', 0, u'\u4E2D'}, 2))
                  .Add(EMR_EXTTEXTOUTW, TextRecord(10, 20, u"b", 2, {0, 0, 30, 40}))
                  .Build());
  EXPECT_EQ(engine.Kinds(), "tste") << "only a real box makes a background";
  const auto texts = engine.All<TdeTextItem>();
  // The curly quote becomes a plain apostrophe and the zero character is dropped together with its
  // advance, which leaves two characters and two advances of 7 out of three.
  EXPECT_EQ(texts[0]->Lines().Strings(0), u"'\u4E2D");
  EXPECT_TRUE(texts[0]->IsWideString());
  EXPECT_EQ(texts[0]->CharSpaceArray(), (std::vector<double>{7, 7}));
  EXPECT_EQ(texts[0]->Font().Color, clBlack) << "a palette-relative colour becomes black";
  EXPECT_EQ(texts[0]->Brush().Color, 0x00FFFFu);
  EXPECT_EQ(engine.All<TdeShapeItem>()[0]->Brush()->Color, 0x00FFFFu);
}

TEST(MetafileProcessor, TextAlignment) {
  // 12-point text: 16 pixels high, one advance of 7 pixels.
  struct Case {
    const char* Name;
    uint32_t Align;
    TdePoint Expected;
  };
  // Baseline takes the full height off, 50 - 16 = 34; right alignment takes off the advance, 100 -
  // 7 = 93; centring takes off half of it, 100 - 3.5 = 96.5.
  const Case cases[] = {
      {"top left", 0, {100, 50}},
      {"baseline left", 24, {100, 34}},
      {"top right", 2, {93, 50}},
      {"top center", 6, {96.5, 50}},
  };
  for (const Case& c : cases) {
    MetafileEngine engine;
    engine.Play(EmfBuilder()
                    .Add(EMR_EXTCREATEFONTINDIRECTW, FontRecord(1, -16, 400, u"Arial"))
                    .Add(EMR_SELECTOBJECT, Words({1}))
                    .Add(EMR_SETTEXTALIGN, Words({c.Align}))
                    .Add(EMR_EXTTEXTOUTW, TextRecord(100, 50, u"x"))
                    .Build());
    const auto texts = engine.All<TdeTextItem>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0]->X(), c.Expected.X, 1e-9) << c.Name;
    EXPECT_NEAR(texts[0]->Y(), c.Expected.Y, 1e-9) << c.Name;
  }
}

TEST(MetafileProcessor, TextAtTheCurrentPositionFollowsTheTextBefore) {
  MetafileEngine engine;
  // Alignment flag 1 means that text starts at the current position and moves it on. The (0, 0) in
  // both records must therefore have no effect.
  engine.Play(EmfBuilder()
                  .Add(EMR_SETTEXTALIGN, Words({1}))
                  .Add(EMR_MOVETOEX, Words({10, 10}))
                  .Add(EMR_EXTTEXTOUTW, TextRecord(0, 0, u"Hello"))
                  .Add(EMR_EXTTEXTOUTW, TextRecord(0, 0, u"World"))
                  .Build());
  const auto texts = engine.All<TdeTextItem>();
  ASSERT_EQ(texts.size(), 2u);
  // The step is the width measured with the item's font, not the sum of the record's advances,
  // which would be 5 * 7 = 35. The check for more than 0 makes sure that the second text really
  // has to move.
  const double width = ScreenTextExtent(u"Hello", texts[0]->Font()).cx;
  EXPECT_GT(width, 0);
  EXPECT_EQ(texts[0]->X(), 10);
  EXPECT_EQ(texts[1]->X(), 10 + width);
}

TEST(MetafileProcessor, SymbolOnlyFacesKeepTheLowByte) {
  std::string symbol;
  // Looks for a family that offers the symbol character set, number 2, and no other; the last one
  // found is used. Names are widened byte by byte, which holds for plain ASCII names.
  for (const std::string& family : EnumFontFamilies(SYMBOL_CHARSET)) {
    std::vector<int32_t> charsets;
    GetFontCharsets(std::u16string(family.begin(), family.end()), charsets);
    if (charsets == std::vector<int32_t>{2}) symbol = family;
  }
  if (symbol.empty()) GTEST_SKIP() << "no symbol-only face is installed";
  MetafileEngine engine;
  engine.Play(
      EmfBuilder()
          .Add(EMR_EXTCREATEFONTINDIRECTW, FontRecord(1, -16, 400, std::u16string(symbol.begin(), symbol.end())))
          .Add(EMR_SELECTOBJECT, Words({1}))
          .Add(EMR_EXTTEXTOUTW, TextRecord(0, 0, u"\u2019\uF041\uF000"))
          .Build());
  // The low bytes of the three characters are 0x19, 0x41 and 0: the first is kept as it is, here
  // not turned into an apostrophe, the second is 'A', and the zero is dropped.
  EXPECT_EQ(engine.All<TdeTextItem>()[0]->Lines().Strings(0), u"\u0019A");
}

// Without text the font record makes no entry, so the pen created next takes
// the first place.
TEST(MetafileProcessor, WithoutTextFontsTakeNoPlace) {
  MetafileEngine engine({TdeItemsToRenderKind::irShape});
  // The records still carry indexes 1 for the font and 2 for the pen. Selecting 1 must find the
  // red pen, and the text record must add no item.
  engine.Play(EmfBuilder()
                  .Add(EMR_EXTCREATEFONTINDIRECTW, FontRecord(1, -16, 400, u"Arial"))
                  .Add(EMR_CREATEPEN, Pen(2, 0x0000FF))
                  .Add(EMR_SELECTOBJECT, Words({1}))
                  .Add(EMR_EXTTEXTOUTW, TextRecord(0, 0, u"a"))
                  .Add(EMR_RECTANGLE, Words({0, 0, 5, 5}))
                  .Build());
  EXPECT_EQ(engine.Kinds(), "se");
  EXPECT_EQ(engine.All<TdeShapeItem>()[0]->Pen().Color, 0x0000FFu);
}

// Records whose counts, offsets or indexes reach outside them make nothing
// and end nothing; a region filled with a brush not in the table takes the
// current brush.
TEST(MetafileProcessor, HostileRecordsAreIgnored) {
  const auto dib = SolidDib(2, 2, 0);
  // Kinds defaults to the rectangle played after the record and the end of file, which is what
  // remains when the record makes nothing.
  struct Case {
    uint32_t Type;
    std::string Params;
    const char* Kinds = "se";
  };
  // The records claim more than they hold: three points with one present, polygons of 3 + 4 points
  // in a total of 2, a pen cut off after its style, bits that would start where the record ends.
  // INT32_MIN divided by -1 is 2 to the 31st, which a 32-bit integer cannot hold. Two cases do
  // make an item: a restore gives its clip item even without a saved state, and the region is
  // filled with the current brush.
  const Case cases[] = {
      {EMR_POLYGON, Words({0, 0, 0, 0, 0x7FFFFFFF, 1, 1})},
      {EMR_POLYLINE16, Words({0, 0, 0, 0, 3}) + Shorts({1, 1})},
      {EMR_POLYPOLYGON, Words({0, 0, 0, 0, 2, 2, 3, 4, 1, 1, 2, 2})},
      {EMR_POLYPOLYLINE, Words({0, 0, 0, 0, 0x40000000, 1})},
      {EMR_POLYDRAW, Words({0, 0, 0, 0, 2, 1, 1, 2, 2})},
      {EMR_EXTTEXTOUTW, Words({0, 0, 0, 0, 1, 0, 0, 0, 0, 0x7FFFFFFF, 76, 0, 0, 0, 0, 0, 0})},
      {EMR_EXTTEXTOUTA, Words({0, 0, 0, 0, 1, 0, 0, 0, 0, 4, 0xFFFFFFF0, 0, 0, 0, 0, 0, 0})},
      {EMR_EXTSELECTCLIPRGN, Words({48, 1, 32, 1, 0xFFFFFFFF, 16, 0, 0, 1, 1})},
      {EMR_CREATEPEN, Words({1, 0})},
      {EMR_SELECTOBJECT, Words({0xFFFFFFFF})},
      {EMR_RESTOREDC, Words({INT32_MIN}), "cse"},
      {EMR_SCALEVIEWPORTEXTEX, Words({INT32_MIN, -1, INT32_MIN, -1})},
      {EMR_FILLRGN, Words({0, 0, 1, 1, 0, 0xFFFFFFFF}), "sse"},
      {EMR_STRETCHDIBITS, StretchDIBitsPrefix(0, 0, 2, 2) + Words({1000, 40, 1040, 8, 0, 0x00CC0020, 2, 2})},
      {EMR_CREATEDIBPATTERNBRUSHPT, Words({1, 0, 16, 40, 56, 0x7FFFFFFF}) + dib.Info + dib.Bits},
      {EMR_SETDIBITSTODEVICE, Words({0, 0, 2, 2, 0, 0, 0, 0, 2, 2, 76, 40, 116, 1, 0, 0, 2}) + dib.Info},
  };
  for (const Case& c : cases) {
    MetafileEngine engine;
    // The rectangle behind the record shows that playback goes on after it.
    engine.Play(EmfBuilder().Add(c.Type, c.Params).Add(EMR_RECTANGLE, Words({0, 0, 5, 5})).Build());
    EXPECT_EQ(engine.Kinds(), c.Kinds) << c.Type;
    // A picture entry made for a rejected bitmap would be left behind without an item, so the
    // resource list is checked as well.
    EXPECT_EQ(engine.Resources().size(), 0u) << c.Type;
  }
}

// A format that reads metafiles at the input resolution, or not.
class InputResEngine : public MetafileEngine {
 public:
  // The base constructor has already begun the document when the capability and the reference
  // point are set, so they apply to what is played later.
  explicit InputResEngine(bool InputRes) {
    if (InputRes) FCapabilities.Include(TdeCapabilityKind::ckInputRes);
    SetReferencePoint(TdeReferencePoint::rpPage);
  }
};

// A format without input resolutions of its own, at a resolution other than
// the screen's, has the metafile replayed at its size first: drawn in plain
// pixels, its frame (96 pixels here) stretched onto the metafile's 192, its
// own mapping and saved states folded in. Otherwise the records are read as
// they stand.
TEST(MetafileProcessor, AtAnotherInputResolutionAMetafileIsReplayedAtItsSizeFirst) {
  // The first rectangle is drawn with the mapping that halves coordinates, the second after the
  // restore without it. If the saved state were lost in a replay, the second would come out at
  // half its size.
  std::string data = EmfBuilder()
                         .Add(EMR_SAVEDC)
                         .Add(EMR_SETMAPMODE, Words({MM_ANISOTROPIC}))
                         .Add(EMR_SETWINDOWEXTEX, Words({2, 2}))
                         .Add(EMR_SETVIEWPORTEXTEX, Words({1, 1}))
                         .Add(EMR_RECTANGLE, Words({100, 100, 200, 200}))
                         .Add(EMR_RESTOREDC, Words({-1}))
                         .Add(EMR_RECTANGLE, Words({10, 20, 30, 40}))
                         .Build();
  // A frame of 2540 hundredths of a millimetre on a device of 96 pixels per inch.
  for (const auto& [at, value] : {std::pair{32, 2539}, {36, 2539}, {72, 960}, {76, 960}, {80, 254}, {84, 254}})
    for (size_t i = 0; i < 4; ++i)
      data[static_cast<size_t>(at) + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  TMetafile metafile;
  metafile.SetData(data);
  // The size is set apart from the frame: 192 against the frame's 96 pixels is the factor of 2
  // that shows whether a replay took place.
  metafile.SetWidth(192);
  metafile.SetHeight(192);
  struct Case {
    bool InputRes;
    int32_t Resolution;
    TdeRect First, Second;  // the two rectangles' corners
  };
  // Replayed at 48, the first corner goes from 100 to 50 by the mapping, to 100 by the stretch and
  // to 200 by the resolution; the second rectangle skips the mapping, 10 * 2 * 2 = 40. Read as it
  // stands at 48, the first is 50 * 2 = 100 and the second 20. At 96 the resolution factor is 1,
  // which leaves 50 and 10.
  const Case cases[] = {
      // Replayed: twice the frame, then twice again from 48 to 96 pixels per inch.
      {false, 48, {200, 200, 400, 400}, {40, 80, 120, 160}},
      // Read as they stand: the mapping applies, the frame does not.
      {true, 48, {100, 100, 200, 200}, {20, 40, 60, 80}},
      {false, 96, {50, 50, 100, 100}, {10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    InputResEngine engine(c.InputRes);
    engine.SetInputXRes(c.Resolution);
    engine.SetInputYRes(c.Resolution);
    // Goes through the engine and not through Play, which would hand the raw records straight to a
    // processor and pass by the step under test.
    engine.EncodeMetafile(metafile, 0, 0);
    const auto shapes = engine.All<TdeShapeItem>();
    ASSERT_EQ(shapes.size(), 2u) << c.Resolution;
    for (const auto& [shape, rect] : {std::pair{shapes[0], c.First}, {shapes[1], c.Second}}) {
      EXPECT_NEAR(shape->GetPoints()[0].X, rect.Left, 0.01) << c.InputRes << " " << c.Resolution;
      EXPECT_NEAR(shape->GetPoints()[0].Y, rect.Top, 0.01) << c.InputRes << " " << c.Resolution;
      EXPECT_NEAR(shape->GetPoints()[1].X, rect.Right, 0.01) << c.InputRes << " " << c.Resolution;
      EXPECT_NEAR(shape->GetPoints()[1].Y, rect.Bottom, 0.01) << c.InputRes << " " << c.Resolution;
    }
  }
}

}  // namespace
}  // namespace de

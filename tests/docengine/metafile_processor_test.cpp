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
  explicit MetafileEngine(TdeItemsToRender Items = {TdeItemsToRenderKind::irText, TdeItemsToRenderKind::irImage,
                                                    TdeItemsToRenderKind::irShape}) {
    Preferences().SetShowSetupDialog(false);
    Preferences().SetOpenAfterCreate(false);
    SetItemsToRender(Items);
    BeginDoc();
  }
  ~MetafileEngine() override { DiscardOutputFiles(); }

  void Play(const std::string& Data, double X = 0, double Y = 0) {
    TdeMetafileProcessor Processor(*this);
    Processor.FCombineCharsToSentence = true;
    Processor.Execute(Data, X, Y);
  }
  TdeItemList& Items() { return *CurrentDocumentItemList(); }
  std::vector<TdeImageResource>& Resources() { return ImageResources(); }

  template <class T>
  std::vector<T*> All() {
    std::vector<T*> Result;
    for (auto& Item : Items())
      if (auto* Typed = dynamic_cast<T*>(Item.get())) Result.push_back(Typed);
    return Result;
  }
  // The items' classes in list order, one letter each.
  std::string Kinds() {
    std::string S;
    for (auto& Item : Items()) {
      TdeDocumentItem* I = Item.get();
      S += dynamic_cast<TdeTextItem*>(I)          ? 't'
           : dynamic_cast<TdeImageItem*>(I)       ? 'i'
           : dynamic_cast<TdeShapeItem*>(I)       ? 's'
           : dynamic_cast<TdePolyShapeItem*>(I)   ? 'm'
           : dynamic_cast<TdePolyPolygonItem*>(I) ? 'p'
           : dynamic_cast<TdePolyDrawItem*>(I)    ? 'd'
           : dynamic_cast<TdeClipItem*>(I)        ? 'c'
           : dynamic_cast<TdePathItem*>(I)        ? 'h'
           : dynamic_cast<TdeEOFItem*>(I)         ? 'e'
                                                  : '?';
    }
    return S;
  }
};

Bitmap PictureOf(const Graphic* G) {
  Bitmap B;
  std::string Error;
  if (G != nullptr) {
    EXPECT_TRUE(B.LoadFromBMP(G->Bytes(), Error)) << Error;
  }
  return B;
}

std::string Xform(float M11, float M12, float M21, float M22, float Dx, float Dy) {
  return Float32(M11) + Float32(M12) + Float32(M21) + Float32(M22) + Float32(Dx) + Float32(Dy);
}

std::string Pen(uint32_t Index, uint32_t Color) { return Words({Index, 0, 1, 0, Color}); }

TEST(MetafileProcessor, AnEmptyMetafileMakesOneEndOfFileItem) {
  MetafileEngine Engine;
  Engine.Play(EmfBuilder().Build());
  EXPECT_EQ(Engine.Kinds(), "e");
  EXPECT_TRUE(Engine.All<TdeEOFItem>()[0]->Status());
  Engine.Play("not a metafile at all, just bytes");
  EXPECT_EQ(Engine.Kinds(), "e");
}

// Where the metafile point (100, 100) lands, with the start (5, 7).
TEST(MetafileProcessor, MapsPointsThroughTransformWindowAndViewport) {
  struct Case {
    const char* Name;
    EmfBuilder Records;
    int32_t InputRes;
    TdePoint Expected;
  };
  const auto Ext = [](uint32_t Type, int32_t A, int32_t B) { return EmfBuilder().Add(Type, Words({A, B})); };
  const Case Cases[] = {
      {"nothing set", EmfBuilder(), 96, {105, 107}},
      {"anisotropic",
       Ext(EMR_SETMAPMODE, 8, 0).Add(EMR_SETWINDOWEXTEX, Words({100, 100})).Add(EMR_SETVIEWPORTEXTEX, Words({50, 25})),
       96,
       {55, 32}},
      {"isotropic like anisotropic",
       Ext(EMR_SETMAPMODE, 7, 0).Add(EMR_SETWINDOWEXTEX, Words({100, 100})).Add(EMR_SETVIEWPORTEXTEX, Words({50, 25})),
       96,
       {55, 32}},
      {"anisotropic without extents", Ext(EMR_SETMAPMODE, 8, 0), 96, {105, 107}},
      {"zero window extent", Ext(EMR_SETMAPMODE, 8, 0).Add(EMR_SETWINDOWEXTEX, Words({0, 0})), 96, {105, 107}},
      {"zero scale denominator",
       Ext(EMR_SETMAPMODE, 8, 0).Add(EMR_SCALEWINDOWEXTEX, Words({1, 0, 1, 0})),
       96,
       {105, 107}},
      {"extents without their mode",
       Ext(EMR_SETWINDOWEXTEX, 100, 100).Add(EMR_SETVIEWPORTEXTEX, Words({50, 25})),
       96,
       {105, 107}},
      {"metric mode counts device units", Ext(EMR_SETMAPMODE, 2, 0), 96, {105, 107}},
      {"input resolution", EmfBuilder(), 72, {5 + 100 * 96.0 / 72, 7 + 100 * 96.0 / 72}},
      {"viewport origin after resolution", Ext(EMR_SETVIEWPORTORGEX, 10, 20), 48, {215, 227}},
      {"window origin before resolution", Ext(EMR_SETWINDOWORGEX, 10, 20), 48, {185, 167}},
      {"text mode resets origins", Ext(EMR_SETWINDOWORGEX, 10, 20).Add(EMR_SETMAPMODE, Words({1})), 96, {105, 107}},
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
  for (Case C : Cases) {
    MetafileEngine Engine;
    Engine.SetInputXRes(C.InputRes);
    Engine.SetInputYRes(C.InputRes);
    Engine.Play(C.Records.Add(EMR_LINETO, Words({100, 100})).Build(), 5, 7);
    const auto Lines = Engine.All<TdeShapeItem>();
    ASSERT_EQ(Lines.size(), 1u) << C.Name;
    EXPECT_NEAR(Lines[0]->GetPoints()[1].X, C.Expected.X, 1e-9) << C.Name;
    EXPECT_NEAR(Lines[0]->GetPoints()[1].Y, C.Expected.Y, 1e-9) << C.Name;
  }
}

// A metafile whose frame is 100 pixels square on a device of 96 pixels per
// inch stretched onto a rectangle of 200 x 50 pixels at (10, 20); the band
// origin plays no part.
TEST(MetafileProcessor, StretchedPlaybackFillsTheRectangle) {
  MetafileEngine Engine;
  Engine.SetMeasurementUnit(TdeUnitType::muPixels);
  platform::TMetafile M;
  std::string Data = EmfBuilder().Add(EMR_MOVETOEX, Words({50, 50})).Add(EMR_LINETO, Words({100, 100})).Build();
  Data.replace(72, 16, Words({960, 960, 254, 254}));
  M.SetData(Data);
  Engine.PlayMetafile(TdeRect{10, 20, 210, 70}, M);
  const auto Lines = Engine.All<TdeShapeItem>();
  ASSERT_EQ(Lines.size(), 1u);
  EXPECT_NEAR(Lines[0]->GetPoints()[0].X, 110, 0.1);
  EXPECT_NEAR(Lines[0]->GetPoints()[0].Y, 45, 0.1);
  EXPECT_NEAR(Lines[0]->GetPoints()[1].X, 210, 0.1);
  EXPECT_NEAR(Lines[0]->GetPoints()[1].Y, 70, 0.1);
}

// A Windows metafile, one inch by half an inch in thousandths of an inch,
// with a font, a pen, a line, a rectangle and a text, and the enhanced
// metafile that draws the same: played into one rectangle, they give the
// same items.
TEST(MetafileProcessor, AWindowsMetafileGivesTheItemsOfItsEnhancedTwin) {
  std::string Face = "Arial";
  Face.resize(32, '\0');
  const std::string Wmf = testsupport::WmfBuilder()
                              .Add(META_SETMAPMODE, Shorts({8}))
                              .Add(META_CREATEFONTINDIRECT, Shorts({-120, 0, 0, 0, 700, 0, 0, 0, 0}) + Face)
                              .Add(META_SELECTOBJECT, Shorts({0}))
                              .Add(META_CREATEPENINDIRECT, Shorts({0, 20, 0, 0x00FF, 0}))
                              .Add(META_SELECTOBJECT, Shorts({1}))
                              .Add(META_MOVETO, Shorts({100, 100}))
                              .Add(META_LINETO, Shorts({400, 900}))
                              .Add(META_RECTANGLE, Shorts({450, 950, 50, 50}))
                              .Add(META_EXTTEXTOUT, Shorts({200, 300, 4, 0}) + "Text" + Shorts({90, 90, 90, 90}))
                              .Add(META_DELETEOBJECT, Shorts({1}))
                              .BuildPlaceable(0, 0, 1000, 500, 1000);
  std::string Name = Utf16(u"Arial");
  Name.resize(64, '\0');
  std::string Emf =
      EmfBuilder()
          .Add(EMR_SETMAPMODE, Words({8}))
          .Add(EMR_SETWINDOWORGEX, Words({0, 0}))
          .Add(EMR_SETWINDOWEXTEX, Words({1000, 500}))
          .Add(EMR_SETVIEWPORTEXTEX, Words({96, 48}))
          .Add(EMR_EXTCREATEFONTINDIRECTW, Words({1, -120, 0, 0, 0, 700, 0, 0}) + Name)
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
  Emf.replace(24, 16, Words({0, 0, 2539, 1269}));
  Emf.replace(72, 16, Words({960, 960, 254, 254}));
  struct Played {
    std::string Kinds;
    std::vector<TdePoints> Points;
    std::vector<int32_t> PenWidths;
    double TextX = 0, TextY = 0;
    int32_t FontSize = 0;
    bool Bold = false;
    std::vector<double> Advances;
  };
  const auto Play = [](const std::string& Data, bool Enhanced) {
    MetafileEngine Engine;
    Engine.SetMeasurementUnit(TdeUnitType::muPixels);
    platform::TMetafile M;
    M.SetEnhanced(Enhanced);
    M.SetData(Data);
    Engine.PlayMetafile(TdeRect{10, 20, 202, 116}, M);
    Played P;
    P.Kinds = Engine.Kinds();
    for (const TdeShapeItem* S : Engine.All<TdeShapeItem>()) {
      P.Points.push_back(S->GetPoints());
      P.PenWidths.push_back(S->Pen().Width);
    }
    if (const auto Texts = Engine.All<TdeTextItem>(); Texts.size() == 1) {
      P.TextX = Texts[0]->X();
      P.TextY = Texts[0]->Y();
      P.FontSize = Texts[0]->Font().Size();
      P.Bold = Texts[0]->Font().Style.Contains(TFontStyle::fsBold);
      P.Advances = Texts[0]->CharSpaceArray();
    }
    return P;
  };
  const Played FromEmf = Play(Emf, true);
  const Played FromWmf = Play(Wmf, false);
  // Twice the metafile's 96 pixels per inch: 0.192 pixels a unit.
  EXPECT_EQ(FromEmf.Kinds, "sste");
  ASSERT_EQ(FromEmf.Points.size(), 2u);
  EXPECT_NEAR(FromEmf.Points[0][0].X, 10 + 100 * 0.192, 1e-6);
  EXPECT_NEAR(FromEmf.Points[1][1].Y, 20 + 450 * 0.192, 1e-6);
  EXPECT_EQ(FromEmf.PenWidths, (std::vector<int32_t>{4, 4}));
  EXPECT_NEAR(FromEmf.TextX, 10 + 300 * 0.192, 1e-6);
  EXPECT_EQ(FromEmf.FontSize, 17) << "120 units are 23 page pixels";
  EXPECT_EQ(FromWmf.Kinds, FromEmf.Kinds);
  EXPECT_EQ(FromWmf.Points, FromEmf.Points);
  EXPECT_EQ(FromWmf.PenWidths, FromEmf.PenWidths);
  EXPECT_EQ(FromWmf.TextX, FromEmf.TextX);
  EXPECT_EQ(FromWmf.TextY, FromEmf.TextY);
  EXPECT_EQ(FromWmf.FontSize, FromEmf.FontSize);
  EXPECT_TRUE(FromWmf.Bold);
  EXPECT_EQ(FromWmf.Advances, FromEmf.Advances);
}

// Indexes 1 and 3 with no 2: the second pen takes the place index 2 names.
TEST(MetafileProcessor, ObjectsTakeTheNextFreePlace) {
  MetafileEngine Engine;
  const std::string Box = Words({0, 0, 10, 10});
  Engine.Play(EmfBuilder()
                  .Add(EMR_CREATEPEN, Pen(1, 0x0000FF))
                  .Add(EMR_CREATEPEN, Pen(3, 0xFF0000))
                  .Add(EMR_SELECTOBJECT, Words({3}))
                  .Add(EMR_RECTANGLE, Box)
                  .Add(EMR_SELECTOBJECT, Words({2}))
                  .Add(EMR_RECTANGLE, Box)
                  .Add(EMR_DELETEOBJECT, Words({1}))
                  .Add(EMR_SELECTOBJECT, Words({1}))
                  .Add(EMR_RECTANGLE, Box)
                  .Add(EMR_SELECTOBJECT, Words({2}))
                  .Add(EMR_RECTANGLE, Box)
                  .Add(EMR_SELECTOBJECT, Words({0x80000008}))  // the null pen
                  .Add(EMR_RECTANGLE, Box)
                  .Build());
  const auto Shapes = Engine.All<TdeShapeItem>();
  ASSERT_EQ(Shapes.size(), 5u);
  EXPECT_EQ(Shapes[0]->Pen().Color, clBlack) << "index 3 is not in the table";
  EXPECT_EQ(Shapes[1]->Pen().Color, 0xFF0000u);
  EXPECT_EQ(Shapes[2]->Pen().Color, 0xFF0000u) << "a deleted entry selects nothing";
  EXPECT_EQ(Shapes[3]->Pen().Color, 0xFF0000u) << "deleting keeps the other indexes";
  EXPECT_EQ(Shapes[4]->Pen().Style, TPenStyle::psClear);
}

// The window origin tells which saved state is in force.
TEST(MetafileProcessor, RestoresSavedStatesAbsoluteAndRelative) {
  struct Case {
    const char* Name;
    std::vector<int32_t> Restores;
    double X;
  };
  const Case Cases[] = {
      {"-1 restores the second", {-1}, 98},       {"-2 restores the first", {-2}, 99},
      {"-2 leaves the second", {-2, 1}, 98},      {"0 restores nothing", {0}, 97},
      {"a key no longer there", {-1, -1, 5}, 99},
  };
  for (const Case& C : Cases) {
    EmfBuilder B;
    B.Add(EMR_SETWINDOWORGEX, Words({1, 0}))
        .Add(EMR_SAVEDC)
        .Add(EMR_SETWINDOWORGEX, Words({2, 0}))
        .Add(EMR_SAVEDC)
        .Add(EMR_SETWINDOWORGEX, Words({3, 0}));
    for (const int32_t N : C.Restores) B.Add(EMR_RESTOREDC, Words({N}));
    MetafileEngine Engine;
    Engine.Play(B.Add(EMR_LINETO, Words({100, 0})).Build());
    const auto Clips = Engine.All<TdeClipItem>();
    ASSERT_EQ(Clips.size(), C.Restores.size()) << C.Name;
    EXPECT_TRUE(Clips[0]->Restore());
    EXPECT_EQ(Engine.All<TdeShapeItem>()[0]->GetPoints()[1].X, C.X) << C.Name;
  }
}

TEST(MetafileProcessor, PolyPolygonsAndPolyPolylinesKeepTheirCounts) {
  MetafileEngine Engine;
  Engine.Play(EmfBuilder()
                  .Add(EMR_SETPOLYFILLMODE, Words({1}))
                  .Add(EMR_POLYPOLYGON, Words({0, 0, 0, 0, 2, 7, 3, 4, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}))
                  .Add(EMR_POLYPOLYLINE16, Words({0, 0, 0, 0, 2, 5, 2, 3}) + Shorts({1, 1, 2, 2, 3, 3, 4, 4, 5, 5}))
                  .Build(),
              10, 0);
  const auto Polygons = Engine.All<TdePolyPolygonItem>();
  ASSERT_EQ(Polygons.size(), 1u);
  EXPECT_EQ(Polygons[0]->NoPoints(), (std::vector<int32_t>{7, 3, 4}));
  ASSERT_EQ(Polygons[0]->Points().size(), 7u);
  for (int I = 0; I < 7; ++I) EXPECT_EQ(Polygons[0]->Points()[I], (TdePoint{I + 11.0, I + 1.0}));
  EXPECT_TRUE(Polygons[0]->FillAlternate());
  const auto Lines = Engine.All<TdePolyShapeItem>();
  ASSERT_EQ(Lines.size(), 1u);
  ASSERT_EQ(Lines[0]->Shapes().size(), 2u);
  EXPECT_EQ(Lines[0]->Shapes()[0]->NoPoints(), 2);
  EXPECT_EQ(Lines[0]->Shapes()[1]->GetPoints()[2], (TdePoint{15, 5}));
}

TEST(MetafileProcessor, CurrentPositionAndShapeGate) {
  const std::string Records = EmfBuilder()
                                  .Add(EMR_MOVETOEX, Words({10, 10}))
                                  .Add(EMR_POLYGON, Words({0, 0, 0, 0, 3, 0, 0, 1, 0, 1, 1}))
                                  .Add(EMR_POLYLINETO, Words({0, 0, 0, 0, 2, 20, 10, 20, 20}))
                                  .Add(EMR_POLYBEZIERTO16, Words({0, 0, 0, 0, 3}) + Shorts({1, 1, 2, 2, 3, 3}))
                                  .Build();
  MetafileEngine With;
  With.Play(Records);
  EXPECT_EQ(With.Kinds(), "ssse");
  const auto Shapes = With.All<TdeShapeItem>();
  ASSERT_EQ(Shapes[1]->NoPoints(), 3);
  EXPECT_EQ(Shapes[1]->GetPoints()[0], (TdePoint{10, 10}));
  EXPECT_EQ(Shapes[2]->GetPoints()[0], (TdePoint{20, 20})) << "the poly-line moved the position";

  MetafileEngine Without({TdeItemsToRenderKind::irText, TdeItemsToRenderKind::irImage});
  Without.Play(Records);
  EXPECT_EQ(Without.Kinds(), "se") << "only the Bezier curve is drawn";
  EXPECT_EQ(Without.All<TdeShapeItem>()[0]->GetPoints()[0], (TdePoint{10, 10}))
      << "the gated poly-line left the position";
}

TEST(MetafileProcessor, ClippingRegions) {
  const auto Region = [](std::initializer_list<int64_t> Rects, uint32_t Count) {
    return Words({32 + 16 * static_cast<int64_t>(Count), 1, 32, 1, Count, 16 * static_cast<int64_t>(Count), 0, 0, 50,
                  60}) +
           Words(Rects);
  };
  MetafileEngine Engine;
  Engine.Play(EmfBuilder()
                  .Add(EMR_EXTSELECTCLIPRGN, Region({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 3))
                  .Add(EMR_EXTSELECTCLIPRGN, Words({0, 5}))
                  .Add(EMR_EXTSELECTCLIPRGN, Region({1, 2, 3, 4}, 0x10000000))
                  .Build(),
              1.4, 0);
  const auto Clips = Engine.All<TdeClipItem>();
  ASSERT_EQ(Clips.size(), 2u) << "a region whose rectangles are not in the record is ignored";
  ASSERT_EQ(Clips[0]->NoRects(), 3);
  EXPECT_EQ(Clips[0]->ClipRects()[0], (TRect{1, 0, 51, 60})) << "the bounding box, offset and rounded";
  EXPECT_EQ(Clips[0]->ClipRects()[2], (TRect{10, 10, 12, 12}));
  EXPECT_EQ(Clips[0]->Mode(), 1u);
  EXPECT_TRUE(Clips[1]->Restore());
}

// ---- Bitmaps ----

std::string StretchDIBitsPrefix(int32_t X, int32_t Y, int32_t W, int32_t H) {
  return Words({X, Y, X + W, Y + H, X, Y, 0, 0, W, H});
}

TEST(MetafileProcessor, StretchDIBitsMakesOnePicture) {
  MetafileEngine Engine;
  const auto Dib = SolidDib(4, 3, 0x0000FF);
  Engine.Play(
      EmfBuilder()
          .AddWithDib(EMR_STRETCHDIBITS, StretchDIBitsPrefix(10, 20, 40, 30), Words({0, 0x00CC0020, 40, 30}), Dib)
          .Build());
  const auto Images = Engine.All<TdeImageItem>();
  ASSERT_EQ(Images.size(), 1u);
  const Bitmap Picture = PictureOf(Engine.Resources()[Images[0]->IndexNo()].get());
  EXPECT_EQ(Picture.Width(), 4);
  EXPECT_EQ(Picture.Height(), 3);
  EXPECT_EQ(Picture.Pixel(3, 2), 0x0000FFu);
  EXPECT_TRUE(Images[0]->Settings().Stretch);
}

// Records that give no bounds (0, 0, -1, -1) are sized by their destination,
// also after a picture whose bounds were taken as the clip.
TEST(MetafileProcessor, PicturesWithoutBoundsTakeTheirDestination) {
  MetafileEngine Engine;
  const auto Dib = SolidDib(4, 3, 0x0000FF);
  const std::string Rop = Words({0, 0x00CC0020});
  Engine.Play(EmfBuilder()
                  .AddWithDib(EMR_STRETCHDIBITS, StretchDIBitsPrefix(10, 20, 40, 30), Rop + Words({40, 30}), Dib)
                  .AddWithDib(EMR_STRETCHDIBITS, Words({0, 0, -1, -1, 100, 50, 0, 0, 4, 3}), Rop + Words({8, 6}), Dib)
                  .AddWithDib(EMR_BITBLT, Words({0, 0, -1, -1, 200, 60, 12, 9, 0x00CC0020, 0, 0}) +
                                              Float32(1) + Float32(0) + Float32(0) + Float32(1) + Float32(0) +
                                              Float32(0) + Words({0xFFFFFF, 0}),
                              "", Dib)
                  .Build());
  const auto Images = Engine.All<TdeImageItem>();
  ASSERT_EQ(Images.size(), 3u);
  const TdeRect Expected[] = {{10, 20, 50, 50}, {100, 50, 108, 56}, {200, 60, 212, 69}};
  for (size_t I = 0; I < 3; ++I) {
    EXPECT_EQ(Images[I]->X(), Expected[I].Left) << I;
    EXPECT_EQ(Images[I]->Y(), Expected[I].Top) << I;
    EXPECT_EQ(Images[I]->Width(), Expected[I].Right - Expected[I].Left) << I;
    EXPECT_EQ(Images[I]->Height(), Expected[I].Bottom - Expected[I].Top) << I;
  }
}

// A mask combined with AND and then an image with OR onto the same place make
// one picture of both.
TEST(MetafileProcessor, StretchBltOntoTheSamePlaceMerges) {
  MetafileEngine Engine;
  const std::string Suffix = Words({2, 2});
  Engine.Play(
      EmfBuilder()
          .AddWithDib(EMR_STRETCHBLT, BitBltParams(10, 10, 20, 20, 0x008800C6), Suffix, SolidDib(2, 2, 0x00FF00))
          .AddWithDib(EMR_STRETCHBLT, BitBltParams(10, 10, 20, 20, 0x00EE0086), Suffix, SolidDib(2, 2, 0x0000FF))
          .AddWithDib(EMR_STRETCHBLT, BitBltParams(40, 10, 20, 20, 0x00CC0020), Suffix, SolidDib(2, 2, 0xFF0000))
          .Build());
  const auto Images = Engine.All<TdeImageItem>();
  ASSERT_EQ(Images.size(), 2u);
  EXPECT_EQ(PictureOf(Engine.Resources()[Images[0]->IndexNo()].get()).Pixel(1, 1), 0x00FFFFu);
  EXPECT_EQ(PictureOf(Engine.Resources()[Images[1]->IndexNo()].get()).Pixel(1, 1), 0xFF0000u);
  EXPECT_EQ(Engine.Resources().size(), 2u) << "the merged transfer gave back its entry";
}

TEST(MetafileProcessor, StretchBltMirrorsOnlyInsideAClip) {
  for (const bool Clipped : {false, true}) {
    EmfBuilder B;
    if (Clipped) B.Add(EMR_INTERSECTCLIPRECT, Words({10, 10, 30, 30}));
    MetafileEngine Engine;
    Engine.Play(
        B.AddWithDib(EMR_STRETCHBLT, BitBltParams(10, 10, 20, 20, 0x00CC0020), Words({-2, 2}), SolidDib(2, 2, 0))
            .Build());
    const auto Images = Engine.All<TdeImageItem>();
    ASSERT_EQ(Images.size(), 1u);
    EXPECT_EQ(Images[0]->Width(), Clipped ? -20 : 20);
    EXPECT_EQ(Images[0]->Height(), 20);
  }
}

TEST(MetafileProcessor, ScanBandsJoinIntoOnePicture) {
  const uint32_t Colors[] = {0x0000FF, 0x00FF00, 0xFF0000};
  EmfBuilder B;
  for (int32_t Band = 0; Band < 3; ++Band) {
    const std::string Prefix = Words({0, 0, 2, 300, 0, 0, 0, 0, 2, 100});
    B.AddWithDib(EMR_SETDIBITSTODEVICE, Prefix, Words({0, Band * 100, 100}), SolidDib(2, 100, Colors[Band]));
  }
  MetafileEngine Engine;
  Engine.Play(B.Build());
  const auto Images = Engine.All<TdeImageItem>();
  ASSERT_EQ(Images.size(), 1u);
  EXPECT_EQ(Images[0]->Height(), 300);
  const Bitmap Picture = PictureOf(Engine.Resources()[Images[0]->IndexNo()].get());
  ASSERT_EQ(Picture.Height(), 300);
  EXPECT_EQ(Picture.Pixel(1, 0), Colors[0]);
  EXPECT_EQ(Picture.Pixel(1, 150), Colors[1]);
  EXPECT_EQ(Picture.Pixel(1, 299), Colors[2]);
}

// A 10 x 10 pattern over a 35 x 10 destination: the first row and the last
// column are tiled.
TEST(MetafileProcessor, PatternBrushesAreTiled) {
  const auto Blt = [](bool Pattern, int Times = 1) {
    EmfBuilder B;
    if (Pattern)
      B.AddWithDib(EMR_CREATEDIBPATTERNBRUSHPT, Words({1, 0}), "", SolidDib(10, 10, 0x0000FF));
    else
      B.Add(EMR_CREATEBRUSHINDIRECT, Words({1, 0, 0x00FF00, 0}));
    B.Add(EMR_SELECTOBJECT, Words({1}));
    for (int I = 0; I < Times; ++I) B.Add(EMR_BITBLT, BitBltParams(0, 0, 35, 10, 0x00F00021) + Words({0, 0, 0, 0}));
    return B.Build();
  };
  MetafileEngine Solid;
  Solid.Play(Blt(false));
  EXPECT_EQ(Solid.Kinds(), "se");
  EXPECT_EQ(Solid.All<TdeShapeItem>()[0]->Brush()->Color, 0x00FF00u);

  MetafileEngine Tiled;
  Tiled.Play(Blt(true));
  EXPECT_EQ(Tiled.Kinds(), "sciiiice");
  std::vector<TdePoint> Corners;
  for (const TdeImageItem* I : Tiled.All<TdeImageItem>()) Corners.push_back({I->X(), I->Y()});
  EXPECT_EQ(Corners, (std::vector<TdePoint>{{0, 0}, {10, 0}, {20, 0}, {30, 0}}));
  const auto Tiles = Tiled.All<TdeImageItem>();
  EXPECT_EQ(PictureOf(Tiled.Resources()[Tiles[3]->IndexNo()].get()).Pixel(9, 9), 0x0000FFu);

  // Tiling the same pattern again shares its one picture.
  MetafileEngine Twice;
  Twice.Play(Blt(true, 2));
  std::set<int32_t> Pictures;
  for (const TdeImageItem* I : Twice.All<TdeImageItem>()) Pictures.insert(I->IndexNo());
  EXPECT_EQ(Twice.All<TdeImageItem>().size(), 8u);
  EXPECT_EQ(Pictures.size(), 1u);
}

TEST(MetafileProcessor, TransfersWithoutBitmapDrawRectangles) {
  MetafileEngine Engine({TdeItemsToRenderKind::irImage, TdeItemsToRenderKind::irShape});
  Engine.SetInputXRes(48);
  Engine.SetInputYRes(48);
  Engine.Play(EmfBuilder().Add(EMR_MASKBLT, BitBltParams(10, 10, 10, 10, 0x00CC0020) + Words({0, 0, 0, 0})).Build(), 1,
              0);
  const auto Shapes = Engine.All<TdeShapeItem>();
  ASSERT_EQ(Shapes.size(), 1u);
  EXPECT_EQ(Shapes[0]->ShapeType(), TdeShapeType::stRectangle);
  EXPECT_EQ(Shapes[0]->GetPoints(), (TdePoints{{41, 40}, {81, 80}})) << "mapped, then scaled once more";
}

// ---- Fonts and text ----

std::string FontRecord(uint32_t Index, int32_t Height, int32_t Weight, const std::u16string& Face) {
  std::string Name = Utf16(Face);
  Name.resize(64, '\0');
  return Words({Index, Height, 0, 0, 0, Weight, 0, 0}) + Name;
}

std::string TextRecord(int32_t X, int32_t Y, const std::u16string& Text, uint32_t Options = 0,
                       std::initializer_list<int64_t> Box = {0, 0, -1, -1}) {
  const auto N = static_cast<int64_t>(Text.size());
  const int64_t OffString = 76;
  const int64_t OffDx = OffString + (2 * N + 3) / 4 * 4;
  std::string Chars = Utf16(Text);
  Chars.resize(static_cast<size_t>(OffDx - OffString), '\0');
  std::string Dx;
  for (int64_t I = 0; I < N; ++I) Dx += Words({7});
  return Words({0, 0, 0, 0, 1}) + Float32(1) + Float32(1) + Words({X, Y, N, OffString, Options}) + Words(Box) +
         Words({OffDx}) + Chars + Dx;
}

TEST(MetafileProcessor, FontRecords) {
  struct Case {
    int32_t Height;
    int32_t Weight;
    int32_t Size;
    bool Bold;
  };
  const Case Cases[] = {{-16, 400, 12, false},
                        {-16, 600, 12, false},
                        {-16, 700, 12, true},
                        {-16, 800, 12, false},
                        {-1600, 400, 12, false}};
  for (const Case& C : Cases) {
    MetafileEngine Engine;
    Engine.Play(EmfBuilder()
                    .Add(EMR_EXTCREATEFONTINDIRECTW, FontRecord(1, C.Height, C.Weight, u"Arial"))
                    .Add(EMR_SELECTOBJECT, Words({1}))
                    .Add(EMR_EXTTEXTOUTW, TextRecord(0, 0, u"a"))
                    .Build());
    const auto Texts = Engine.All<TdeTextItem>();
    ASSERT_EQ(Texts.size(), 1u);
    EXPECT_EQ(Texts[0]->Font().Size(), C.Size) << C.Height;
    EXPECT_EQ(Texts[0]->Font().Style.Contains(TFontStyle::fsBold), C.Bold) << C.Weight;
    EXPECT_EQ(Texts[0]->Font().Name, "Arial");
    EXPECT_TRUE(Texts[0]->IsFromMetafile());
  }
}

TEST(MetafileProcessor, TextCharactersBackgroundAndAdvances) {
  MetafileEngine Engine;
  Engine.Play(EmfBuilder()
                  .Add(EMR_SETBKCOLOR, Words({0x00FFFF}))
                  .Add(EMR_SETTEXTCOLOR, Words({0x02000080}))
                  .Add(EMR_EXTTEXTOUTW, TextRecord(10, 20, std::u16string{u'\u2019', 0, u'\u4E2D'}, 2))
                  .Add(EMR_EXTTEXTOUTW, TextRecord(10, 20, u"b", 2, {0, 0, 30, 40}))
                  .Build());
  EXPECT_EQ(Engine.Kinds(), "tste") << "only a real box makes a background";
  const auto Texts = Engine.All<TdeTextItem>();
  EXPECT_EQ(Texts[0]->Lines().Strings(0), u"'\u4E2D");
  EXPECT_TRUE(Texts[0]->IsWideString());
  EXPECT_EQ(Texts[0]->CharSpaceArray(), (std::vector<double>{7, 7}));
  EXPECT_EQ(Texts[0]->Font().Color, clBlack) << "a palette-relative colour becomes black";
  EXPECT_EQ(Texts[0]->Brush().Color, 0x00FFFFu);
  EXPECT_EQ(Engine.All<TdeShapeItem>()[0]->Brush()->Color, 0x00FFFFu);
}

TEST(MetafileProcessor, TextAlignment) {
  // 12-point text: 16 pixels high, one advance of 7 pixels.
  struct Case {
    const char* Name;
    uint32_t Align;
    TdePoint Expected;
  };
  const Case Cases[] = {
      {"top left", 0, {100, 50}},
      {"baseline left", 24, {100, 34}},
      {"top right", 2, {93, 50}},
      {"top center", 6, {96.5, 50}},
  };
  for (const Case& C : Cases) {
    MetafileEngine Engine;
    Engine.Play(EmfBuilder()
                    .Add(EMR_EXTCREATEFONTINDIRECTW, FontRecord(1, -16, 400, u"Arial"))
                    .Add(EMR_SELECTOBJECT, Words({1}))
                    .Add(EMR_SETTEXTALIGN, Words({C.Align}))
                    .Add(EMR_EXTTEXTOUTW, TextRecord(100, 50, u"x"))
                    .Build());
    const auto Texts = Engine.All<TdeTextItem>();
    ASSERT_EQ(Texts.size(), 1u);
    EXPECT_NEAR(Texts[0]->X(), C.Expected.X, 1e-9) << C.Name;
    EXPECT_NEAR(Texts[0]->Y(), C.Expected.Y, 1e-9) << C.Name;
  }
}

TEST(MetafileProcessor, TextAtTheCurrentPositionFollowsTheTextBefore) {
  MetafileEngine Engine;
  Engine.Play(EmfBuilder()
                  .Add(EMR_SETTEXTALIGN, Words({1}))
                  .Add(EMR_MOVETOEX, Words({10, 10}))
                  .Add(EMR_EXTTEXTOUTW, TextRecord(0, 0, u"Hello"))
                  .Add(EMR_EXTTEXTOUTW, TextRecord(0, 0, u"World"))
                  .Build());
  const auto Texts = Engine.All<TdeTextItem>();
  ASSERT_EQ(Texts.size(), 2u);
  const double Width = ScreenTextExtent(u"Hello", Texts[0]->Font()).cx;
  EXPECT_GT(Width, 0);
  EXPECT_EQ(Texts[0]->X(), 10);
  EXPECT_EQ(Texts[1]->X(), 10 + Width);
}

TEST(MetafileProcessor, SymbolOnlyFacesKeepTheLowByte) {
  std::string Symbol;
  for (const std::string& Family : EnumFontFamilies(SYMBOL_CHARSET)) {
    std::vector<int32_t> Charsets;
    GetFontCharsets(std::u16string(Family.begin(), Family.end()), Charsets);
    if (Charsets == std::vector<int32_t>{2}) Symbol = Family;
  }
  if (Symbol.empty()) GTEST_SKIP() << "no symbol-only face is installed";
  MetafileEngine Engine;
  Engine.Play(
      EmfBuilder()
          .Add(EMR_EXTCREATEFONTINDIRECTW, FontRecord(1, -16, 400, std::u16string(Symbol.begin(), Symbol.end())))
          .Add(EMR_SELECTOBJECT, Words({1}))
          .Add(EMR_EXTTEXTOUTW, TextRecord(0, 0, u"\u2019\uF041\uF000"))
          .Build());
  EXPECT_EQ(Engine.All<TdeTextItem>()[0]->Lines().Strings(0), u"\u0019A");
}

// Without text the font record makes no entry, so the pen created next takes
// the first place.
TEST(MetafileProcessor, WithoutTextFontsTakeNoPlace) {
  MetafileEngine Engine({TdeItemsToRenderKind::irShape});
  Engine.Play(EmfBuilder()
                  .Add(EMR_EXTCREATEFONTINDIRECTW, FontRecord(1, -16, 400, u"Arial"))
                  .Add(EMR_CREATEPEN, Pen(2, 0x0000FF))
                  .Add(EMR_SELECTOBJECT, Words({1}))
                  .Add(EMR_EXTTEXTOUTW, TextRecord(0, 0, u"a"))
                  .Add(EMR_RECTANGLE, Words({0, 0, 5, 5}))
                  .Build());
  EXPECT_EQ(Engine.Kinds(), "se");
  EXPECT_EQ(Engine.All<TdeShapeItem>()[0]->Pen().Color, 0x0000FFu);
}

// Records whose counts, offsets or indexes reach outside them make nothing
// and end nothing; a region filled with a brush not in the table takes the
// current brush.
TEST(MetafileProcessor, HostileRecordsAreIgnored) {
  const auto Dib = SolidDib(2, 2, 0);
  struct Case {
    uint32_t Type;
    std::string Params;
    const char* Kinds = "se";
  };
  const Case Cases[] = {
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
      {EMR_CREATEDIBPATTERNBRUSHPT, Words({1, 0, 16, 40, 56, 0x7FFFFFFF}) + Dib.Info + Dib.Bits},
      {EMR_SETDIBITSTODEVICE, Words({0, 0, 2, 2, 0, 0, 0, 0, 2, 2, 76, 40, 116, 1, 0, 0, 2}) + Dib.Info},
  };
  for (const Case& C : Cases) {
    MetafileEngine Engine;
    Engine.Play(EmfBuilder().Add(C.Type, C.Params).Add(EMR_RECTANGLE, Words({0, 0, 5, 5})).Build());
    EXPECT_EQ(Engine.Kinds(), C.Kinds) << C.Type;
    EXPECT_EQ(Engine.Resources().size(), 0u) << C.Type;
  }
}

}  // namespace
}  // namespace de

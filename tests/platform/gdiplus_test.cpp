#include "platform/drawing/gdiplus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "image_samples.h"
#include "platform/codecs/cairo_pixels.h"
#include "platform/codecs/tiff_codec.h"
#include "platform/drawing/graphic.h"

using namespace platform;

namespace {

constexpr TColor kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

// A graphics object on a bitmap filled with Background, aliased like the
// canvas's fast settings.
class Page {
 public:
  Page(int32_t W, int32_t H, TPixelFormat Format = TPixelFormat::pf24bit, TColor Background = clWhite,
       uint8_t Alpha = 255) {
    std::string Error;
    EXPECT_TRUE(B.SetSize(W, H, Format, Error));
    for (int32_t Y = 0; Y < H; ++Y)
      for (int32_t X = 0; X < W; ++X) B.SetPixel(X, Y, Background, Alpha);
    Canvas = std::make_unique<TCanvas>(B);
    EXPECT_EQ(GdipCreateFromHDC(Canvas->Handle(), &G), GdipStatus::Ok);
    GdipSetSmoothingMode(G, GdipSmoothingMode::None);
    GdipSetPixelOffsetMode(G, GdipPixelOffsetMode::Half);
    GdipSetInterpolationMode(G, GdipInterpolationMode::NearestNeighbor);
  }
  ~Page() {
    GdipDeleteGraphics(G);
  }
  TColor At(int32_t X, int32_t Y) {
    Canvas->Flush();
    return B.Pixel(X, Y);
  }
  uint8_t AlphaAt(int32_t X, int32_t Y) {
    Canvas->Flush();
    return B.Alpha(X, Y);
  }

  Bitmap B;
  std::unique_ptr<TCanvas> Canvas;
  GdiPlusGraphics* G = nullptr;
};

struct PathHolder {
  explicit PathHolder(GdipFillMode Mode = GdipFillMode::Alternate) { GdipCreatePath(Mode, &P); }
  ~PathHolder() { GdipDeletePath(P); }
  void Rect(float X0, float Y0, float X1, float Y1) {
    GdipStartPathFigure(P);
    GdipAddPathLine(P, X0, Y0, X1, Y0);
    GdipAddPathLine(P, X1, Y0, X1, Y1);
    GdipAddPathLine(P, X1, Y1, X0, Y1);
    GdipClosePathFigure(P);
  }
  GdiPlusPath* P = nullptr;
};

GdipARGB Opaque(TColor C) { return 0xFF000000u | GetRValue(C) << 16 | GetGValue(C) << 8 | GetBValue(C); }

void Fill(Page& Pg, GdiPlusPath* Path, TColor C) {
  GdiPlusBrush* Brush = nullptr;
  ASSERT_EQ(GdipCreateSolidFill(Opaque(C), &Brush), GdipStatus::Ok);
  EXPECT_EQ(GdipFillPath(Pg.G, Brush, Path), GdipStatus::Ok);
  GdipDeleteBrush(Brush);
}

void FillAll(Page& Pg, TColor C) {
  PathHolder P;
  P.Rect(-10, -10, 1000, 1000);
  Fill(Pg, P.P, C);
}

// A small image whose pixels are given row by row.
GdiPlusImage* MakeImage(int32_t W, int32_t H, const std::vector<TColor>& Pixels) {
  std::vector<uint8_t> Data(static_cast<size_t>(W * H * 4));
  for (size_t I = 0; I < Pixels.size(); ++I) {
    Data[I * 4] = GetBValue(Pixels[I]);
    Data[I * 4 + 1] = GetGValue(Pixels[I]);
    Data[I * 4 + 2] = GetRValue(Pixels[I]);
    Data[I * 4 + 3] = 255;
  }
  GdiPlusImage* Image = nullptr;
  EXPECT_EQ(GdipCreateBitmapFromScan0(W, H, W * 4, GdipPixelFormat::Format32bppARGB, Data.data(), &Image),
            GdipStatus::Ok);
  return Image;
}

}  // namespace

TEST(GdiPlus, FillModesDecideNestedFigures) {
  for (GdipFillMode Mode : {GdipFillMode::Alternate, GdipFillMode::Winding}) {
    Page Pg(30, 30);
    PathHolder P(Mode);
    P.Rect(0, 0, 20, 20);
    P.Rect(5, 5, 15, 15);  // same direction: inside is covered twice
    Fill(Pg, P.P, kRed);
    EXPECT_EQ(Pg.At(2, 2), kRed);
    EXPECT_EQ(Pg.At(10, 10), Mode == GdipFillMode::Winding ? kRed : clWhite);
    EXPECT_EQ(Pg.At(25, 25), clWhite);
  }
}

TEST(GdiPlus, DashesAreInPenWidthsAndUnsoundOnesDrawSolid) {
  struct Case {
    std::vector<float> Dash;
    bool Gaps;
  };
  const Case Cases[] = {{{2, 2}, true}, {{-1, 2}, false}, {{0, 2}, false}, {{2, std::nanf("")}, false}};
  for (const Case& C : Cases) {
    Page Pg(60, 10);
    GdiPlusPen* Pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(Opaque(kBlue), 2, GdipUnit::Pixel, &Pen), GdipStatus::Ok);
    ASSERT_EQ(GdipSetPenDashArray(Pen, C.Dash.data(), static_cast<int32_t>(C.Dash.size())), GdipStatus::Ok);
    PathHolder P;
    GdipAddPathLine(P.P, 0, 5, 60, 5);
    EXPECT_EQ(GdipDrawPath(Pg.G, Pen, P.P), GdipStatus::Ok);
    GdipDeletePen(Pen);
    // Dash 2 x width 2: pixels 0-3 drawn, 4-7 blank.
    EXPECT_EQ(Pg.At(1, 5), kBlue);
    EXPECT_EQ(Pg.At(6, 5), C.Gaps ? clWhite : kBlue) << C.Dash[0];
  }
}

TEST(GdiPlus, DashCapsAreFlatWhateverTheLineCaps) {
  Page Pg(60, 20);
  GdiPlusPen* Pen = nullptr;
  ASSERT_EQ(GdipCreatePen1(Opaque(kBlue), 4, GdipUnit::Pixel, &Pen), GdipStatus::Ok);
  const float Dash[] = {1, 1};
  GdipSetPenDashArray(Pen, Dash, 2);
  GdipSetPenStartCap(Pen, GdipLineCap::Square);
  GdipSetPenEndCap(Pen, GdipLineCap::Square);
  GdipSetPenDashCap197819(Pen, GdipDashCap::Flat);
  PathHolder P;
  GdipAddPathLine(P.P, 10, 10, 50, 10);
  GdipDrawPath(Pg.G, Pen, P.P);
  GdipDeletePen(Pen);
  EXPECT_EQ(Pg.At(11, 10), kBlue);
  EXPECT_EQ(Pg.At(14, 10), clWhite);  // a square cap would reach 2 pixels into the gap
  EXPECT_EQ(Pg.At(8, 10), clWhite);
}

TEST(GdiPlus, PathContinuesFigureAndCountsPoints) {
  PathHolder P;
  GdipStartPathFigure(P.P);
  GdipAddPathLine(P.P, 1, 1, 5, 1);
  int32_t Count = 0;
  GdipGetPointCount(P.P, &Count);
  EXPECT_EQ(Count, 2);
  GdipAddPathLine(P.P, 5, 1, 5, 1);  // the zero-length completion of a two-point path
  GdipGetPointCount(P.P, &Count);
  EXPECT_EQ(Count, 3);
  GdipAddPathBezier(P.P, 5, 1, 6, 2, 7, 3, 8, 4);
  GdipGetPointCount(P.P, &Count);
  EXPECT_EQ(Count, 6);
  EXPECT_EQ(GdipAddPathLine(P.P, std::nanf(""), 0, 1, 1), GdipStatus::InvalidParameter);
  GdipGetPointCount(P.P, &Count);
  EXPECT_EQ(Count, 6);
}

TEST(GdiPlus, ThreeStopGradientAndTiling) {
  Page Pg(100, 4);
  const GdipPointF A{0, 0}, B{100, 0};
  GdiPlusBrush* Brush = nullptr;
  ASSERT_EQ(GdipCreateLineBrush(&A, &B, Opaque(kRed), Opaque(kBlue), GdipWrapMode::Tile, &Brush), GdipStatus::Ok);
  const GdipARGB Colors[] = {Opaque(kRed), Opaque(kGreen), Opaque(kBlue)};
  const float Positions[] = {0, 0.5f, 1};
  ASSERT_EQ(GdipSetLinePresetBlend(Brush, Colors, Positions, 3), GdipStatus::Ok);
  const float Bad[] = {0, 0.7f, 0.5f};
  EXPECT_EQ(GdipSetLinePresetBlend(Brush, Colors, Bad, 3), GdipStatus::InvalidParameter);
  PathHolder P;
  P.Rect(0, 0, 100, 4);
  GdipFillPath(Pg.G, Brush, P.P);
  GdipDeleteBrush(Brush);
  const TColor Left = Pg.At(0, 1), Middle = Pg.At(50, 1), Right = Pg.At(99, 1);
  EXPECT_GT(GetRValue(Left), 240);
  EXPECT_GT(GetGValue(Middle), 240);
  EXPECT_LT(GetRValue(Middle) + GetBValue(Middle), 15);
  EXPECT_GT(GetBValue(Right), 240);
  EXPECT_NEAR(GetGValue(Pg.At(25, 1)), 128, 4);
}

TEST(GdiPlus, TextureTransformScaleOrder) {
  // 2 x 2 tile: red, green / blue, white; scaled 10 times, shifted 5 pixels.
  GdiPlusImage* Tile = MakeImage(2, 2, {kRed, kGreen, kBlue, clWhite});
  for (GdipMatrixOrder Order : {GdipMatrixOrder::Prepend, GdipMatrixOrder::Append}) {
    Page Pg(60, 40, TPixelFormat::pf24bit, clBlack);
    GdiPlusBrush* Brush = nullptr;
    ASSERT_EQ(GdipCreateTexture2(Tile, GdipWrapMode::Tile, 0, 0, 2, 2, &Brush), GdipStatus::Ok);
    GdiPlusMatrix* M = nullptr;
    GdipCreateMatrix2(1, 0, 0, 1, 5, 0, &M);
    ASSERT_EQ(GdipSetTextureTransform(Brush, M), GdipStatus::Ok);
    ASSERT_EQ(GdipScaleTextureTransform(Brush, 10, 10, Order), GdipStatus::Ok);
    PathHolder P;
    P.Rect(0, 0, 60, 40);
    GdipFillPath(Pg.G, Brush, P.P);
    GdipDeleteBrush(Brush);
    GdipDeleteMatrix(M);
    if (Order == GdipMatrixOrder::Prepend) {  // scale first, then the shift: tiles start at x = 5
      EXPECT_EQ(Pg.At(7, 3), kRed);
      EXPECT_EQ(Pg.At(17, 3), kGreen);
      EXPECT_EQ(Pg.At(3, 3), kGreen);
      EXPECT_EQ(Pg.At(7, 13), kBlue);
      EXPECT_EQ(Pg.At(27, 23), kRed);
      EXPECT_EQ(Pg.At(27, 33), kBlue);
    } else {  // shift scaled as well: tiles start at x = 50
      EXPECT_EQ(Pg.At(52, 3), kRed);
      EXPECT_EQ(Pg.At(47, 3), kGreen);
    }
  }
  GdiPlusMatrix* Singular = nullptr;
  GdipCreateMatrix2(1, 2, 2, 4, 0, 0, &Singular);
  GdiPlusBrush* Brush = nullptr;
  GdipCreateTexture2(Tile, GdipWrapMode::Tile, 0, 0, 2, 2, &Brush);
  EXPECT_EQ(GdipSetTextureTransform(Brush, Singular), GdipStatus::InvalidParameter);
  EXPECT_EQ(GdipInvertMatrix(Singular), GdipStatus::InvalidParameter);
  EXPECT_EQ(GdipScaleTextureTransform(Brush, 0, 1, GdipMatrixOrder::Prepend), GdipStatus::InvalidParameter);
  EXPECT_EQ(GdipCreateTexture2(Tile, GdipWrapMode::Tile, 1, 1, 2, 2, &Brush), GdipStatus::InvalidParameter);
  GdipDeleteBrush(Brush);
  GdipDeleteMatrix(Singular);
  GdipDisposeImage(Tile);
}

TEST(GdiPlus, ImagesIntoParallelograms) {
  GdiPlusImage* Image = MakeImage(2, 2, {kRed, kGreen, kBlue, clBlack});
  Page Pg(40, 40);
  // Mirrored: the image's upper-left corner is the target's upper-right one.
  const GdipPointF Mirror[3] = {{30, 10}, {10, 10}, {30, 30}};
  ASSERT_EQ(GdipDrawImagePoints(Pg.G, Image, Mirror, 3), GdipStatus::Ok);
  EXPECT_EQ(Pg.At(25, 15), kRed);
  EXPECT_EQ(Pg.At(15, 15), kGreen);
  EXPECT_EQ(Pg.At(25, 25), kBlue);
  EXPECT_EQ(Pg.At(5, 5), clWhite);
  // Turned a quarter: image x runs down the page, image y to the left.
  Page Turned(40, 40);
  const GdipPointF Quarter[3] = {{30, 10}, {30, 30}, {10, 10}};
  ASSERT_EQ(GdipDrawImagePoints(Turned.G, Image, Quarter, 3), GdipStatus::Ok);
  EXPECT_EQ(Turned.At(25, 15), kRed);
  EXPECT_EQ(Turned.At(25, 25), kGreen);
  EXPECT_EQ(Turned.At(15, 15), kBlue);
  // A flat parallelogram draws nothing and does not upset later drawing.
  const GdipPointF Flat[3] = {{0, 0}, {10, 10}, {20, 20}};
  EXPECT_EQ(GdipDrawImagePoints(Pg.G, Image, Flat, 3), GdipStatus::Ok);
  EXPECT_EQ(GdipDrawImageRect(Pg.G, Image, 0, 0, 4, 4), GdipStatus::Ok);
  EXPECT_EQ(Pg.At(1, 1), kRed);
  GdipDisposeImage(Image);
}

TEST(GdiPlus, ColourKeyAndConstantAlpha) {
  GdiPlusImage* Image = MakeImage(2, 1, {kRed, kBlue});
  GdiPlusImageAttributes* Key = nullptr;
  GdipCreateImageAttributes(&Key);
  ASSERT_EQ(GdipSetImageAttributesColorKeys(Key, GdipColorAdjustType::Bitmap, true, 0xFF0000F0, 0xFF0000FF),
            GdipStatus::Ok);
  Page Pg(20, 10);
  const GdipPointF P[3] = {{0, 0}, {20, 0}, {0, 10}};
  ASSERT_EQ(GdipDrawImagePointsRect(Pg.G, Image, P, 3, 0, 0, 2, 1, GdipUnit::Pixel, Key), GdipStatus::Ok);
  EXPECT_EQ(Pg.At(5, 5), kRed);
  EXPECT_EQ(Pg.At(15, 5), clWhite);

  GdiPlusImageAttributes* Half = nullptr;
  GdipCreateImageAttributes(&Half);
  GdipColorMatrix M;
  for (int I = 0; I < 5; ++I) M.M[I][I] = 1;
  M.M[3][3] = 0.5f;
  ASSERT_EQ(GdipSetImageAttributesColorMatrix(Half, GdipColorAdjustType::Bitmap, true, &M, nullptr,
                                              GdipColorMatrixFlags::Default),
            GdipStatus::Ok);
  Page Clear(20, 10, TPixelFormat::pf32bit, clBlack, 0);
  ASSERT_EQ(GdipDrawImagePointsRect(Clear.G, Image, P, 3, 0, 0, 2, 1, GdipUnit::Pixel, Half), GdipStatus::Ok);
  EXPECT_EQ(Clear.AlphaAt(5, 5), 128);
  EXPECT_EQ(Clear.At(5, 5), kRed);
  EXPECT_EQ(Clear.AlphaAt(15, 5), 128);
  GdipDisposeImageAttributes(Key);
  GdipDisposeImageAttributes(Half);
  GdipDisposeImage(Image);
}

TEST(GdiPlus, ClipSurvivesRegionRoundTripAndCombines) {
  Page Pg(40, 20);
  PathHolder Left, Right, Middle;
  Left.Rect(0, 0, 10, 20);
  Right.Rect(30, 0, 40, 20);
  Middle.Rect(5, 0, 35, 20);
  // Left or right, then saved.
  GdipSetClipPath(Pg.G, Left.P, GdipCombineMode::Replace);
  GdipSetClipPath(Pg.G, Right.P, GdipCombineMode::Union);
  GdiPlusRegion* Saved = nullptr;
  GdipCreateRegion(&Saved);
  ASSERT_EQ(GdipGetClip(Pg.G, Saved), GdipStatus::Ok);
  GdipRectF Bounds;
  GdipGetVisibleClipBounds(Pg.G, &Bounds);
  EXPECT_EQ(Bounds.X, 0);
  EXPECT_EQ(Bounds.Width, 40);
  // Narrowed by intersection: only 5-10 and 30-35 remain.
  GdipSetClipPath(Pg.G, Middle.P, GdipCombineMode::Intersect);
  FillAll(Pg, kRed);
  EXPECT_EQ(Pg.At(2, 5), clWhite);
  EXPECT_EQ(Pg.At(7, 5), kRed);
  EXPECT_EQ(Pg.At(20, 5), clWhite);
  EXPECT_EQ(Pg.At(32, 5), kRed);
  EXPECT_EQ(Pg.At(37, 5), clWhite);
  // Back to the saved clip.
  ASSERT_EQ(GdipSetClipRegion(Pg.G, Saved, GdipCombineMode::Replace), GdipStatus::Ok);
  FillAll(Pg, kBlue);
  EXPECT_EQ(Pg.At(2, 5), kBlue);
  EXPECT_EQ(Pg.At(20, 5), clWhite);
  EXPECT_EQ(Pg.At(37, 5), kBlue);
  // An everything-region lifts the clip.
  GdiPlusRegion* All = nullptr;
  GdipCreateRegion(&All);
  GdipSetClipRegion(Pg.G, All, GdipCombineMode::Replace);
  FillAll(Pg, kGreen);
  EXPECT_EQ(Pg.At(20, 5), kGreen);
  GdipDeleteRegion(All);
  GdipDeleteRegion(Saved);
}

// A blob of a curve and lines, as glyph outlines are, moved by (DX, DY).
void Blob(GdiPlusPath* P, float DX, float DY) {
  GdipStartPathFigure(P);
  GdipAddPathBezier(P, DX + 0.3f, DY + 1.6f, DX + 9.8f, DY - 2.1f, DX + 14.2f, DY + 7.7f, DX + 6.1f, DY + 12.4f);
  GdipAddPathLine(P, DX + 6.1f, DY + 12.4f, DX + 1.2f, DY + 9.35f);
  GdipClosePathFigure(P);
}

TEST(GdiPlus, MaskPaintsWhatThePathFillWouldThroughTheClip) {
  for (GdipPixelOffsetMode Offset : {GdipPixelOffsetMode::Half, GdipPixelOffsetMode::None}) {
    Page ByPath(40, 30), ByMask(40, 30);
    // The clip's edge between pixel columns 17 and 18 however pixels are centred.
    PathHolder Clip;
    Clip.Rect(0, 0, Offset == GdipPixelOffsetMode::Half ? 18.0f : 17.5f, 30);
    for (Page* Pg : {&ByPath, &ByMask}) {
      GdipSetSmoothingMode(Pg->G, GdipSmoothingMode::AntiAlias);
      GdipSetPixelOffsetMode(Pg->G, Offset);
      GdipSetClipPath(Pg->G, Clip.P, GdipCombineMode::Replace);
    }
    GdiPlusBrush* Brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xC0FF0000u, &Brush), GdipStatus::Ok);
    PathHolder Placed(GdipFillMode::Winding), AtOrigin(GdipFillMode::Winding);
    Blob(Placed.P, 9, 11);
    Blob(AtOrigin.P, 0, 0);
    ASSERT_EQ(GdipFillPath(ByPath.G, Brush, Placed.P), GdipStatus::Ok);
    GdiPlusMask* Mask = nullptr;
    ASSERT_EQ(GdipCreatePathMask(ByMask.G, AtOrigin.P, -2, -3, 19, 19, &Mask), GdipStatus::Ok);
    ASSERT_EQ(GdipFillMask(ByMask.G, Brush, Mask, 9 - 2, 11 - 3), GdipStatus::Ok);
    int32_t Painted = 0;
    for (int32_t Y = 0; Y < 30; ++Y) {
      for (int32_t X = 0; X < 40; ++X) {
        const TColor A = ByPath.At(X, Y), B = ByMask.At(X, Y);
        Painted += A != clWhite ? 1 : 0;
        ASSERT_LE(std::abs(GetGValue(A) - GetGValue(B)), 1) << X << "," << Y;
        ASSERT_LE(std::abs(GetBValue(A) - GetBValue(B)), 1) << X << "," << Y;
      }
    }
    EXPECT_GT(Painted, 50);
    // Column 18, inside the shape, lies beyond the clip.
    EXPECT_NE(ByMask.At(16, 16), clWhite);
    EXPECT_EQ(ByMask.At(18, 16), clWhite);
    // A clip that needs a mask of its own refuses, painting nothing.
    PathHolder Other;
    Other.Rect(30, 0, 40, 30);
    GdipSetClipPath(ByMask.G, Other.P, GdipCombineMode::Union);
    EXPECT_EQ(GdipFillMask(ByMask.G, Brush, Mask, 28, 5), GdipStatus::WrongState);
    EXPECT_EQ(ByMask.At(33, 15), clWhite);
    GdipDeleteMask(Mask);
    GdipDeleteBrush(Brush);
  }
}

TEST(GdiPlus, ABandOfRowsDrawsWithClipMasksWhereTheyLieOnThePage) {
  // A clip that needs a mask of its own (a union of shapes), drawn on the
  // whole 40 x 30 page and on bands of it whose surfaces are moved up by
  // their first row: every band holds the page's rows.
  const auto Draw = [](cairo_surface_t* Surface) {
    TCanvas Canvas(Surface);
    GdiPlusGraphics* G = nullptr;
    EXPECT_EQ(GdipCreateFromHDC(Canvas.Handle(), &G), GdipStatus::Ok);
    GdipSetSmoothingMode(G, GdipSmoothingMode::AntiAlias);
    PathHolder Slant, Box;
    GdipStartPathFigure(Slant.P);
    GdipAddPathLine(Slant.P, 2.3f, 1.7f, 37.1f, 12.2f);
    GdipAddPathLine(Slant.P, 30.4f, 28.9f, 2.3f, 1.7f);
    GdipClosePathFigure(Slant.P);
    Box.Rect(5.5f, 14.2f, 20.7f, 26.6f);
    GdipSetClipPath(G, Slant.P, GdipCombineMode::Replace);
    GdipSetClipPath(G, Box.P, GdipCombineMode::Union);
    GdiPlusBrush* Brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(Opaque(kBlue), &Brush), GdipStatus::Ok);
    PathHolder All;
    All.Rect(-5, -5, 50, 50);
    EXPECT_EQ(GdipFillPath(G, Brush, All.P), GdipStatus::Ok);
    GdipDeleteBrush(Brush);
    GdipDeleteGraphics(G);
  };
  const auto Row = [](cairo_surface_t* S, int32_t Y) {
    cairo_surface_flush(S);
    const uint8_t* First = cairo_image_surface_get_data(S) + static_cast<ptrdiff_t>(Y) * cairo_image_surface_get_stride(S);
    return std::vector<uint8_t>(First, First + 40 * 4);
  };
  SurfacePtr Whole = NewSurface(40, 30);
  FillSurface(Whole.get(), 0xFFFFFFFFu);
  Draw(Whole.get());
  int32_t Painted = 0;
  for (int32_t Y = 0; Y < 30; ++Y) Painted += Row(Whole.get(), Y) != std::vector<uint8_t>(160, 0xFF);
  EXPECT_GT(Painted, 20);
  for (const int32_t Top : {0, 7, 11, 23}) {
    SurfacePtr Band = NewSurface(40, 7);
    FillSurface(Band.get(), 0xFFFFFFFFu);
    cairo_surface_set_device_offset(Band.get(), 0, -Top);
    Draw(Band.get());
    for (int32_t Y = 0; Y < 7 && Top + Y < 30; ++Y) EXPECT_EQ(Row(Band.get(), Y), Row(Whole.get(), Top + Y)) << Top + Y;
  }
}

TEST(GdiPlus, MaskSizesOutsideTheBoundAreRefused) {
  Page Pg(10, 10);
  PathHolder P;
  P.Rect(0, 0, 5, 5);
  GdiPlusMask* Mask = nullptr;
  for (auto [W, H] : {std::pair{0, 5}, {5, -1}, {4097, 5}, {5, 4097}}) {
    EXPECT_EQ(GdipCreatePathMask(Pg.G, P.P, 0, 0, W, H, &Mask), GdipStatus::InvalidParameter) << W << "x" << H;
  }
  EXPECT_EQ(Mask, nullptr);
}

TEST(GdiPlus, HostileValuesNeverReachTheSurface) {
  Page Pg(20, 20);
  PathHolder Huge;
  Huge.Rect(-1e30f, -1e30f, 1e30f, 1e30f);
  Fill(Pg, Huge.P, kRed);
  EXPECT_EQ(Pg.At(10, 10), kRed);
  GdiPlusPen* Pen = nullptr;
  EXPECT_EQ(GdipCreatePen1(Opaque(kRed), std::numeric_limits<float>::infinity(), GdipUnit::Pixel, &Pen),
            GdipStatus::InvalidParameter);
  EXPECT_EQ(GdipCreatePen1(Opaque(kRed), -1, GdipUnit::Pixel, &Pen), GdipStatus::InvalidParameter);
  GdiPlusImage* Image = nullptr;
  EXPECT_EQ(GdipCreateBitmapFromScan0(40000, 1, 0, GdipPixelFormat::Format32bppARGB, nullptr, &Image),
            GdipStatus::InvalidParameter);
  EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 4, GdipPixelFormat::Format32bppARGB, nullptr, &Image), GdipStatus::Ok);
  const GdipPointF Nan[3] = {{std::nanf(""), 0}, {1, 0}, {0, 1}};
  EXPECT_EQ(GdipDrawImagePoints(Pg.G, Image, Nan, 3), GdipStatus::Ok);
  EXPECT_EQ(GdipDrawImageRect(Pg.G, Image, 0, 0, 1e30f, 1e30f), GdipStatus::Ok);
  GdipDisposeImage(Image);
  FillAll(Pg, kBlue);
  EXPECT_EQ(Pg.At(10, 10), kBlue);
}

TEST(GdiPlus, EncodersByMimeTypeRoundTrip) {
  EXPECT_EQ(LoadGDIPlus(), 3);
  EXPECT_EQ(GDIPlusStatus(), 3);
  GdipGuid Clsid;
  EXPECT_FALSE(GetGDIPlusEncoderClsid(u"image/PNG", Clsid));
  std::vector<TColor> Halves;  // red left, blue right: wide enough for lossy coding
  for (int I = 0; I < 16 * 8; ++I) Halves.push_back(I % 16 < 8 ? kRed : kBlue);
  GdiPlusImage* Image = MakeImage(16, 8, Halves);
  GdipBitmapSetResolution(Image, 300, 300);
  for (const char16_t* Mime : {u"image/bmp", u"image/png", u"image/jpeg", u"image/tiff", u"image/gif"}) {
    SCOPED_TRACE(std::string(Mime, Mime + std::char_traits<char16_t>::length(Mime)));
    ASSERT_TRUE(GetGDIPlusEncoderClsid(Mime, Clsid));
    TMemoryStream Stream;
    ASSERT_EQ(GdipSaveImageToStream(Image, &Stream, &Clsid, nullptr), GdipStatus::Ok);
    Stream.SetPosition(0);
    GdiPlusImage* Back = nullptr;
    ASSERT_EQ(GdipLoadImageFromStream(&Stream, &Back), GdipStatus::Ok);
    uint32_t W = 0, H = 0;
    GdipGetImageWidth(Back, &W);
    GdipGetImageHeight(Back, &H);
    EXPECT_EQ(W, 16u);
    EXPECT_EQ(H, 8u);
    float Dpi = 0;
    GdipGetImageHorizontalResolution(Back, &Dpi);
    if (std::u16string_view(Mime) != u"image/gif") {
      EXPECT_NEAR(Dpi, 300, 0.5);
    }
    Page Pg(16, 8);
    GdipDrawImageI(Pg.G, Back, 0, 0);
    const TColor Blue = Pg.At(13, 4);
    EXPECT_GT(GetRValue(Pg.At(2, 4)), 200);
    EXPECT_GT(GetBValue(Blue), 200);
    EXPECT_LT(GetRValue(Blue), 60);
    // A graphic holding the same bytes loads the same picture without a copy of them.
    Graphic Encoded;
    std::string Error;
    ASSERT_TRUE(Encoded.LoadFromBytes(Stream.Data(), Error));
    GdiPlusImage* Shared = nullptr;
    ASSERT_EQ(GdipLoadImageFromGraphic(Encoded, &Shared), GdipStatus::Ok);
    float SharedDpi = 0;
    GdipGetImageHorizontalResolution(Shared, &SharedDpi);
    EXPECT_EQ(SharedDpi, Dpi);
    Page SharedPg(16, 8);
    GdipDrawImageI(SharedPg.G, Shared, 0, 0);
    for (int32_t Y = 0; Y < 8; ++Y)
      for (int32_t X = 0; X < 16; ++X) ASSERT_EQ(SharedPg.At(X, Y), Pg.At(X, Y)) << X << "," << Y;
    GdipDisposeImage(Shared);
    GdipDisposeImage(Back);
  }
  EXPECT_FALSE(GetGDIPlusEncoderClsid(u"image/x-unknown", Clsid));
  GdiPlusImage* None = nullptr;
  EXPECT_EQ(GdipLoadImageFromGraphic(Graphic(), &None), GdipStatus::UnknownImageFormat);
  GdipGuid Unknown{};
  TMemoryStream Stream;
  EXPECT_NE(GdipSaveImageToStream(Image, &Stream, &Unknown, nullptr), GdipStatus::Ok);
  GdipDisposeImage(Image);
  UnloadGDIPlus();
  EXPECT_EQ(GDIPlusStatus(), 0);
}

TEST(GdiPlus, BitmapsSavedAsJPEGAsThroughTheirImages) {
  struct Case {
    TPixelFormat Format;
    int32_t PelsPerMeter;
    uint32_t Quality;
  };
  for (const Case C : {Case{TPixelFormat::pf24bit, 0, 95}, Case{TPixelFormat::pf24bit, 11811, 40},
                       Case{TPixelFormat::pf24bit, 3780, 250}, Case{TPixelFormat::pf32bit, 0, 95},
                       Case{TPixelFormat::pf8bit, 0, 75}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(C.Format) << " " << C.PelsPerMeter << " " << C.Quality);
    Bitmap B;
    std::string Error;
    ASSERT_TRUE(B.SetSize(13, 5, C.Format, Error));
    for (int32_t Y = 0; Y < 5; ++Y)
      for (int32_t X = 0; X < 13; ++X) {
        B.SetPixel(X, Y, RGB(static_cast<uint8_t>(X * 19), static_cast<uint8_t>(Y * 50), 90), 200);
        B.SetIndex(X, Y, static_cast<uint8_t>(X + Y));
      }
    B.XPelsPerMeter = C.PelsPerMeter;
    GdiPlusImage* Image = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(&B, &Image), GdipStatus::Ok);
    GdipGuid Clsid;
    ASSERT_TRUE(GetGDIPlusEncoderClsid(u"image/jpeg", Clsid));
    const GdipEncoderParameter Parameter{EncoderQuality, 1, GdipEncoderParameterValueType::Long, &C.Quality};
    const GdipEncoderParameters Parameters{1, &Parameter};
    TMemoryStream Stream;
    ASSERT_EQ(GdipSaveImageToStream(Image, &Stream, &Clsid, &Parameters), GdipStatus::Ok);
    GdipDisposeImage(Image);
    std::string Direct;
    ASSERT_TRUE(SaveBitmapAsJPEG(B, C.Quality, Direct));
    EXPECT_EQ(Direct, Stream.Data());
  }
  std::string None;
  EXPECT_FALSE(SaveBitmapAsJPEG(Bitmap(), 95, None));
}

TEST(GdiPlus, DamagedTwentyFourBitFilesAreRefusedWhole) {
  Bitmap Source;
  std::string Error;
  ASSERT_TRUE(Source.SetSize(5, 3, TPixelFormat::pf24bit, Error));
  const std::string Good = Source.SaveToBMP();
  const auto Patched = [&](size_t At, uint32_t Value) {
    std::string File = Good;
    for (size_t I = 0; I < 4; ++I) File[At + I] = static_cast<char>(Value >> (8 * I));
    return File;
  };
  const struct {
    const char* Name;
    std::string File;
  } Cases[] = {
      {"rows cut short", Good.substr(0, Good.size() - 1)},
      {"pixels said to start past the end", Patched(10, static_cast<uint32_t>(Good.size()) + 1)},
      {"wider than its rows", Patched(18, 6)},
      {"taller than its rows", Patched(22, 4)},
      {"taller than its rows, top-down", Patched(22, static_cast<uint32_t>(-4))},
      {"beyond any surface", Patched(18, 0x7FFFFFFF)},
      {"no width", Patched(18, 0)},
  };
  size_t Decoded = 0;
  for (const auto& C : Cases) {
    Graphic G;
    std::string LoadError;
    // A graphic reads its size from the headers only; decoding checks the rest.
    if (!G.LoadFromBytes(C.File, LoadError)) continue;
    ++Decoded;
    GdiPlusImage* Image = nullptr;
    EXPECT_EQ(GdipLoadImageFromGraphic(G, &Image), GdipStatus::UnknownImageFormat) << C.Name;
    EXPECT_EQ(Image, nullptr) << C.Name;
  }
  EXPECT_GE(Decoded, 4u);
}

TEST(GdiPlus, FaxTIFFAndJPEGQualityParameters) {
  GdiPlusImage* Image = MakeImage(16, 2, std::vector<TColor>(32, RGB(200, 200, 200)));
  Page Dark(0 + 16, 2);
  GdiPlusGraphics* G = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(Image, &G), GdipStatus::Ok);
  PathHolder P;
  P.Rect(0, 0, 8, 2);
  GdiPlusBrush* Brush = nullptr;
  GdipCreateSolidFill(Opaque(RGB(100, 100, 100)), &Brush);
  GdipFillPath(G, Brush, P.P);
  GdipDeleteBrush(Brush);
  GdipDeleteGraphics(G);

  GdipGuid Tiff;
  ASSERT_TRUE(GetGDIPlusEncoderClsid(u"image/tiff", Tiff));
  const uint32_t G4 = 4, One = 1;
  const GdipEncoderParameter List[2] = {{EncoderCompression, 1, GdipEncoderParameterValueType::Long, &G4},
                                        {EncoderColorDepth, 1, GdipEncoderParameterValueType::Long, &One}};
  const GdipEncoderParameters Parameters{2, List};
  TMemoryStream Stream;
  ASSERT_EQ(GdipSaveImageToStream(Image, &Stream, &Tiff, &Parameters), GdipStatus::Ok);
  Bitmap Fax;
  std::string Error;
  ASSERT_TRUE(DecodeTIFF(Stream.Data(), 0, Fax, Error)) << Error;
  EXPECT_EQ(Fax.PixelFormat(), TPixelFormat::pf1bit);
  EXPECT_EQ(Fax.Pixel(3, 1), clBlack);
  EXPECT_EQ(Fax.Pixel(12, 1), clWhite);

  GdipGuid Jpeg;
  ASSERT_TRUE(GetGDIPlusEncoderClsid(u"image/jpeg", Jpeg));
  size_t Sizes[2] = {};
  for (uint32_t Quality : {10u, 100u}) {
    const GdipEncoderParameter Q{EncoderQuality, 1, GdipEncoderParameterValueType::Long, &Quality};
    const GdipEncoderParameters One1{1, &Q};
    TMemoryStream Out;
    ASSERT_EQ(GdipSaveImageToStream(Image, &Out, &Jpeg, &One1), GdipStatus::Ok);
    Sizes[Quality == 100] = Out.Data().size();
  }
  EXPECT_LT(Sizes[0], Sizes[1]);
  GdipDisposeImage(Image);
}

TEST(GdiPlus, FramesOfMultiPageImages) {
  TMemoryStream Stream;
  Stream.LoadFromString(image_samples::ThreePageTIFF(20, 10));
  GdiPlusImage* Image = nullptr;
  ASSERT_EQ(GdipLoadImageFromStream(&Stream, &Image), GdipStatus::Ok);
  uint32_t Count = 0;
  ASSERT_EQ(GdipImageGetFrameCount(Image, &FrameDimensionPage, &Count), GdipStatus::Ok);
  EXPECT_EQ(Count, 3u);
  EXPECT_EQ(SelectImageFrame(Image, 0), GdipStatus::GenericError);
  EXPECT_EQ(SelectImageFrame(Image, 4), GdipStatus::GenericError);
  ASSERT_EQ(SelectImageFrame(Image, 3), GdipStatus::Ok);
  Page Pg(20, 10);
  GdipDrawImageI(Pg.G, Image, 0, 0);
  EXPECT_EQ(Pg.At(3, 5), RGB(30, 100, 200));
  GdipDisposeImage(Image);

  TMemoryStream Garbage;
  Garbage.LoadFromString("not an image");
  EXPECT_EQ(GdipLoadImageFromStream(&Garbage, &Image), GdipStatus::UnknownImageFormat);
}

TEST(Gdi, PathsPaintPixelExact) {
  Bitmap B;
  std::string Error;
  ASSERT_TRUE(B.SetSize(20, 20, TPixelFormat::pf24bit, Error));
  {
    TCanvas Canvas(B);
    DeviceContext* DC = Canvas.Handle();
    Canvas.Brush.Color = kRed;
    Canvas.Pen.Color = kBlue;
    Canvas.Pen.Width = 1;
    ASSERT_TRUE(BeginPath(DC));
    MoveToEx(DC, 2, 2, nullptr);
    LineTo(DC, 10, 2);
    LineTo(DC, 10, 10);
    LineTo(DC, 2, 10);
    CloseFigure(DC);
    EndPath(DC);
    ASSERT_TRUE(FillPath(DC));
    EXPECT_FALSE(FillPath(DC));  // the path was consumed
    BeginPath(DC);
    MoveToEx(DC, 0, 15, nullptr);
    LineTo(DC, 19, 15);
    EndPath(DC);
    StrokePath(DC);
    Canvas.StretchDraw({12, 0, 20, 8}, B);  // the bitmap as it was: black
  }
  EXPECT_EQ(B.Pixel(2, 2), kRed);
  EXPECT_EQ(B.Pixel(9, 9), kRed);
  EXPECT_EQ(B.Pixel(10, 10), clBlack);
  EXPECT_EQ(B.Pixel(5, 15), kBlue);
  EXPECT_EQ(B.Pixel(5, 14), clBlack);
  EXPECT_EQ(B.Pixel(5, 16), clBlack);
  DeviceContext* Memory = CreateCompatibleDC(nullptr);
  GdiPlusGraphics* G = nullptr;
  EXPECT_EQ(GdipCreateFromHDC(Memory, &G), GdipStatus::GenericError);
  EXPECT_TRUE(DeleteDC(Memory));
}

/*
 * Exercises the flat Gdip functions, and the GDI path calls at the end, by drawing on tiny bitmaps
 * and comparing pixels. A helper page joins a bitmap, a canvas and a graphics object with crisp
 * settings, so most colours can be compared exactly, and small holders build and free the paths.
 * Several tests draw the same thing by two routes, such as clip steps against one whole clip or a
 * band against the full page, and require equal results. Others pass values that must be refused,
 * or round-trip images through the encoders and decoders.
 */
#include "platform/drawing/gdiplus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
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
    std::string error;
    // The pixels are set before the canvas and the graphics object exist, so the background does
    // not depend on any drawing function under test.
    EXPECT_TRUE(B.SetSize(W, H, Format, error));
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) B.SetPixel(x, y, Background, Alpha);
    Canvas = std::make_unique<TCanvas>(B);
    EXPECT_EQ(GdipCreateFromHDC(Canvas->Handle(), &G), GdipStatus::Ok);
    // Without smoothing, with pixel edges on whole coordinates and with nearest-neighbour
    // sampling, a pixel is painted fully or not at all. Tests that need soft edges or another
    // pixel offset change these settings afterwards.
    GdipSetSmoothingMode(G, GdipSmoothingMode::None);
    GdipSetPixelOffsetMode(G, GdipPixelOffsetMode::Half);
    GdipSetInterpolationMode(G, GdipInterpolationMode::NearestNeighbor);
  }
  // The destructor's body runs before the members go, so the graphics object is deleted while its
  // canvas and bitmap still exist.
  ~Page() { GdipDeleteGraphics(G); }
  TColor At(int32_t X, int32_t Y) {
    // Drawing may still be pending on the canvas; it has to be flushed before the bitmap's own
    // pixels are read.
    Canvas->Flush();
    return B.Pixel(X, Y);
  }
  uint8_t AlphaAt(int32_t X, int32_t Y) {
    Canvas->Flush();
    return B.Alpha(X, Y);
  }

  // Members are destroyed in reverse order, so the bitmap stands before the canvas that draws on
  // it.
  Bitmap B;
  std::unique_ptr<TCanvas> Canvas;
  GdiPlusGraphics* G = nullptr;
};

// Owns one path, from construction to the end of the scope. The fill mode is given when the path
// is created and is part of it, not of the fill call.
struct PathHolder {
  explicit PathHolder(GdipFillMode Mode = GdipFillMode::Alternate) { GdipCreatePath(Mode, &P); }
  ~PathHolder() { GdipDeletePath(P); }
  // Runs along the top, down the right side and back along the bottom; closing the figure adds the
  // left side. With X0 below X1 and Y0 below Y1 the direction is the same for each rectangle, on
  // which the winding test relies.
  void Rect(float X0, float Y0, float X1, float Y1) {
    GdipStartPathFigure(P);
    GdipAddPathLine(P, X0, Y0, X1, Y0);
    GdipAddPathLine(P, X1, Y0, X1, Y1);
    GdipAddPathLine(P, X1, Y1, X0, Y1);
    GdipClosePathFigure(P);
  }
  GdiPlusPath* P = nullptr;
};

// The two ends of a 40 x 20 page, 10 wide each, and its middle from 5 to 35.
struct EndsAndMiddle {
  EndsAndMiddle() {
    Left.Rect(0, 0, 10, 20);
    Right.Rect(30, 0, 40, 20);
    Middle.Rect(5, 0, 35, 20);
  }
  // The left or the right end: a clip of two parts.
  void ClipToTheEnds(Page& Pg) const {
    // Replace drops whatever clip was there, then Union adds the second part. In the other order
    // only the left end would remain.
    GdipSetClipPath(Pg.G, Left.P, GdipCombineMode::Replace);
    GdipSetClipPath(Pg.G, Right.P, GdipCombineMode::Union);
  }
  PathHolder Left, Right, Middle;
};

// TColor keeps red in its lowest byte while GdipARGB has it in bits 16 to 23, so the parts are
// moved one by one: pure red becomes 0xFFFF0000.
GdipARGB Opaque(TColor C) { return 0xFF000000u | GetRValue(C) << 16 | GetGValue(C) << 8 | GetBValue(C); }

// ASSERT_EQ leaves just this function when the brush cannot be made; the calling test goes on and
// its pixel checks fail.
void Fill(Page& Pg, GdiPlusPath* Path, TColor C) {
  GdiPlusBrush* brush = nullptr;
  ASSERT_EQ(GdipCreateSolidFill(Opaque(C), &brush), GdipStatus::Ok);
  EXPECT_EQ(GdipFillPath(Pg.G, brush, Path), GdipStatus::Ok);
  GdipDeleteBrush(brush);
}

void FillAll(Page& Pg, TColor C) {
  PathHolder p;
  // Larger than the pages used here on all sides, so only the clip decides what gets painted.
  p.Rect(-10, -10, 1000, 1000);
  Fill(Pg, p.P, C);
}

// A small image whose pixels are given row by row.
GdiPlusImage* MakeImage(int32_t W, int32_t H, const std::vector<TColor>& Pixels) {
  // The format has blue in the first byte of a pixel, then green, red and alpha. The caller passes
  // W * H colours and has to dispose of the returned image.
  std::vector<uint8_t> data(static_cast<size_t>(W * H * 4));
  for (size_t i = 0; i < Pixels.size(); ++i) {
    data[i * 4] = GetBValue(Pixels[i]);
    data[i * 4 + 1] = GetGValue(Pixels[i]);
    data[i * 4 + 2] = GetRValue(Pixels[i]);
    data[i * 4 + 3] = 255;
  }
  GdiPlusImage* image = nullptr;
  EXPECT_EQ(GdipCreateBitmapFromScan0(W, H, W * 4, GdipPixelFormat::Format32bppARGB, data.data(), &image),
            GdipStatus::Ok);
  return image;
}

}  // namespace

// At (10, 10) both rectangles cover the pixel. Winding counts 2, which is not zero, and fills it;
// Alternate finds an even number and leaves the hole white.
TEST(GdiPlus, FillModesDecideNestedFigures) {
  for (GdipFillMode mode : {GdipFillMode::Alternate, GdipFillMode::Winding}) {
    Page pg(30, 30);
    PathHolder p(mode);
    p.Rect(0, 0, 20, 20);
    p.Rect(5, 5, 15, 15);  // same direction: inside is covered twice
    Fill(pg, p.P, kRed);
    EXPECT_EQ(pg.At(2, 2), kRed);
    EXPECT_EQ(pg.At(10, 10), mode == GdipFillMode::Winding ? kRed : clWhite);
    EXPECT_EQ(pg.At(25, 25), clWhite);
  }
}

TEST(GdiPlus, DashesAreInPenWidthsAndUnsoundOnesDrawSolid) {
  struct Case {
    std::vector<float> Dash;
    bool Gaps;
  };
  // Setting the array succeeds for unsound lengths as well. A negative, a zero or a NaN entry
  // shows its effect only when the pen draws, and then the line comes out unbroken.
  const Case cases[] = {{{2, 2}, true}, {{-1, 2}, false}, {{0, 2}, false}, {{2, std::nanf("")}, false}};
  for (const Case& c : cases) {
    Page pg(60, 10);
    GdiPlusPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(Opaque(kBlue), 2, GdipUnit::Pixel, &pen), GdipStatus::Ok);
    ASSERT_EQ(GdipSetPenDashArray(pen, c.Dash.data(), static_cast<int32_t>(c.Dash.size())), GdipStatus::Ok);
    PathHolder p;
    GdipAddPathLine(p.P, 0, 5, 60, 5);
    EXPECT_EQ(GdipDrawPath(pg.G, pen, p.P), GdipStatus::Ok);
    GdipDeletePen(pen);
    // Dash 2 x width 2: pixels 0-3 drawn, 4-7 blank.
    EXPECT_EQ(pg.At(1, 5), kBlue);
    EXPECT_EQ(pg.At(6, 5), c.Gaps ? clWhite : kBlue) << c.Dash[0];
  }
}

// Dashes of 1 times the width 4 cover pixels 10 to 13 and the gap runs from 14 to 17. Pixel 8 lies
// before the line's start, where a square start cap of half the width would reach.
TEST(GdiPlus, DashCapsAreFlatWhateverTheLineCaps) {
  Page pg(60, 20);
  GdiPlusPen* pen = nullptr;
  ASSERT_EQ(GdipCreatePen1(Opaque(kBlue), 4, GdipUnit::Pixel, &pen), GdipStatus::Ok);
  const float dash[] = {1, 1};
  GdipSetPenDashArray(pen, dash, 2);
  GdipSetPenStartCap(pen, GdipLineCap::Square);
  GdipSetPenEndCap(pen, GdipLineCap::Square);
  GdipSetPenDashCap197819(pen, GdipDashCap::Flat);
  PathHolder p;
  GdipAddPathLine(p.P, 10, 10, 50, 10);
  GdipDrawPath(pg.G, pen, p.P);
  GdipDeletePen(pen);
  EXPECT_EQ(pg.At(11, 10), kBlue);
  EXPECT_EQ(pg.At(14, 10), clWhite);  // a square cap would reach 2 pixels into the gap
  EXPECT_EQ(pg.At(8, 10), clWhite);
}

// The first line adds two points. A line that begins at the current point adds only its end, even
// with no length, which makes 3, and a curve that begins there adds its two controls and its end,
// which makes 6. A refused call must leave the count as it is.
TEST(GdiPlus, PathContinuesFigureAndCountsPoints) {
  PathHolder p;
  GdipStartPathFigure(p.P);
  GdipAddPathLine(p.P, 1, 1, 5, 1);
  int32_t count = 0;
  GdipGetPointCount(p.P, &count);
  EXPECT_EQ(count, 2);
  GdipAddPathLine(p.P, 5, 1, 5, 1);  // the zero-length completion of a two-point path
  GdipGetPointCount(p.P, &count);
  EXPECT_EQ(count, 3);
  GdipAddPathBezier(p.P, 5, 1, 6, 2, 7, 3, 8, 4);
  GdipGetPointCount(p.P, &count);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(GdipAddPathLine(p.P, std::nanf(""), 0, 1, 1), GdipStatus::InvalidParameter);
  GdipGetPointCount(p.P, &count);
  EXPECT_EQ(count, 6);
}

TEST(GdiPlus, ThreeStopGradientAndTiling) {
  Page pg(100, 4);
  const GdipPointF a{0, 0}, b{100, 0};
  GdiPlusBrush* brush = nullptr;
  ASSERT_EQ(GdipCreateLineBrush(&a, &b, Opaque(kRed), Opaque(kBlue), GdipWrapMode::Tile, &brush), GdipStatus::Ok);
  const GdipARGB colors[] = {Opaque(kRed), Opaque(kGreen), Opaque(kBlue)};
  const float positions[] = {0, 0.5f, 1};
  ASSERT_EQ(GdipSetLinePresetBlend(brush, colors, positions, 3), GdipStatus::Ok);
  // The positions go back from 0.7 to 0.5 and do not end at 1. The fill below still shows the
  // three good stops, so the refusal must not disturb the blend set before.
  const float bad[] = {0, 0.7f, 0.5f};
  EXPECT_EQ(GdipSetLinePresetBlend(brush, colors, bad, 3), GdipStatus::InvalidParameter);
  PathHolder p;
  p.Rect(0, 0, 100, 4);
  GdipFillPath(pg.G, brush, p.P);
  GdipDeleteBrush(brush);
  const TColor left = pg.At(0, 1), middle = pg.At(50, 1), right = pg.At(99, 1);
  EXPECT_GT(GetRValue(left), 240);
  EXPECT_GT(GetGValue(middle), 240);
  EXPECT_LT(GetRValue(middle) + GetBValue(middle), 15);
  EXPECT_GT(GetBValue(right), 240);
  // A quarter of the way along is half way between red and green, hence about 128 of green; the
  // tolerance allows for the pixel's centre lying at 25.5.
  EXPECT_NEAR(GetGValue(pg.At(25, 1)), 128, 4);
}

TEST(GdiPlus, TextureTransformScaleOrder) {
  // 2 x 2 tile: red, green / blue, white; scaled 10 times, shifted 5 pixels.
  GdiPlusImage* tile = MakeImage(2, 2, {kRed, kGreen, kBlue, clWhite});
  for (GdipMatrixOrder order : {GdipMatrixOrder::Prepend, GdipMatrixOrder::Append}) {
    Page pg(60, 40, TPixelFormat::pf24bit, clBlack);
    GdiPlusBrush* brush = nullptr;
    ASSERT_EQ(GdipCreateTexture2(tile, GdipWrapMode::Tile, 0, 0, 2, 2, &brush), GdipStatus::Ok);
    GdiPlusMatrix* m = nullptr;
    // Moves the tile by 5 pixels in x and leaves its size alone; the scaling is then combined with
    // it in one order or the other.
    GdipCreateMatrix2(1, 0, 0, 1, 5, 0, &m);
    ASSERT_EQ(GdipSetTextureTransform(brush, m), GdipStatus::Ok);
    ASSERT_EQ(GdipScaleTextureTransform(brush, 10, 10, order), GdipStatus::Ok);
    PathHolder p;
    p.Rect(0, 0, 60, 40);
    GdipFillPath(pg.G, brush, p.P);
    GdipDeleteBrush(brush);
    GdipDeleteMatrix(m);
    if (order == GdipMatrixOrder::Prepend) {  // scale first, then the shift: tiles start at x = 5
      // With the scale applied first a tile coordinate is (x - 5) / 10. Pixel 7 gives 0.2, the red
      // column, and 17 gives 1.2, the green one. Pixel 3 gives -0.2, which wraps round to the
      // green column of the tile before. Rows work alike without the shift: y = 33 gives 3.3, the
      // second row of a repeated tile, hence blue.
      EXPECT_EQ(pg.At(7, 3), kRed);
      EXPECT_EQ(pg.At(17, 3), kGreen);
      EXPECT_EQ(pg.At(3, 3), kGreen);
      EXPECT_EQ(pg.At(7, 13), kBlue);
      EXPECT_EQ(pg.At(27, 23), kRed);
      EXPECT_EQ(pg.At(27, 33), kBlue);
    } else {  // shift scaled as well: tiles start at x = 50
      // Here the shift is scaled too and becomes 50. Pixel 52 gives 0.2, which is red, and 47
      // gives -0.3, which wraps to green.
      EXPECT_EQ(pg.At(52, 3), kRed);
      EXPECT_EQ(pg.At(47, 3), kGreen);
    }
  }
  GdiPlusMatrix* singular = nullptr;
  // The determinant is 1 * 4 - 2 * 2 = 0, so there is no inverse and no way back from a pixel to a
  // place in the tile.
  GdipCreateMatrix2(1, 2, 2, 4, 0, 0, &singular);
  GdiPlusBrush* brush = nullptr;
  GdipCreateTexture2(tile, GdipWrapMode::Tile, 0, 0, 2, 2, &brush);
  EXPECT_EQ(GdipSetTextureTransform(brush, singular), GdipStatus::InvalidParameter);
  EXPECT_EQ(GdipInvertMatrix(singular), GdipStatus::InvalidParameter);
  // A factor of zero would make the brush's transform singular in the same way.
  EXPECT_EQ(GdipScaleTextureTransform(brush, 0, 1, GdipMatrixOrder::Prepend), GdipStatus::InvalidParameter);
  // The part begins at (1, 1) and is 2 wide and 2 high, so it reaches beyond the 2 x 2 image.
  EXPECT_EQ(GdipCreateTexture2(tile, GdipWrapMode::Tile, 1, 1, 2, 2, &brush), GdipStatus::InvalidParameter);
  GdipDeleteBrush(brush);
  GdipDeleteMatrix(singular);
  GdipDisposeImage(tile);
}

// The three points are where the image's upper-left, upper-right and lower-left corners go; the
// fourth corner follows from them. Each pixel of the 2 x 2 image covers a 10 x 10 block of the
// target, and the probes are the middles of these blocks.
TEST(GdiPlus, ImagesIntoParallelograms) {
  GdiPlusImage* image = MakeImage(2, 2, {kRed, kGreen, kBlue, clBlack});
  Page pg(40, 40);
  // Mirrored: the image's upper-left corner is the target's upper-right one.
  const GdipPointF mirror[3] = {{30, 10}, {10, 10}, {30, 30}};
  ASSERT_EQ(GdipDrawImagePoints(pg.G, image, mirror, 3), GdipStatus::Ok);
  EXPECT_EQ(pg.At(25, 15), kRed);
  EXPECT_EQ(pg.At(15, 15), kGreen);
  EXPECT_EQ(pg.At(25, 25), kBlue);
  EXPECT_EQ(pg.At(5, 5), clWhite);
  // Turned a quarter: image x runs down the page, image y to the left.
  Page turned(40, 40);
  const GdipPointF quarter[3] = {{30, 10}, {30, 30}, {10, 10}};
  // At (25, 25) the way down from 10 to 30 is three quarters done, which is image column 1, and
  // the way left from 30 to 10 only one quarter, which is row 0: green.
  ASSERT_EQ(GdipDrawImagePoints(turned.G, image, quarter, 3), GdipStatus::Ok);
  EXPECT_EQ(turned.At(25, 15), kRed);
  EXPECT_EQ(turned.At(25, 25), kGreen);
  EXPECT_EQ(turned.At(15, 15), kBlue);
  // A flat parallelogram draws nothing and does not upset later drawing.
  const GdipPointF flat[3] = {{0, 0}, {10, 10}, {20, 20}};
  EXPECT_EQ(GdipDrawImagePoints(pg.G, image, flat, 3), GdipStatus::Ok);
  EXPECT_EQ(GdipDrawImageRect(pg.G, image, 0, 0, 4, 4), GdipStatus::Ok);
  EXPECT_EQ(pg.At(1, 1), kRed);
  GdipDisposeImage(image);
}

TEST(GdiPlus, ColourKeyAndConstantAlpha) {
  GdiPlusImage* image = MakeImage(2, 1, {kRed, kBlue});
  GdiPlusImageAttributes* key = nullptr;
  GdipCreateImageAttributes(&key);
  // The key removes colours whose parts each lie between those of the two bounds: red 0, green 0
  // and blue 240 to 255. Pure blue falls inside; pure red does not, as its red part is above 0.
  ASSERT_EQ(GdipSetImageAttributesColorKeys(key, GdipColorAdjustType::Bitmap, true, 0xFF0000F0, 0xFF0000FF),
            GdipStatus::Ok);
  Page pg(20, 10);
  const GdipPointF p[3] = {{0, 0}, {20, 0}, {0, 10}};
  ASSERT_EQ(GdipDrawImagePointsRect(pg.G, image, p, 3, 0, 0, 2, 1, GdipUnit::Pixel, key), GdipStatus::Ok);
  EXPECT_EQ(pg.At(5, 5), kRed);
  EXPECT_EQ(pg.At(15, 5), clWhite);

  GdiPlusImageAttributes* half = nullptr;
  GdipCreateImageAttributes(&half);
  GdipColorMatrix m;
  // Ones along the diagonal pass each channel through unchanged; replacing the fourth by a half
  // then scales the alpha alone.
  for (int i = 0; i < 5; ++i) m.M[i][i] = 1;
  m.M[3][3] = 0.5f;
  ASSERT_EQ(GdipSetImageAttributesColorMatrix(half, GdipColorAdjustType::Bitmap, true, &m, nullptr,
                                              GdipColorMatrixFlags::Default),
            GdipStatus::Ok);
  // The page starts fully transparent, so the alpha read back is that of the image alone: 255 *
  // 0.5 = 127.5, rounded to 128. The colour must read as full red, not as red darkened by its
  // alpha.
  Page clear(20, 10, TPixelFormat::pf32bit, clBlack, 0);
  ASSERT_EQ(GdipDrawImagePointsRect(clear.G, image, p, 3, 0, 0, 2, 1, GdipUnit::Pixel, half), GdipStatus::Ok);
  EXPECT_EQ(clear.AlphaAt(5, 5), 128);
  EXPECT_EQ(clear.At(5, 5), kRed);
  EXPECT_EQ(clear.AlphaAt(15, 5), 128);
  GdipDisposeImageAttributes(key);
  GdipDisposeImageAttributes(half);
  GdipDisposeImage(image);
}

// Colours are painted over each other on one page, so a probe that keeps an older colour proves
// that the clip held there. The region is taken before the clip is narrowed and must not follow
// the later change.
TEST(GdiPlus, ClipSurvivesRegionRoundTripAndCombines) {
  Page pg(40, 20);
  EndsAndMiddle paths;
  // Left or right, then saved.
  paths.ClipToTheEnds(pg);
  GdiPlusRegion* saved = nullptr;
  GdipCreateRegion(&saved);
  ASSERT_EQ(GdipGetClip(pg.G, saved), GdipStatus::Ok);
  GdipRectF bounds;
  GdipGetVisibleClipBounds(pg.G, &bounds);
  // The bounds enclose both ends, from 0 to 40, although the middle between them is clipped away.
  EXPECT_EQ(bounds.X, 0);
  EXPECT_EQ(bounds.Width, 40);
  // Narrowed by intersection: only 5-10 and 30-35 remain.
  GdipSetClipPath(pg.G, paths.Middle.P, GdipCombineMode::Intersect);
  FillAll(pg, kRed);
  EXPECT_EQ(pg.At(2, 5), clWhite);
  EXPECT_EQ(pg.At(7, 5), kRed);
  EXPECT_EQ(pg.At(20, 5), clWhite);
  EXPECT_EQ(pg.At(32, 5), kRed);
  EXPECT_EQ(pg.At(37, 5), clWhite);
  // Back to the saved clip.
  ASSERT_EQ(GdipSetClipRegion(pg.G, saved, GdipCombineMode::Replace), GdipStatus::Ok);
  FillAll(pg, kBlue);
  EXPECT_EQ(pg.At(2, 5), kBlue);
  // Still white: the middle was outside both clips used so far, until the clip is lifted below.
  EXPECT_EQ(pg.At(20, 5), clWhite);
  EXPECT_EQ(pg.At(37, 5), kBlue);
  // An everything-region lifts the clip.
  GdiPlusRegion* all = nullptr;
  GdipCreateRegion(&all);
  GdipSetClipRegion(pg.G, all, GdipCombineMode::Replace);
  FillAll(pg, kGreen);
  EXPECT_EQ(pg.At(20, 5), kGreen);
  GdipDeleteRegion(all);
  GdipDeleteRegion(saved);
}

TEST(GdiPlus, SavedStatesComeBackWithTheirClip) {
  Page pg(40, 20);
  EndsAndMiddle paths;
  // A clip that cairo cannot hold (kept as a mask), saved and drawn with.
  paths.ClipToTheEnds(pg);
  uint32_t outer = 0, inner = 0;
  ASSERT_EQ(GdipSaveGraphics(pg.G, &outer), GdipStatus::Ok);
  FillAll(pg, kGreen);
  // Changes the clip within the saved state. Restoring the outer state must undo this together
  // with the inner state saved after it.
  GdipSetClipPath(pg.G, paths.Middle.P, GdipCombineMode::Replace);
  ASSERT_EQ(GdipSaveGraphics(pg.G, &inner), GdipStatus::Ok);
  EXPECT_NE(inner, outer);
  FillAll(pg, kRed);
  EXPECT_EQ(pg.At(20, 5), kRed);
  ASSERT_EQ(GdipRestoreGraphics(pg.G, outer), GdipStatus::Ok);
  // Going back to the outer state discards the states saved since, so the inner token no longer
  // names one.
  EXPECT_EQ(GdipRestoreGraphics(pg.G, inner), GdipStatus::InvalidParameter);
  FillAll(pg, kBlue);
  EXPECT_EQ(pg.At(2, 5), kBlue);
  // The red painted under the middle clip remains, since the restored clip admits only the two
  // ends.
  EXPECT_EQ(pg.At(20, 5), kRed);
  EXPECT_EQ(pg.At(37, 5), kBlue);
}

// A blob of a curve and lines, as glyph outlines are, moved by (DX, DY).
void Blob(GdiPlusPath* P, float DX, float DY) {
  GdipStartPathFigure(P);
  GdipAddPathBezier(P, DX + 0.3f, DY + 1.6f, DX + 9.8f, DY - 2.1f, DX + 14.2f, DY + 7.7f, DX + 6.1f, DY + 12.4f);
  GdipAddPathLine(P, DX + 6.1f, DY + 12.4f, DX + 1.2f, DY + 9.35f);
  GdipClosePathFigure(P);
}

// Clips are applied to the surface as they are added, each paint adding
// only the steps its clip has beyond the clip drawn with last: whatever
// came between (saved states, restores, smoothing, masks), the pixels are
// those of the same clip set up anew.
TEST(GdiPlus, ClipsAddedStepByStepPaintAsTheWholeClipSetAnew) {
  // c: intersect with the next triangle; u: add the next triangle (a union,
  // which cairo cannot hold); s, r: save and restore; p: paint nothing
  // visible, which applies the clip; a: smoothing off and on.
  const struct {
    const char* Name;
    const char* Steps;
  } cases[] = {
      {"nested, each painted", "cpcpcpcpcp"},
      {"nested in saved states", "scpscpscpscpr"},
      {"restored, then narrowed again", "scpscpscprcpcp"},
      {"saved before its clip was drawn with", "cpcscprp"},
      {"smoothing changed between", "cpcpacpcp"},
      {"after a mask", "cpupcpcp"},
  };
  // Each index moves the corners by another 1.5 pixels or a fraction of that. The slanted edges
  // thus cross pixels at other places for each step, and a clip applied twice or left out changes
  // the smoothed edge.
  const auto triangle = [](PathHolder& P, int32_t I) {
    const float d = 1.5f * static_cast<float>(I);
    GdipStartPathFigure(P.P);
    GdipAddPathLine(P.P, d, d, 60 - d / 2, 2 + d / 3);
    GdipAddPathLine(P.P, 60 - d / 2, 2 + d / 3, 25, 40 - d);
    GdipClosePathFigure(P.P);
  };
  for (const auto& c : cases) {
    // One page goes through the steps; the other receives just the resulting clip and has drawn
    // nothing before.
    Page stepwise(60, 40), anew(60, 40);
    GdipSetSmoothingMode(stepwise.G, GdipSmoothingMode::AntiAlias);
    GdipSetSmoothingMode(anew.G, GdipSmoothingMode::AntiAlias);
    std::vector<uint32_t> saved;
    int32_t shapes = 0;
    for (const char* op = c.Steps; *op != 0; ++op) {
      switch (*op) {
        case 'c':
        case 'u': {
          PathHolder shape(GdipFillMode::Winding);
          triangle(shape, shapes++);
          GdipSetClipPath(stepwise.G, shape.P, *op == 'c' ? GdipCombineMode::Intersect : GdipCombineMode::Union);
          break;
        }
        // emplace_back returns the new element, so the state's token is written straight into the
        // list. Restoring takes tokens from the end, the innermost state first.
        case 's': GdipSaveGraphics(stepwise.G, &saved.emplace_back()); break;
        case 'r':
          GdipRestoreGraphics(stepwise.G, saved.back());
          saved.pop_back();
          break;
        case 'p': {
          GdiPlusBrush* clear = nullptr;
          // Colour 0 is fully transparent: the fill changes no pixel, but it makes the graphics
          // object apply its current clip.
          GdipCreateSolidFill(0, &clear);
          PathHolder all;
          all.Rect(0, 0, 60, 40);
          GdipFillPath(stepwise.G, clear, all.P);
          GdipDeleteBrush(clear);
          break;
        }
        case 'a':
          // The setting ends as it began; what is tested is that a change in between does not
          // upset the clip already applied.
          GdipSetSmoothingMode(stepwise.G, GdipSmoothingMode::None);
          GdipSetSmoothingMode(stepwise.G, GdipSmoothingMode::AntiAlias);
          break;
      }
    }
    // The region carries the final clip across to the other page and can go before the painting,
    // since that page then has the clip.
    GdiPlusRegion* clip = nullptr;
    GdipCreateRegion(&clip);
    GdipGetClip(stepwise.G, clip);
    GdipSetClipRegion(anew.G, clip, GdipCombineMode::Replace);
    GdipDeleteRegion(clip);
    FillAll(stepwise, kBlue);
    FillAll(anew, kBlue);
    int32_t painted = 0, differ = 0;
    for (int32_t y = 0; y < 40; ++y) {
      for (int32_t x = 0; x < 60; ++x) {
        painted += stepwise.At(x, y) != clWhite ? 1 : 0;
        differ += stepwise.At(x, y) != anew.At(x, y) ? 1 : 0;
      }
    }
    // Without this check two empty pages would agree as well and the comparison would prove
    // nothing.
    EXPECT_GT(painted, 20) << c.Name;
    EXPECT_EQ(differ, 0) << c.Name;
  }
}

// Intersecting a box with itself leaves the same box, so the pixels can be checked as for a single
// step while the clip's history grows very long. Freeing such a chain by one nested call per step
// could exhaust the stack.
TEST(GdiPlus, AClipOfHundredsOfThousandsOfStepsIsKeptAndFreedInOnePiece) {
  Page pg(20, 20);
  PathHolder box;
  box.Rect(2, 2, 18, 18);
  uint32_t state = 0;
  GdipSaveGraphics(pg.G, &state);
  for (int32_t i = 0; i < 200000; ++i) GdipSetClipPath(pg.G, box.P, GdipCombineMode::Intersect);
  // A region holds it as the saved state does: shared, not copied.
  GdiPlusRegion* region = nullptr;
  GdipCreateRegion(&region);
  GdipGetClip(pg.G, region);
  FillAll(pg, kRed);
  EXPECT_EQ(pg.At(10, 10), kRed);
  EXPECT_EQ(pg.At(1, 1), clWhite);
  // The graphics object lets go of the long clip here while the region still holds it; deleting
  // the region at the end releases the last hold.
  GdipRestoreGraphics(pg.G, state);
  FillAll(pg, kBlue);
  EXPECT_EQ(pg.At(1, 1), kBlue);
  GdipDeleteRegion(region);
}

TEST(GdiPlus, MaskPaintsWhatThePathFillWouldThroughTheClip) {
  for (GdipPixelOffsetMode offset : {GdipPixelOffsetMode::Half, GdipPixelOffsetMode::None}) {
    Page byPath(40, 30), byMask(40, 30);
    // The clip's edge between pixel columns 17 and 18 however pixels are centred.
    PathHolder clip;
    // With the Half offset, column 18 covers 18 to 19. With None, pixel centres lie on whole
    // numbers and the column covers 17.5 to 18.5, so the clip has to end half a pixel earlier.
    clip.Rect(0, 0, offset == GdipPixelOffsetMode::Half ? 18.0f : 17.5f, 30);
    for (Page* pg : {&byPath, &byMask}) {
      GdipSetSmoothingMode(pg->G, GdipSmoothingMode::AntiAlias);
      GdipSetPixelOffsetMode(pg->G, offset);
      GdipSetClipPath(pg->G, clip.P, GdipCombineMode::Replace);
    }
    GdiPlusBrush* brush = nullptr;
    // An alpha of 0xC0 makes the fill blend with the white page, so coverage and colour both enter
    // the comparison.
    ASSERT_EQ(GdipCreateSolidFill(0xC0FF0000u, &brush), GdipStatus::Ok);
    PathHolder placed(GdipFillMode::Winding), atOrigin(GdipFillMode::Winding);
    Blob(placed.P, 9, 11);
    Blob(atOrigin.P, 0, 0);
    ASSERT_EQ(GdipFillPath(byPath.G, brush, placed.P), GdipStatus::Ok);
    GdiPlusMask* mask = nullptr;
    ASSERT_EQ(GdipCreatePathMask(byMask.G, atOrigin.P, -2, -3, 19, 19, &mask), GdipStatus::Ok);
    // The mask's corner stands for (-2, -3) of the path. Placing that corner at (7, 8) puts the
    // path's origin at (9, 11), where the other page has its blob.
    ASSERT_EQ(GdipFillMask(byMask.G, brush, mask, 9 - 2, 11 - 3), GdipStatus::Ok);
    int32_t painted = 0;
    for (int32_t y = 0; y < 30; ++y) {
      for (int32_t x = 0; x < 40; ++x) {
        const TColor a = byPath.At(x, y), b = byMask.At(x, y);
        painted += a != clWhite ? 1 : 0;
        // The two routes may round differently by one level. Red needs no comparison: red paint on
        // white leaves that channel full in both.
        ASSERT_LE(std::abs(GetGValue(a) - GetGValue(b)), 1) << x << "," << y;
        ASSERT_LE(std::abs(GetBValue(a) - GetBValue(b)), 1) << x << "," << y;
      }
    }
    EXPECT_GT(painted, 50);
    // Column 18, inside the shape, lies beyond the clip.
    EXPECT_NE(byMask.At(16, 16), clWhite);
    EXPECT_EQ(byMask.At(18, 16), clWhite);
    // A clip that needs a mask of its own refuses, painting nothing.
    PathHolder other;
    other.Rect(30, 0, 40, 30);
    GdipSetClipPath(byMask.G, other.P, GdipCombineMode::Union);
    // A union of two rectangles that lie apart is the kind of clip meant here. The probe at (33,
    // 15) lies within the added part, so its white shows that nothing was painted before the
    // refusal.
    EXPECT_EQ(GdipFillMask(byMask.G, brush, mask, 28, 5), GdipStatus::WrongState);
    EXPECT_EQ(byMask.At(33, 15), clWhite);
    GdipDeleteMask(mask);
    GdipDeleteBrush(brush);
  }
}

TEST(GdiPlus, ABandOfRowsDrawsWithClipMasksWhereTheyLieOnThePage) {
  // A clip that needs a mask of its own (a union of shapes), drawn on the
  // whole 40 x 30 page and on bands of it whose surfaces are moved up by
  // their first row: every band holds the page's rows.
  const auto draw = [](cairo_surface_t* Surface) {
    TCanvas canvas(Surface);
    GdiPlusGraphics* g = nullptr;
    EXPECT_EQ(GdipCreateFromHDC(canvas.Handle(), &g), GdipStatus::Ok);
    GdipSetSmoothingMode(g, GdipSmoothingMode::AntiAlias);
    PathHolder slant, box;
    GdipStartPathFigure(slant.P);
    GdipAddPathLine(slant.P, 2.3f, 1.7f, 37.1f, 12.2f);
    GdipAddPathLine(slant.P, 30.4f, 28.9f, 2.3f, 1.7f);
    GdipClosePathFigure(slant.P);
    box.Rect(5.5f, 14.2f, 20.7f, 26.6f);
    GdipSetClipPath(g, slant.P, GdipCombineMode::Replace);
    GdipSetClipPath(g, box.P, GdipCombineMode::Union);
    GdiPlusBrush* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(Opaque(kBlue), &brush), GdipStatus::Ok);
    PathHolder all;
    all.Rect(-5, -5, 50, 50);
    EXPECT_EQ(GdipFillPath(g, brush, all.P), GdipStatus::Ok);
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(g);
  };
  // Returns the 40 pixels of a row as 160 bytes, without any padding of the stride. The surface is
  // flushed first because its memory is read directly.
  const auto row = [](cairo_surface_t* S, int32_t Y) {
    cairo_surface_flush(S);
    const uint8_t* first = cairo_image_surface_get_data(S) +
                           static_cast<ptrdiff_t>(Y) * cairo_image_surface_get_stride(S);
    return std::vector<uint8_t>(first, first + 40 * 4);
  };
  SurfacePtr whole = NewSurface(40, 30);
  FillSurface(whole.get(), 0xFFFFFFFFu);
  draw(whole.get());
  int32_t painted = 0;
  for (int32_t y = 0; y < 30; ++y) painted += row(whole.get(), y) != std::vector<uint8_t>(160, 0xFF);
  EXPECT_GT(painted, 20);
  // The bands begin at the page's first row, at two places within it, and at row 23, whose seven
  // rows end exactly with the page's last row, 29.
  for (const int32_t top : {0, 7, 11, 23}) {
    SurfacePtr band = NewSurface(40, 7);
    FillSurface(band.get(), 0xFFFFFFFFu);
    // The negative offset lifts the page, so its row `top` lands in the band's row 0. The drawing
    // code itself uses page coordinates throughout.
    cairo_surface_set_device_offset(band.get(), 0, -top);
    draw(band.get());
    for (int32_t y = 0; y < 7 && top + y < 30; ++y) EXPECT_EQ(row(band.get(), y), row(whole.get(), top + y)) << top + y;
  }
}

TEST(GdiPlus, OpaqueImagesDrawTheBytesTheSameImageWithAlphaDraws) {
  // Images taken over or shared as opaque are drawn through a view without
  // alpha; every byte must be what the same pixels give when blended. Noise
  // of odd sizes, drawn grown, shrunk, mirrored, turned and slanted, with
  // each filter, through no clip, a rectangle or a clip of two parts, on a
  // band of a page whose pixels are partly transparent.
  std::mt19937 random(4711);
  // The generator is shared by all calls and starts from a fixed seed, so each image differs from
  // the one before but a failure can be repeated.
  const auto noise = [&](int32_t W, int32_t H, bool Hole) {
    Bitmap b;
    std::string error;
    EXPECT_TRUE(b.SetSize(W, H, TPixelFormat::pf32bit, error));
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) b.SetPixel(x, y, random() & 0xFFFFFF, 255);
    // One see-through pixel: the image is then blended as it always was.
    if (Hole) b.SetPixel(W / 2, H / 2, kRed, 0);
    return b;
  };
  // Points are given on the page, not on the band; Top is the page row that becomes the band's
  // first row.
  struct Case {
    int32_t W, H;
    GdipPointF Points[3];
    GdipInterpolationMode Filter;
    int Clip;  // none, a rectangle, two parts
    int32_t Top;
  };
  using IM = GdipInterpolationMode;
  const Case cases[] = {
      {7, 5, {{3.3f, 2.6f}, {36.9f, 2.6f}, {3.3f, 27.1f}}, IM::NearestNeighbor, 0, 0},
      {13, 17, {{-4.5f, 1.25f}, {41.7f, 1.25f}, {-4.5f, 33.8f}}, IM::NearestNeighbor, 1, 9},
      {61, 45, {{2.1f, 3.9f}, {30.2f, 3.9f}, {2.1f, 22.4f}}, IM::NearestNeighbor, 2, 4},
      {9, 11, {{35.5f, 30.5f}, {4.5f, 30.5f}, {35.5f, 0.5f}}, IM::NearestNeighbor, 0, 13},
      {9, 11, {{30.0f, 5.0f}, {30.0f, 28.0f}, {6.0f, 5.0f}}, IM::NearestNeighbor, 1, 0},
      {8, 8, {{5.0f, 2.0f}, {30.0f, 9.0f}, {1.0f, 27.0f}}, IM::NearestNeighbor, 0, 3},
      {13, 7, {{1.7f, 2.2f}, {38.4f, 2.2f}, {1.7f, 29.9f}}, IM::Bilinear, 2, 6},
      {40, 30, {{0.0f, 0.0f}, {40.0f, 0.0f}, {0.0f, 30.0f}}, IM::HighQualityBicubic, 1, 11},
  };
  const auto draw = [](GdiPlusImage* Image, const Case& C) {
    SurfacePtr band = NewSurface(40, 16);
    // Grey at half alpha, premultiplied.
    FillSurface(band.get(), 0x80404040u);
    cairo_surface_set_device_offset(band.get(), 0, -C.Top);
    {
      // The canvas lives in an inner block, so it is gone before the surface is flushed and its
      // bytes are copied.
      TCanvas canvas(band.get());
      GdiPlusGraphics* g = nullptr;
      EXPECT_EQ(GdipCreateFromHDC(canvas.Handle(), &g), GdipStatus::Ok);
      GdipSetSmoothingMode(g, GdipSmoothingMode::None);
      GdipSetPixelOffsetMode(g, GdipPixelOffsetMode::Half);
      GdipSetInterpolationMode(g, C.Filter);
      EndsAndMiddle parts;
      if (C.Clip == 1) GdipSetClipPath(g, parts.Middle.P, GdipCombineMode::Replace);
      if (C.Clip == 2) {
        GdipSetClipPath(g, parts.Left.P, GdipCombineMode::Replace);
        GdipSetClipPath(g, parts.Right.P, GdipCombineMode::Union);
      }
      EXPECT_EQ(GdipDrawImagePoints(g, Image, C.Points, 3), GdipStatus::Ok);
      GdipDeleteGraphics(g);
    }
    cairo_surface_flush(band.get());
    const uint8_t* data = cairo_image_surface_get_data(band.get());
    return std::vector<uint8_t>(data, data + static_cast<ptrdiff_t>(16) * cairo_image_surface_get_stride(band.get()));
  };
  for (const Case& c : cases) {
    // The plain pass compares opaque images with the blended route. The pass with a hole makes
    // sure that an image taken over with one transparent pixel is not treated as opaque.
    for (const bool hole : {false, true}) {
      const Bitmap pixels = noise(c.W, c.H, hole);
      GdiPlusImage* blended = nullptr;
      ASSERT_EQ(GdipCreateBitmapFromHBITMAP(&pixels, &blended), GdipStatus::Ok);
      const std::vector<uint8_t> expected = draw(blended, c);
      GdipDisposeImage(blended);
      GdiPlusImage* taken = nullptr;
      // Hands over a copy, as the pixels are needed again for the shared image.
      ASSERT_EQ(GdipCreateBitmapTakingBitmap(Bitmap(pixels), &taken), GdipStatus::Ok);
      EXPECT_EQ(draw(taken, c), expected) << c.W << " x " << c.H << " hole " << hole;
      GdipDisposeImage(taken);
      // The last route is for bitmaps that are opaque throughout, so one with a hole is not
      // offered to it.
      if (hole) continue;
      GdiPlusImage* shared = nullptr;
      ASSERT_EQ(GdipCreateBitmapSharingOpaque(std::make_shared<const Bitmap>(pixels), &shared), GdipStatus::Ok);
      EXPECT_EQ(draw(shared, c), expected) << c.W << " x " << c.H << " shared";
      GdipDisposeImage(shared);
    }
  }
  // An opaque image drawn on is no longer taken as opaque: cleared to
  // transparent, it leaves the band as it was.
  GdiPlusImage* drawnOn = nullptr;
  ASSERT_EQ(GdipCreateBitmapTakingBitmap(noise(7, 5, false), &drawnOn), GdipStatus::Ok);
  GdiPlusGraphics* g = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(drawnOn, &g), GdipStatus::Ok);
  EXPECT_EQ(GdipGraphicsClear(g, 0), GdipStatus::Ok);
  GdipDeleteGraphics(g);
  // The band's untouched colour as bytes: blue, green and red of 0x40, and 0x80 in every fourth
  // byte for the alpha. The first case has no clip and its top at 0, so a leftover opaque view
  // would show in the result.
  std::vector<uint8_t> bandBytes(static_cast<size_t>(16) * 40 * 4, 0x40);
  for (size_t i = 3; i < bandBytes.size(); i += 4) bandBytes[i] = 0x80;
  EXPECT_EQ(draw(drawnOn, cases[0]), bandBytes);
  GdipDisposeImage(drawnOn);
}

TEST(GdiPlus, MaskSizesOutsideTheBoundAreRefused) {
  Page pg(10, 10);
  PathHolder p;
  p.Rect(0, 0, 5, 5);
  GdiPlusMask* mask = nullptr;
  // A side must be at least 1 and must not reach 4097. One bad side is enough for a refusal, and
  // the output pointer stays null.
  for (auto [w, h] : {std::pair{0, 5}, {5, -1}, {4097, 5}, {5, 4097}}) {
    EXPECT_EQ(GdipCreatePathMask(pg.G, p.P, 0, 0, w, h, &mask), GdipStatus::InvalidParameter) << w << "x" << h;
  }
  EXPECT_EQ(mask, nullptr);
}

TEST(GdiPlus, HostileValuesNeverReachTheSurface) {
  Page pg(20, 20);
  PathHolder huge;
  huge.Rect(-1e30f, -1e30f, 1e30f, 1e30f);
  // The corners lie far beyond what a surface can address; they must be limited in such a way that
  // the page is still covered.
  Fill(pg, huge.P, kRed);
  EXPECT_EQ(pg.At(10, 10), kRed);
  GdiPlusPen* pen = nullptr;
  EXPECT_EQ(GdipCreatePen1(Opaque(kRed), std::numeric_limits<float>::infinity(), GdipUnit::Pixel, &pen),
            GdipStatus::InvalidParameter);
  EXPECT_EQ(GdipCreatePen1(Opaque(kRed), -1, GdipUnit::Pixel, &pen), GdipStatus::InvalidParameter);
  GdiPlusImage* image = nullptr;
  EXPECT_EQ(GdipCreateBitmapFromScan0(40000, 1, 0, GdipPixelFormat::Format32bppARGB, nullptr, &image),
            GdipStatus::InvalidParameter);
  // Four bytes are too few for a row of four 32-bit pixels, but without pixel data the stride is
  // of no consequence and the image is made.
  EXPECT_EQ(GdipCreateBitmapFromScan0(4, 4, 4, GdipPixelFormat::Format32bppARGB, nullptr, &image), GdipStatus::Ok);
  const GdipPointF nan[3] = {{std::nanf(""), 0}, {1, 0}, {0, 1}};
  // Drawing to a point that is not a number succeeds and does nothing harmful, whereas the pen and
  // the oversized image above are refused when they are made.
  EXPECT_EQ(GdipDrawImagePoints(pg.G, image, nan, 3), GdipStatus::Ok);
  EXPECT_EQ(GdipDrawImageRect(pg.G, image, 0, 0, 1e30f, 1e30f), GdipStatus::Ok);
  GdipDisposeImage(image);
  // Cairo keeps an error once it has occurred and ignores later drawing, so a fill that still
  // works shows that none of the values above got through to it.
  FillAll(pg, kBlue);
  EXPECT_EQ(pg.At(10, 10), kBlue);
}

TEST(GdiPlus, EncodersByMimeTypeRoundTrip) {
  EXPECT_EQ(LoadGDIPlus(), 3);
  EXPECT_EQ(GDIPlusStatus(), 3);
  GdipGuid clsid;
  // The lookup respects letter case: the same type in small letters is found below.
  EXPECT_FALSE(GetGDIPlusEncoderClsid(u"image/PNG", clsid));
  std::vector<TColor> halves;  // red left, blue right: wide enough for lossy coding
  for (int i = 0; i < 16 * 8; ++i) halves.push_back(i % 16 < 8 ? kRed : kBlue);
  GdiPlusImage* image = MakeImage(16, 8, halves);
  // Gives the image a resolution of its own, so the value read back must have come through the
  // file.
  GdipBitmapSetResolution(image, 300, 300);
  for (const char16_t* mime : {u"image/bmp", u"image/png", u"image/jpeg", u"image/tiff", u"image/gif"}) {
    SCOPED_TRACE(std::string(mime, mime + std::char_traits<char16_t>::length(mime)));
    ASSERT_TRUE(GetGDIPlusEncoderClsid(mime, clsid));
    TMemoryStream stream;
    ASSERT_EQ(GdipSaveImageToStream(image, &stream, &clsid, nullptr), GdipStatus::Ok);
    // Writing leaves the position behind the data; loading reads from the current position.
    stream.SetPosition(0);
    GdiPlusImage* back = nullptr;
    ASSERT_EQ(GdipLoadImageFromStream(&stream, &back), GdipStatus::Ok);
    uint32_t w = 0, h = 0;
    GdipGetImageWidth(back, &w);
    GdipGetImageHeight(back, &h);
    EXPECT_EQ(w, 16u);
    EXPECT_EQ(h, 8u);
    float dpi = 0;
    GdipGetImageHorizontalResolution(back, &dpi);
    // A GIF file has no field for a resolution. Formats that count whole pixels per metre store
    // 300 dpi as 11811, which reads back slightly below 300, hence the tolerance.
    if (std::u16string_view(mime) != u"image/gif") {
      EXPECT_NEAR(dpi, 300, 0.5);
    }
    Page pg(16, 8);
    GdipDrawImageI(pg.G, back, 0, 0);
    const TColor blue = pg.At(13, 4);
    // The bounds are loose because JPEG alters colours, and the probes keep away from the edge
    // between the halves at x = 8.
    EXPECT_GT(GetRValue(pg.At(2, 4)), 200);
    EXPECT_GT(GetBValue(blue), 200);
    EXPECT_LT(GetRValue(blue), 60);
    // A graphic holding the same bytes loads the same picture without a copy of them.
    Graphic encoded;
    std::string error;
    ASSERT_TRUE(encoded.LoadFromBytes(stream.Data(), error));
    GdiPlusImage* shared = nullptr;
    ASSERT_EQ(GdipLoadImageFromGraphic(encoded, &shared), GdipStatus::Ok);
    float sharedDpi = 0;
    GdipGetImageHorizontalResolution(shared, &sharedDpi);
    EXPECT_EQ(sharedDpi, dpi);
    Page sharedPg(16, 8);
    GdipDrawImageI(sharedPg.G, shared, 0, 0);
    // Both pictures are decoded from the same bytes, so here even a lossy format has to agree
    // exactly.
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(sharedPg.At(x, y), pg.At(x, y)) << x << "," << y;
    GdipDisposeImage(shared);
    GdipDisposeImage(back);
  }
  EXPECT_FALSE(GetGDIPlusEncoderClsid(u"image/x-unknown", clsid));
  GdiPlusImage* none = nullptr;
  EXPECT_EQ(GdipLoadImageFromGraphic(Graphic(), &none), GdipStatus::UnknownImageFormat);
  GdipGuid unknown{};
  TMemoryStream stream;
  EXPECT_NE(GdipSaveImageToStream(image, &stream, &unknown, nullptr), GdipStatus::Ok);
  GdipDisposeImage(image);
  UnloadGDIPlus();
  EXPECT_EQ(GDIPlusStatus(), 0);
}

TEST(GdiPlus, BitmapsSavedAsJPEGAsThroughTheirImages) {
  struct Case {
    TPixelFormat Format;
    int32_t PelsPerMeter;
    uint32_t Quality;
  };
  // The rows vary pixel format, resolution and quality. 11811 pixels per metre is 300 dpi, 3780 is
  // about 96 dpi, and a value of 0 states no resolution. A quality of 250 is beyond the scale of
  // 100, and both routes have to deal with it alike.
  for (const Case c : {Case{TPixelFormat::pf24bit, 0, 95}, Case{TPixelFormat::pf24bit, 11811, 40},
                       Case{TPixelFormat::pf24bit, 3780, 250}, Case{TPixelFormat::pf32bit, 0, 95},
                       Case{TPixelFormat::pf8bit, 0, 75}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.Format) << " " << c.PelsPerMeter << " " << c.Quality);
    Bitmap b;
    std::string error;
    ASSERT_TRUE(b.SetSize(13, 5, c.Format, error));
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 13; ++x) {
        // The products stay within a byte: 12 * 19 = 228 and 4 * 50 = 200. The index is set as
        // well, for the format that holds palette entries instead of colours.
        b.SetPixel(x, y, RGB(static_cast<uint8_t>(x * 19), static_cast<uint8_t>(y * 50), 90), 200);
        b.SetIndex(x, y, static_cast<uint8_t>(x + y));
      }
    b.XPelsPerMeter = c.PelsPerMeter;
    GdiPlusImage* image = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(&b, &image), GdipStatus::Ok);
    GdipGuid clsid;
    ASSERT_TRUE(GetGDIPlusEncoderClsid(u"image/jpeg", clsid));
    // The parameter holds the address of the quality, not its value, so the case must outlive the
    // call that saves.
    const GdipEncoderParameter parameter{EncoderQuality, 1, GdipEncoderParameterValueType::Long, &c.Quality};
    const GdipEncoderParameters parameters{1, &parameter};
    TMemoryStream stream;
    ASSERT_EQ(GdipSaveImageToStream(image, &stream, &clsid, &parameters), GdipStatus::Ok);
    GdipDisposeImage(image);
    std::string direct;
    ASSERT_TRUE(SaveBitmapAsJPEG(b, c.Quality, direct));
    // Byte for byte the same file, headers and resolution included, not merely the same picture.
    EXPECT_EQ(direct, stream.Data());
  }
  std::string none;
  EXPECT_FALSE(SaveBitmapAsJPEG(Bitmap(), 95, none));
}

TEST(GdiPlus, DamagedTwentyFourBitFilesAreRefusedWhole) {
  Bitmap source;
  std::string error;
  ASSERT_TRUE(source.SetSize(5, 3, TPixelFormat::pf24bit, error));
  const std::string good = source.SaveToBMP();
  // Overwrites four bytes of a copy, lowest byte first as BMP headers have them. Offset 10 holds
  // the start of the pixels, 18 the width and 22 the height.
  const auto patched = [&](size_t At, uint32_t Value) {
    std::string file = good;
    for (size_t i = 0; i < 4; ++i) file[At + i] = static_cast<char>(Value >> (8 * i));
    return file;
  };
  // Rows are padded to a multiple of 4 bytes: five pixels take 15 bytes, stored as 16, so the file
  // holds 48 for its three rows. A width of 6 needs 20 a row, or 60, and a height of 4 needs 64. A
  // negative height means that the rows are stored from the top down.
  const struct {
    const char* Name;
    std::string File;
  } cases[] = {
      {"rows cut short", good.substr(0, good.size() - 1)},
      {"pixels said to start past the end", patched(10, static_cast<uint32_t>(good.size()) + 1)},
      {"wider than its rows", patched(18, 6)},
      {"taller than its rows", patched(22, 4)},
      {"taller than its rows, top-down", patched(22, static_cast<uint32_t>(-4))},
      {"beyond any surface", patched(18, 0x7FFFFFFF)},
      {"no width", patched(18, 0)},
  };
  size_t decoded = 0;
  for (const auto& c : cases) {
    Graphic g;
    std::string loadError;
    // A graphic reads its size from the headers only; decoding checks the rest.
    if (!g.LoadFromBytes(c.File, loadError)) continue;
    ++decoded;
    GdiPlusImage* image = nullptr;
    EXPECT_EQ(GdipLoadImageFromGraphic(g, &image), GdipStatus::UnknownImageFormat) << c.Name;
    EXPECT_EQ(image, nullptr) << c.Name;
  }
  // Files already refused on loading are passed over, so this makes sure that enough of them got
  // as far as the decoder.
  EXPECT_GE(decoded, 4u);
}

TEST(GdiPlus, FaxTIFFAndJPEGQualityParameters) {
  GdiPlusImage* image = MakeImage(16, 2, std::vector<TColor>(32, RGB(200, 200, 200)));
  Page dark(0 + 16, 2);
  GdiPlusGraphics* g = nullptr;
  // Draws into the image itself: the left half becomes a darker grey, 100 against 200, so that a
  // reduction to one bit has to tell the two apart.
  ASSERT_EQ(GdipGetImageGraphicsContext(image, &g), GdipStatus::Ok);
  PathHolder p;
  p.Rect(0, 0, 8, 2);
  GdiPlusBrush* brush = nullptr;
  GdipCreateSolidFill(Opaque(RGB(100, 100, 100)), &brush);
  GdipFillPath(g, brush, p.P);
  GdipDeleteBrush(brush);
  GdipDeleteGraphics(g);

  GdipGuid tiff;
  ASSERT_TRUE(GetGDIPlusEncoderClsid(u"image/tiff", tiff));
  const uint32_t g4 = 4, one = 1;
  const GdipEncoderParameter list[2] = {{EncoderCompression, 1, GdipEncoderParameterValueType::Long, &g4},
                                        {EncoderColorDepth, 1, GdipEncoderParameterValueType::Long, &one}};
  const GdipEncoderParameters parameters{2, list};
  TMemoryStream stream;
  ASSERT_EQ(GdipSaveImageToStream(image, &stream, &tiff, &parameters), GdipStatus::Ok);
  Bitmap fax;
  std::string error;
  ASSERT_TRUE(DecodeTIFF(stream.Data(), 0, fax, error)) << error;
  EXPECT_EQ(fax.PixelFormat(), TPixelFormat::pf1bit);
  // Grey of 100 turns black and grey of 200 white; a colour from the middle of each half is
  // checked.
  EXPECT_EQ(fax.Pixel(3, 1), clBlack);
  EXPECT_EQ(fax.Pixel(12, 1), clWhite);

  GdipGuid jpeg;
  ASSERT_TRUE(GetGDIPlusEncoderClsid(u"image/jpeg", jpeg));
  size_t sizes[2] = {};
  for (uint32_t quality : {10u, 100u}) {
    const GdipEncoderParameter q{EncoderQuality, 1, GdipEncoderParameterValueType::Long, &quality};
    const GdipEncoderParameters one1{1, &q};
    TMemoryStream out;
    ASSERT_EQ(GdipSaveImageToStream(image, &out, &jpeg, &one1), GdipStatus::Ok);
    // The comparison serves as the index: quality 10 goes to sizes[0] and 100 to sizes[1].
    sizes[quality == 100] = out.Data().size();
  }
  EXPECT_LT(sizes[0], sizes[1]);
  GdipDisposeImage(image);
}

TEST(GdiPlus, FramesOfMultiPageImages) {
  TMemoryStream stream;
  stream.LoadFromString(image_samples::ThreePageTIFF(20, 10));
  GdiPlusImage* image = nullptr;
  ASSERT_EQ(GdipLoadImageFromStream(&stream, &image), GdipStatus::Ok);
  uint32_t count = 0;
  ASSERT_EQ(GdipImageGetFrameCount(image, &FrameDimensionPage, &count), GdipStatus::Ok);
  EXPECT_EQ(count, 3u);
  // Frames are counted from 1 here: with three pages both 0 and 4 are out of range, and 3 is the
  // last page.
  EXPECT_EQ(SelectImageFrame(image, 0), GdipStatus::GenericError);
  EXPECT_EQ(SelectImageFrame(image, 4), GdipStatus::GenericError);
  ASSERT_EQ(SelectImageFrame(image, 3), GdipStatus::Ok);
  Page pg(20, 10);
  GdipDrawImageI(pg.G, image, 0, 0);
  EXPECT_EQ(pg.At(3, 5), RGB(30, 100, 200));
  GdipDisposeImage(image);

  TMemoryStream garbage;
  garbage.LoadFromString("not an image");
  EXPECT_EQ(GdipLoadImageFromStream(&garbage, &image), GdipStatus::UnknownImageFormat);
}

TEST(Gdi, PathsPaintPixelExact) {
  Bitmap b;
  std::string error;
  ASSERT_TRUE(b.SetSize(20, 20, TPixelFormat::pf24bit, error));
  {
    // The inner block ends the canvas before the bitmap's pixels are checked.
    TCanvas canvas(b);
    DeviceContext* dc = canvas.Handle();
    canvas.Brush.Color = kRed;
    canvas.Pen.Color = kBlue;
    canvas.Pen.Width = 1;
    // Between BeginPath and EndPath the calls only record the outline; nothing appears until the
    // path is filled or stroked.
    ASSERT_TRUE(BeginPath(dc));
    MoveToEx(dc, 2, 2, nullptr);
    LineTo(dc, 10, 2);
    LineTo(dc, 10, 10);
    LineTo(dc, 2, 10);
    CloseFigure(dc);
    EndPath(dc);
    ASSERT_TRUE(FillPath(dc));
    EXPECT_FALSE(FillPath(dc));  // the path was consumed
    BeginPath(dc);
    MoveToEx(dc, 0, 15, nullptr);
    LineTo(dc, 19, 15);
    EndPath(dc);
    StrokePath(dc);
    canvas.StretchDraw({12, 0, 20, 8}, b);  // the bitmap as it was: black
  }
  EXPECT_EQ(b.Pixel(2, 2), kRed);
  EXPECT_EQ(b.Pixel(9, 9), kRed);
  // The fill from 2 to 10 covers pixels 2 to 9, so the corner at (10, 10) is outside it.
  EXPECT_EQ(b.Pixel(10, 10), clBlack);
  EXPECT_EQ(b.Pixel(5, 15), kBlue);
  // A line one pixel wide colours just its own row; the rows above and below stay black.
  EXPECT_EQ(b.Pixel(5, 14), clBlack);
  EXPECT_EQ(b.Pixel(5, 16), clBlack);
  DeviceContext* memory = CreateCompatibleDC(nullptr);
  GdiPlusGraphics* g = nullptr;
  // A memory context has no pixels to draw on, so no graphics object can be made from it.
  EXPECT_EQ(GdipCreateFromHDC(memory, &g), GdipStatus::GenericError);
  EXPECT_TRUE(DeleteDC(memory));
}

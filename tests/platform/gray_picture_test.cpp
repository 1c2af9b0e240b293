#include "platform/drawing/gray_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/gdi.h"
#include "platform/drawing/graphic.h"

using namespace platform;

namespace {

// A picture of 1- or 8-bit noise whose palette holds Levels as greys.
std::shared_ptr<Bitmap> GrayNoise(int32_t Width, int32_t Height, TPixelFormat Format,
                                  const std::vector<uint8_t>& Levels, uint32_t Seed) {
  auto picture = std::make_shared<Bitmap>();
  std::string error;
  EXPECT_TRUE(picture->SetSize(Width, Height, Format, error));
  picture->Palette.clear();
  for (const uint8_t level : Levels) picture->Palette.push_back(RGB(level, level, level));
  uint32_t state = Seed;
  for (int32_t y = 0; y < Height; ++y) {
    for (size_t i = 0; i < picture->Stride(); ++i) {
      state = state * 1664525u + 1013904223u;
      picture->ScanLine(y)[i] = static_cast<uint8_t>(state >> 24);
    }
  }
  return picture;
}

struct TDrawCase {
  const char* Name;
  int32_t Width, Height;
  TPixelFormat Format;
  std::vector<uint8_t> Levels;
  int32_t OutWidth, OutHeight;
  // Scaled onto the whole bitmap, else drawn at its size at (X, Y).
  bool Scaled;
  int32_t X, Y;
  TColor Background;
};

// The draw of a case, with the drawing set up as pictures are placed.
TPictureDraw DrawOf(const TDrawCase& Case) {
  return [&Case](GdiPlusGraphics* To, GdiPlusImage* Picture) {
    GdipSetPixelOffsetMode(To, GdipPixelOffsetMode::Half);
    GdipSetInterpolationMode(To, GdipInterpolationMode::HighQualityBicubic);
    return Case.Scaled ? GdipDrawImageRectI(To, Picture, 0, 0, Case.OutWidth, Case.OutHeight)
                       : GdipDrawImageI(To, Picture, Case.X, Case.Y);
  };
}

// The case drawn the plain way: the picture as an image of colour pixels,
// over a 24-bit bitmap cleared to the background.
Bitmap DrawnInColour(const TDrawCase& Case, const std::shared_ptr<const Bitmap>& Picture) {
  Graphic graphic;
  std::string error;
  EXPECT_TRUE(graphic.LoadFromBitmap(Picture, error)) << error;
  GdiPlusImage* image = nullptr;
  EXPECT_EQ(GdipLoadImageFromGraphic(graphic, &image), GdipStatus::Ok);
  Bitmap result;
  EXPECT_TRUE(result.SetSize(Case.OutWidth, Case.OutHeight, TPixelFormat::pf24bit, error));
  {
    TCanvas canvas(result);
    GdiPlusGraphics* graphics = nullptr;
    EXPECT_EQ(GdipCreateFromHDC(canvas.Handle(), &graphics), GdipStatus::Ok);
    const GdipARGB opaque = 0xFF000000u | GetRValue(Case.Background) << 16 | GetGValue(Case.Background) << 8 |
                            GetBValue(Case.Background);
    EXPECT_EQ(GdipGraphicsClear(graphics, opaque), GdipStatus::Ok);
    EXPECT_EQ(DrawOf(Case)(graphics, image), GdipStatus::Ok);
    GdipDeleteGraphics(graphics);
  }
  GdipDisposeImage(image);
  return result;
}

}  // namespace

// The grey levels go through the drawing layer's filters as coverage: every
// byte must be the one the colour picture gives, whether the picture is
// shrunk (past the filter's widest kernel too), enlarged, nearly kept or
// moved, in black and white either way round, in other greys, and with
// indexes past the palette's end.
TEST(GrayPictureTest, PaintsTheBytesOfTheColourPicture) {
  const TDrawCase cases[] = {
      {"scan shrunk", 620, 437, TPixelFormat::pf1bit, {0, 255}, 198, 140, true, 0, 0, clWhite},
      {"scan of a page's size, of odd width",
       2101,
       2000,
       TPixelFormat::pf1bit,
       {0, 255},
       672,
       640,
       true,
       0,
       0,
       clWhite},
      {"scan shrunk past the whole-coverage bound",
       700,
       500,
       TPixelFormat::pf1bit,
       {0, 255},
       99,
       70,
       true,
       0,
       0,
       RGB(255, 255, 0)},
      {"scan inverted, enlarged", 97, 61, TPixelFormat::pf1bit, {255, 0}, 300, 187, true, 0, 0, RGB(200, 30, 90)},
      {"two greys, shrunk past the widest kernel",
       300,
       300,
       TPixelFormat::pf1bit,
       {64, 200},
       17,
       9,
       true,
       0,
       0,
       clWhite},
      {"grey ramp, nearly kept", 120, 80, TPixelFormat::pf8bit, {}, 119, 81, true, 0, 0, RGB(10, 250, 128)},
      {"grey ramp, moved", 90, 50, TPixelFormat::pf8bit, {}, 130, 70, false, 5, -3, RGB(0, 0, 255)},
      {"short palette", 64, 48, TPixelFormat::pf8bit, {255, 128, 30}, 40, 33, true, 0, 0, clWhite},
  };
  uint32_t seed = 7;
  for (const TDrawCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> levels = c.Levels;
    for (int i = 0; levels.empty() && i < 256; ++i) levels.push_back(static_cast<uint8_t>(255 - i));
    const std::shared_ptr<const Bitmap> picture = GrayNoise(c.Width, c.Height, c.Format, levels, ++seed);
    ASSERT_TRUE(HoldsGrayIndexes(*picture));
    const Bitmap colour = DrawnInColour(c, picture);
    // A stretch is painted both through the drawing layer and computed
    // without it.
    for (const bool stretched : {false, c.Scaled}) {
      SCOPED_TRACE(stretched ? "computed" : "drawn");
      Bitmap gray;
      const TGrayDrawExtent extent =
          c.Scaled ? TGrayDrawExtent{0,
                                     0,
                                     c.OutWidth,
                                     c.OutHeight,
                                     std::max({1.0, double(c.Width) / c.OutWidth, double(c.Height) / c.OutHeight}),
                                     stretched}
                   : TGrayDrawExtent{c.X, c.Y, c.X + c.Width, c.Y + c.Height, 1.0};
      ASSERT_TRUE(PaintGrayPicture(*picture, c.OutWidth, c.OutHeight, c.Background, DrawOf(c), extent, gray));
      ASSERT_EQ(gray.PixelFormat(), TPixelFormat::pf24bit);
      ASSERT_EQ(gray.Width(), colour.Width());
      ASSERT_EQ(gray.Height(), colour.Height());
      ASSERT_EQ(gray.Stride(), colour.Stride());
      for (int32_t y = 0; y < gray.Height(); ++y)
        ASSERT_EQ(0, std::memcmp(gray.ScanLine(y), colour.ScanLine(y), gray.Stride())) << "row " << y;
    }
  }
}

TEST(GrayPictureTest, LeavesColourAndDeepPicturesAlone) {
  const TDrawCase c{"", 8, 8, TPixelFormat::pf8bit, {}, 4, 4, true, 0, 0, clWhite};
  const std::shared_ptr<Bitmap> tinted = GrayNoise(8, 8, TPixelFormat::pf8bit, {0, 255}, 1);
  tinted->Palette[1] = RGB(255, 255, 254);
  auto deep = std::make_shared<Bitmap>();
  std::string error;
  ASSERT_TRUE(deep->SetSize(8, 8, TPixelFormat::pf24bit, error));
  for (const auto& picture : {tinted, deep}) {
    Bitmap out;
    EXPECT_FALSE(HoldsGrayIndexes(*picture));
    EXPECT_FALSE(PaintGrayPicture(*picture, 4, 4, clWhite, DrawOf(c), {0, 0, 4, 4, 2.0}, out));
    EXPECT_TRUE(out.Empty());
  }
}

// Stencil masks and placed images as the page shows them: drawn on the page
// bitmap, and handed out by the page's image list.
#include "pdf/render/listed_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "pdf/fonts/font_collection.h"
#include "pdf/render/image_list.h"
#include "pdf/render/renderer.h"
#include "platform/codecs/palette_widening.h"
#include "tests/pdf/render/render_fixture.h"
#include "tests/support/sample_images.h"

namespace {

using pdf::TPDFImageListItemCorner;
using platform::RGB;
using platform::TColor;

constexpr TColor kRed = RGB(255, 0, 0);
constexpr TColor kBlue = RGB(0, 0, 255);
constexpr TColor kWhite = RGB(255, 255, 255);

// Two 2 x 2 stencils of the same samples (0 1 / 1 1): /M0 with the default
// Decode paints the top-left sample only, /M1 with Decode [1 0] the other
// three. /M2 and /M3 are their twins whose data end after the first row.
// /Im1 is a 2 x 1 RGB image, red then blue.
rendertest::PageSpec MaskPage(const std::string& Content) {
  rendertest::PageSpec spec;
  spec.Resources = "/XObject << /M0 10 0 R /M1 11 0 R /Im1 12 0 R /M2 13 0 R /M3 14 0 R >>";
  spec.Streams[10] = {"/Subtype /Image /Width 2 /Height 2 /ImageMask true /BitsPerComponent 1", "\x40\xC0"};
  spec.Streams[11] = {"/Subtype /Image /Width 2 /Height 2 /ImageMask true /BitsPerComponent 1 /Decode [1 0]",
                      "\x40\xC0"};
  spec.Streams[12] = {"/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                      std::string("\xFF\x00\x00\x00\x00\xFF", 6)};
  spec.Streams[13] = {"/Subtype /Image /Width 2 /Height 2 /ImageMask true /BitsPerComponent 1", "\x40"};
  spec.Streams[14] = {"/Subtype /Image /Width 2 /Height 2 /ImageMask true /BitsPerComponent 1 /Decode [1 0]", "\x40"};
  spec.Content = Content;
  return spec;
}

// Each mask 100 x 100 points: upright, upright, upside down, mirrored.
const char* const kMasks =
    "1 0 0 rg q 100 0 0 100 100 600 cm /M0 Do Q q 100 0 0 100 300 600 cm /M1 Do Q "
    "q 100 0 0 -100 100 400 cm /M0 Do Q q -100 0 0 100 400 200 cm /M1 Do Q";

::testing::AssertionResult Near(TColor Actual, TColor Expected, int Tolerance = 24) {
  const auto close = [&](uint8_t A, uint8_t B) { return std::abs(int(A) - int(B)) <= Tolerance; };
  if (close(platform::GetRValue(Actual), platform::GetRValue(Expected)) &&
      close(platform::GetGValue(Actual), platform::GetGValue(Expected)) &&
      close(platform::GetBValue(Actual), platform::GetBValue(Expected))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << std::hex << "colour " << Actual << " instead of " << Expected;
}

platform::Bitmap ItemBitmap(const pdf::TPDFImageList& List, int32_t Index) {
  platform::Bitmap bitmap;
  std::string error;
  EXPECT_TRUE(bitmap.LoadFromBMP(List.ImageData(Index), error)) << error;
  return bitmap;
}

// The listed picture holds exactly these pixels, row by row from the top.
void ExpectPixels(const platform::Bitmap& Data, int32_t Width, int32_t Height, const std::vector<TColor>& Pixels) {
  ASSERT_EQ(Data.Width(), Width);
  ASSERT_EQ(Data.Height(), Height);
  for (int32_t i = 0; i < Width * Height; ++i) {
    EXPECT_EQ(Data.Pixel(i % Width, i / Width), Pixels[static_cast<size_t>(i)]) << "pixel " << i;
  }
}

pdf::TPDFDoublePoint Corner(const pdf::TPDFImageList& List, int32_t Index, TPDFImageListItemCorner C) {
  return {List.ImageCorner(Index, C, true), List.ImageCorner(Index, C, false)};
}

TEST(StencilMask, PaintsTheFillColourWhereItsDecodeSaysAndNothingBeyondItsEdges) {
  rendertest::RenderedPage page(
      MaskPage(std::string(kMasks) + " q 100 0 0 100 100 50 cm /M2 Do Q q 100 0 0 100 300 50 cm /M3 Do Q"),
      pdf::TPDFRenderDest::rdBitmap);
  ASSERT_TRUE(page.Renderer.ErrorDesc().empty()) << page.Renderer.ErrorDesc();
  struct Probe {
    int32_t X, Y;
    TColor Colour;
  };
  // clang-format off
  const Probe probes[] = {
      // /M0 upright at x 100..200, y 92..192: the top-left quarter only.
      {125, 117, kRed}, {175, 117, kWhite}, {125, 167, kWhite}, {175, 167, kWhite},
      // Its edge rows and columns: painted inside, untouched outside.
      {125, 92, kRed}, {125, 91, kWhite}, {100, 117, kRed}, {99, 117, kWhite},
      // /M1 with Decode [1 0] at x 300..400: all but the top-left quarter.
      {325, 117, kWhite}, {375, 117, kRed}, {325, 167, kRed}, {375, 167, kRed},
      {375, 191, kRed}, {375, 192, kWhite}, {399, 167, kRed}, {400, 167, kWhite},
      // /M0 upside down at y 392..492: its first row at the bottom.
      {125, 417, kWhite}, {125, 467, kRed}, {175, 467, kWhite}, {125, 491, kRed}, {125, 492, kWhite},
      // /M1 mirrored at x 300..400, y 492..592: the unpainted sample at the top right.
      {325, 517, kRed}, {375, 517, kWhite}, {325, 567, kRed}, {375, 567, kRed},
      // /M2 and /M3 at y 642..742: the row their data lack paints nothing.
      {125, 667, kRed}, {175, 667, kWhite}, {125, 717, kWhite}, {175, 717, kWhite},
      {325, 667, kWhite}, {375, 667, kRed}, {325, 717, kWhite}, {375, 717, kWhite},
  };
  // clang-format on
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << "(" << p.X << ", " << p.Y << ")");
    EXPECT_TRUE(Near(page.Drawing.Bitmap().Pixel(p.X, p.Y), p.Colour));
  }
}

TEST(StencilMask, ImageListHandsOutTheFillColourOnTransparencyTheWayThePageShowsIt) {
  rendertest::RenderedPage page(MaskPage(kMasks), pdf::TPDFRenderDest::rdImageList);
  ASSERT_EQ(page.List.ImageCount(), 4);
  struct Case {
    int32_t Index;
    // Alpha of the data's top-left, top-right, bottom-left, bottom-right pixel.
    uint8_t Alpha[4];
    pdf::TPDFDoublePoint TopLeft, BottomRight;
  };
  const Case cases[] = {
      {1, {255, 0, 0, 0}, {100, 700}, {200, 600}},
      {2, {0, 255, 255, 255}, {300, 700}, {400, 600}},
      {3, {0, 0, 255, 0}, {100, 400}, {200, 300}},
      {4, {255, 0, 255, 255}, {300, 300}, {400, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    const platform::Bitmap data = ItemBitmap(page.List, c.Index);
    ASSERT_EQ(data.PixelFormat(), platform::TPixelFormat::pf32bit);
    const int32_t xs[] = {0, 1, 0, 1}, ys[] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(data.Alpha(xs[i], ys[i]), c.Alpha[i]) << "pixel " << i;
      if (c.Alpha[i] == 255) {
        EXPECT_EQ(data.Pixel(xs[i], ys[i]), kRed) << "pixel " << i;
      }
    }
    const auto topLeft = Corner(page.List, c.Index, TPDFImageListItemCorner::icTopLeft);
    const auto bottomRight = Corner(page.List, c.Index, TPDFImageListItemCorner::icBottomRight);
    EXPECT_DOUBLE_EQ(topLeft.X, c.TopLeft.X);
    EXPECT_DOUBLE_EQ(topLeft.Y, c.TopLeft.Y);
    EXPECT_DOUBLE_EQ(bottomRight.X, c.BottomRight.X);
    EXPECT_DOUBLE_EQ(bottomRight.Y, c.BottomRight.Y);
  }
}

TEST(ListedPicture, MirroredTurnedAndOverhangingImagesAreListedAsThePageShowsThem) {
  struct Case {
    const char* Matrix;
    // The data's pixels, row by row from the top.
    int32_t Width, Height;
    std::vector<TColor> Pixels;
    pdf::TPDFDoublePoint TopLeft, BottomRight;
  };
  const Case cases[] = {
      {"100 0 0 50 100 100", 2, 1, {kRed, kBlue}, {100, 150}, {200, 100}},
      {"-100 0 0 50 200 100", 2, 1, {kBlue, kRed}, {100, 150}, {200, 100}},
      {"100 0 0 -50 100 150", 2, 1, {kRed, kBlue}, {100, 150}, {200, 100}},
      // A quarter turn anticlockwise: the first pixel at the bottom.
      {"0 100 -50 0 150 100", 1, 2, {kBlue, kRed}, {100, 200}, {150, 100}},
      // Clockwise, and turned over (the axes exchanged).
      {"0 -100 50 0 100 200", 1, 2, {kRed, kBlue}, {100, 200}, {150, 100}},
      {"0 100 50 0 100 100", 1, 2, {kBlue, kRed}, {100, 200}, {150, 100}},
      // Half of it past the page's right edge at 612.
      {"100 0 0 50 562 100", 1, 1, {kRed}, {562, 150}, {612, 100}},
      // Turned half a turn and reaching past the bottom edge.
      {"-100 0 0 -50 200 25", 2, 1, {kBlue, kRed}, {100, 25}, {200, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Matrix);
    rendertest::RenderedPage page(MaskPage(std::string("q ") + c.Matrix + " cm /Im1 Do Q"),
                                  pdf::TPDFRenderDest::rdImageList);
    ASSERT_EQ(page.List.ImageCount(), 1);
    EXPECT_EQ(page.List.ImagePixelWidth(1), c.Width);
    EXPECT_EQ(page.List.ImagePixelHeight(1), c.Height);
    ExpectPixels(ItemBitmap(page.List, 1), c.Width, c.Height, c.Pixels);
    const auto topLeft = Corner(page.List, 1, TPDFImageListItemCorner::icTopLeft);
    const auto bottomRight = Corner(page.List, 1, TPDFImageListItemCorner::icBottomRight);
    EXPECT_DOUBLE_EQ(topLeft.X, c.TopLeft.X);
    EXPECT_DOUBLE_EQ(topLeft.Y, c.TopLeft.Y);
    EXPECT_DOUBLE_EQ(bottomRight.X, c.BottomRight.X);
    EXPECT_DOUBLE_EQ(bottomRight.Y, c.BottomRight.Y);
  }
}

TEST(ListedPicture, MaskedImagesAreListedOverWhiteAsThePageShowsThem) {
  const std::string rgb = "/Subtype /Image /ColorSpace /DeviceRGB /BitsPerComponent 8 ";
  const std::string gray = "/Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 8 ";
  const std::string red("\xFF\x00\x00", 3), black("\x00\x00\x00", 3);
  const std::string greyJPEG = testsupport::WriteJPEG(8, 8, 1, std::string(64, '\x40'), 100, false);
  constexpr TColor kPink = RGB(255, 127, 127), kGrey = RGB(0x40, 0x40, 0x40);
  struct Case {
    const char* Name;
    std::string Image, Data;
    // The mask, object 11, when there is one.
    std::string Mask, MaskData;
    // The data's size and its first pixels, row by row from the top.
    int32_t Width, Height;
    std::vector<TColor> Pixels;
    int Tolerance;
  };
  // clang-format off
  const Case cases[] = {
      {"soft mask", rgb + "/Width 4 /Height 1 /SMask 11 0 R", red + red + red + red, gray + "/Width 4 /Height 1",
       "\xFF\xFF\x80\x00", 4, 1, {kRed, kRed, kPink, kWhite}, 0},
      {"soft mask of half the size", rgb + "/Width 4 /Height 2 /SMask 11 0 R", red + red + red + red + red + red + red + red,
       gray + "/Width 2 /Height 1", std::string("\xFF\x00", 2), 4, 2,
       {kRed, kRed, kWhite, kWhite, kRed, kRed, kWhite, kWhite}, 0},
      {"soft mask larger than its image", rgb + "/Width 1 /Height 1 /SMask 11 0 R", red, gray + "/Width 4 /Height 1",
       std::string("\x00\xFF\xFF\x00", 4), 4, 1, {kWhite, kRed, kRed, kWhite}, 0},
      {"stencil as the mask", rgb + "/Width 4 /Height 1 /Mask 11 0 R", red + black + black + red,
       "/Subtype /Image /Width 4 /Height 1 /ImageMask true /BitsPerComponent 1", "\x60", 4, 1,
       {kRed, kWhite, kWhite, kRed}, 0},
      {"colour key", rgb + "/Width 4 /Height 1 /Mask [0 10 0 10 0 10]", red + black + black + red, "", "", 4, 1,
       {kRed, kWhite, kWhite, kRed}, 0},
      {"colour key of an indexed image",
       "/Subtype /Image /ColorSpace [/Indexed /DeviceRGB 1 <FF0000 000000>] /BitsPerComponent 8 /Width 4 /Height 1 "
       "/Mask [1 1]",
       std::string("\x00\x01\x01\x00", 4), "", "", 4, 1, {kRed, kWhite, kWhite, kRed}, 0},
      {"JPEG with a soft mask", gray + "/Width 8 /Height 8 /Filter /DCTDecode /SMask 11 0 R", greyJPEG,
       gray + "/Width 2 /Height 1", std::string("\xFF\x00", 2), 8, 8,
       {kGrey, kGrey, kGrey, kGrey, kWhite, kWhite, kWhite, kWhite}, 2},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    rendertest::PageSpec spec;
    spec.Resources = "/XObject << /Im1 10 0 R >>";
    spec.Streams[10] = {c.Image, c.Data};
    if (!c.Mask.empty()) spec.Streams[11] = {c.Mask, c.MaskData};
    spec.Content = "q 100 0 0 100 100 100 cm /Im1 Do Q";
    rendertest::RenderedPage page(spec, pdf::TPDFRenderDest::rdImageList);
    ASSERT_EQ(page.List.ImageCount(), 1);
    EXPECT_EQ(page.List.ImageType(1), pdf::TPDFImageListItemType::nitBMP);
    EXPECT_EQ(page.List.ImagePixelWidth(1), c.Width);
    const platform::Bitmap data = ItemBitmap(page.List, 1);
    ASSERT_EQ(data.Width(), c.Width);
    ASSERT_EQ(data.Height(), c.Height);
    EXPECT_EQ(data.PixelFormat(), platform::TPixelFormat::pf24bit);
    for (int32_t i = 0; i < static_cast<int32_t>(c.Pixels.size()); ++i) {
      EXPECT_TRUE(Near(data.Pixel(i % c.Width, i / c.Width), c.Pixels[static_cast<size_t>(i)], c.Tolerance))
          << "pixel " << i;
    }
    EXPECT_DOUBLE_EQ(page.List.ImageCorner(1, TPDFImageListItemCorner::icTopLeft, false), 200);
  }
}

TEST(ListedPicture, MaskThatHidesNothingKeepsTheNativeData) {
  const std::string jpeg = testsupport::WriteJPEG(8, 8, 1, std::string(64, '\x40'), 100, false);
  rendertest::PageSpec spec;
  spec.Resources = "/XObject << /Im1 10 0 R >>";
  spec.Streams[10] = {
      "/Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 8 /Width 8 /Height 8 "
      "/Filter /DCTDecode /SMask 11 0 R",
      jpeg};
  spec.Streams[11] = {"/Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 8 /Width 2 /Height 1", "\xFF\xFF"};
  spec.Content = "q 100 0 0 100 100 100 cm /Im1 Do Q";
  rendertest::RenderedPage page(spec, pdf::TPDFRenderDest::rdImageList);
  ASSERT_EQ(page.List.ImageCount(), 1);
  EXPECT_EQ(page.List.ImageType(1), pdf::TPDFImageListItemType::nitJPEG);
  EXPECT_EQ(page.List.ImageData(1), jpeg);
}

}  // namespace

TEST(ListedPicture, PicturesOfATurnedPageAreListedUprightAsTheViewerShowsThePage) {
  // /Im1 is red then blue from left to right in the page's own space, 100 x 50
  // points; its corners stay in that space, named as the picture shows them.
  struct Case {
    const char* Rotate;
    const char* Matrix;
    int32_t Width, Height;
    std::vector<TColor> Pixels;
    pdf::TPDFDoublePoint TopLeft, BottomRight;
  };
  const Case cases[] = {
      // Shown a quarter turn clockwise (so too by /Rotate -270): red above
      // blue, the picture's top towards the page's left edge.
      {"90", "100 0 0 50 100 100", 1, 2, {kRed, kBlue}, {100, 100}, {200, 150}},
      {"-270", "100 0 0 50 100 100", 1, 2, {kRed, kBlue}, {100, 100}, {200, 150}},
      {"180", "100 0 0 50 100 100", 2, 1, {kBlue, kRed}, {200, 100}, {100, 150}},
      {"270", "100 0 0 50 100 100", 1, 2, {kBlue, kRed}, {200, 150}, {100, 100}},
      // Drawn a quarter turn anticlockwise on a page shown a quarter turn
      // clockwise: upright as it is.
      {"90", "0 100 -50 0 150 100", 2, 1, {kRed, kBlue}, {100, 100}, {150, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Rotate) + " " + c.Matrix);
    rendertest::PageSpec spec = MaskPage(std::string("q ") + c.Matrix + " cm /Im1 Do Q");
    spec.PageEntries = std::string("/Rotate ") + c.Rotate;
    rendertest::RenderedPage page(spec, pdf::TPDFRenderDest::rdImageList);
    ASSERT_EQ(page.List.ImageCount(), 1);
    ExpectPixels(ItemBitmap(page.List, 1), c.Width, c.Height, c.Pixels);
    const auto topLeft = Corner(page.List, 1, TPDFImageListItemCorner::icTopLeft);
    const auto bottomRight = Corner(page.List, 1, TPDFImageListItemCorner::icBottomRight);
    EXPECT_NEAR(topLeft.X, c.TopLeft.X, 1e-9);
    EXPECT_NEAR(topLeft.Y, c.TopLeft.Y, 1e-9);
    EXPECT_NEAR(bottomRight.X, c.BottomRight.X, 1e-9);
    EXPECT_NEAR(bottomRight.Y, c.BottomRight.Y, 1e-9);
  }
}

TEST(ListedPicture, PalettePicturesTurnAsTheirColourTwinsDo) {
  // A 5 x 3 picture of odd width in 1 and 8 bits, and the same colours in
  // 24 bits: every turn gives the same pixels whatever the source's format.
  std::string error;
  platform::Bitmap colours;
  ASSERT_TRUE(colours.SetSize(5, 3, platform::TPixelFormat::pf24bit, error));
  for (const platform::TPixelFormat format : {platform::TPixelFormat::pf1bit, platform::TPixelFormat::pf8bit}) {
    platform::Bitmap source;
    ASSERT_TRUE(source.SetSize(5, 3, format, error));
    source.Palette = {kRed, kBlue};
    if (format == platform::TPixelFormat::pf8bit) source.Palette.push_back(kWhite);
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 5; ++x) {
        const uint8_t index = static_cast<uint8_t>((x * 7 + y * 3) % source.Palette.size());
        source.SetIndex(x, y, index);
        colours.SetPixel(x, y, source.Palette[index]);
      }
    }
    for (int turn = 0; turn < 8; ++turn) {
      const pdf::TPDFImageTurn t{(turn & 1) != 0, (turn & 2) != 0, (turn & 4) != 0};
      platform::Bitmap fromPalette, fromColours;
      ASSERT_TRUE(pdf::TurnBitmap(source, t, fromPalette));
      ASSERT_TRUE(pdf::TurnBitmap(colours, t, fromColours));
      ASSERT_EQ(fromPalette.Width(), fromColours.Width());
      for (int32_t y = 0; y < fromColours.Height(); ++y) {
        for (int32_t x = 0; x < fromColours.Width(); ++x) {
          EXPECT_EQ(fromPalette.Pixel(x, y), fromColours.Pixel(x, y)) << turn << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(ListedPicture, TurnsLargerThanATileMatchTheirDefinition) {
  // Sides past the squares the turn works in and of odd width, in 24 and 1
  // bit: each turn's BMP file equals that of a bitmap built pixel by pixel
  // from the turn's definition, row padding included.
  std::string error;
  for (const platform::TPixelFormat format : {platform::TPixelFormat::pf24bit, platform::TPixelFormat::pf1bit}) {
    platform::Bitmap source;
    ASSERT_TRUE(source.SetSize(131, 67, format, error));
    source.Palette = {kRed, kBlue};
    for (int32_t y = 0; y < source.Height(); ++y) {
      for (int32_t x = 0; x < source.Width(); ++x) {
        if (format == platform::TPixelFormat::pf1bit)
          source.SetIndex(x, y, static_cast<uint8_t>((x * 5 + y * 3) % 7 < 3));
        else
          source.SetPixel(x, y,
                          platform::RGB(static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y)));
      }
      // Bits past a one-bit row's end that are set must not reach the turn.
      if (format == platform::TPixelFormat::pf1bit)
        source.ScanLine(y)[source.Width() / 8] |= 0xFF >> (source.Width() % 8);
    }
    for (int turn = 0; turn < 8; ++turn) {
      SCOPED_TRACE(turn);
      const pdf::TPDFImageTurn t{(turn & 1) != 0, (turn & 2) != 0, (turn & 4) != 0};
      platform::Bitmap turned, expected;
      ASSERT_TRUE(pdf::TurnBitmap(source, t, turned));
      const int32_t w = source.Width(), h = source.Height();
      ASSERT_TRUE(expected.SetSize(t.Swap ? h : w, t.Swap ? w : h, platform::TPixelFormat::pf24bit, error));
      for (int32_t y = 0; y < expected.Height(); ++y) {
        for (int32_t x = 0; x < expected.Width(); ++x) {
          // Rows of the turn count from its bottom, those of the source from its top.
          const int32_t up = expected.Height() - 1 - y;
          const int32_t across = t.Swap ? up : x, v = t.Swap ? x : up;
          const int32_t u = t.FlipX ? w - 1 - across : across, sy = t.FlipY ? v : h - 1 - v;
          expected.SetPixel(x, y, source.Pixel(u, sy));
        }
      }
      // Indexes stay indexes: a scanned page turned is not widened to colour.
      EXPECT_EQ(turned.PixelFormat(), source.PixelFormat());
      EXPECT_TRUE(platform::SaveToColourBMP(turned) == expected.SaveToBMP());
      const int32_t padding = turned.Width() % 8;
      for (int32_t y = 0; format == platform::TPixelFormat::pf1bit && padding > 0 && y < turned.Height(); ++y)
        ASSERT_EQ(turned.ScanLine(y)[turned.Width() / 8] & (0xFF >> padding), 0) << "row " << y;
    }
  }
}

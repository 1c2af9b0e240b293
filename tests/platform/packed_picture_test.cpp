/*
 * Checks that a picture held as packed rows gives back what the bitmap it was made from would
 * give, and that bitmaps which do not pack are kept as they are. Blocks and White make sources
 * that lean towards runs or towards noise, and PackedPicture::Hold decides between packing and
 * keeping. The first test reads the held picture back through Unpack and ForEachRow. The second
 * hands it to a Graphic and compares surfaces, saved bytes, GDI+ images and opaque pixels with
 * those of a Graphic loaded from the plain bitmap.
 */
#include "platform/codecs/packed_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image_samples.h"
#include "platform/codecs/cairo_pixels.h"
#include "platform/drawing/gdiplus.h"
#include "platform/drawing/gdiplus_objects.h"
#include "platform/drawing/graphic.h"

using namespace platform;

namespace {

// Rows of Noisy pixels of noise, then stretches of five equal pixels whose
// colour changes along the row and from row to row.
Bitmap Blocks(int32_t W, int32_t H, int32_t Noisy) {
  Bitmap b;
  std::string error;
  EXPECT_TRUE(b.SetSize(W, H, TPixelFormat::pf24bit, error));
  // A fixed seed keeps the noise the same in each run. The state also advances on block pixels, so
  // a pixel's noise depends on its position and not on Noisy.
  uint32_t state = 5;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      state = state * 1664525u + 1013904223u;
      // The cast wraps modulo 256. For x = 12 and y = 2 the block is 2 * 23 + 14 = 60, which gives
      // RGB(60, 195, 90).
      const auto block = static_cast<uint8_t>(x / 5 * 23 + y * 7);
      b.SetPixel(x, y, x < Noisy ? static_cast<TColor>(state >> 8) : RGB(block, 255 - block, 90));
    }
  return b;
}

Bitmap White(int32_t W, int32_t H) {
  Bitmap b = Blocks(W, H, 0);
  // Blocks made a 24-bit bitmap, so the pixels of a row take W * 3 bytes; padding after them is
  // not touched.
  for (int32_t y = 0; y < H; ++y) std::memset(b.ScanLine(y), 0xFF, static_cast<size_t>(W) * 3);
  return b;
}

// Both surfaces must have four bytes a pixel, since w * 4 bytes are compared in each row, a byte
// the format leaves unused included. Rows are found through each surface's own stride, so the
// strides may differ and the padding does not count.
bool SameSurfaces(cairo_surface_t* A, cairo_surface_t* B) {
  const int32_t w = cairo_image_surface_get_width(A), h = cairo_image_surface_get_height(A);
  if (w != cairo_image_surface_get_width(B) || h != cairo_image_surface_get_height(B)) return false;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* a = cairo_image_surface_get_data(A) + static_cast<size_t>(y) * cairo_image_surface_get_stride(A);
    const uint8_t* b = cairo_image_surface_get_data(B) + static_cast<size_t>(y) * cairo_image_surface_get_stride(B);
    if (std::memcmp(a, b, static_cast<size_t>(w) * 4) != 0) return false;
  }
  return true;
}

}  // namespace

TEST(PackedPicture, TwentyFourBitRowsComeBackAsTheyWentInAndOtherBitmapsAreKept) {
  // The resolutions differ between the axes so that swapping them would show. A row of 64 pixels
  // takes 192 bytes and needs no padding to a multiple of four, while 45 pixels take 135 and need
  // one byte.
  Bitmap withResolution = Blocks(64, 3, 7);
  withResolution.XPelsPerMeter = 2835;
  withResolution.YPelsPerMeter = 5906;
  Bitmap transparent = Blocks(45, 4, 0);
  transparent.Transparent = true;
  const struct {
    const char* Name;
    Bitmap Source;
    bool Packed;
  } cases[] = {
      {"padded rows", Blocks(45, 4, 7), true},
      {"with a resolution", withResolution, true},
      {"runs longer than a piece", White(300, 20), true},
      {"pixels as they are longer than a piece", Blocks(1000, 3, 300), true},
      {"one pixel wide, nothing saved", Blocks(1, 7, 0), false},
      {"noise, nothing saved", Blocks(64, 3, 64), false},
      {"palette indexes", image_samples::Pattern(9, 4, TPixelFormat::pf8bit), false},
      {"alpha", image_samples::Pattern(9, 4, TPixelFormat::pf32bit), false},
      {"transparent colour", transparent, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::shared_ptr<const PackedPicture> held = PackedPicture::Hold(c.Source);
    ASSERT_NE(held, nullptr);
    // A bitmap that was not packed is reachable through Kept, so a null there means the rows were
    // packed.
    EXPECT_EQ(held->Kept() == nullptr, c.Packed);
    EXPECT_EQ(held->Width(), c.Source.Width());
    EXPECT_EQ(held->Height(), c.Source.Height());
    EXPECT_EQ(held->XPelsPerMeter(), c.Source.XPelsPerMeter);
    Bitmap back;
    ASSERT_TRUE(held->Unpack(back));
    // Comparing the saved files covers header, palette and pixels at once. The comparison sits
    // inside EXPECT_TRUE so that a failure does not print whole files.
    EXPECT_TRUE(back.SaveToBMP() == c.Source.SaveToBMP());
    EXPECT_EQ(back.Transparent, c.Source.Transparent);
    std::vector<int32_t> seen;
    // The callback runs once for each row of a packed picture. For a kept bitmap ForEachRow
    // returns false without calling it, and the caller has to read the bitmap itself.
    const bool rows = held->ForEachRow([&](int32_t Y, const uint8_t* Row) {
      seen.push_back(Y);
      // The whole stride is compared, so padding bytes have to come back unchanged too.
      EXPECT_EQ(std::memcmp(Row, c.Source.ScanLine(Y), c.Source.Stride()), 0) << Y;
    });
    EXPECT_EQ(rows, c.Packed);
    EXPECT_EQ(seen.size(), c.Packed ? static_cast<size_t>(c.Source.Height()) : 0u);
  }
  // A flat picture, the common case, takes a small part of its bytes.
  const Bitmap white = White(300, 200);
  // At 900 bytes a row the 200 rows take 180000 bytes, so the packed form has to stay below 3600.
  EXPECT_LT(PackedPicture::Hold(white)->PackedSize() * 50, white.Stride() * 200);
  // An empty bitmap gives no holder at all, so callers have to test for null before using the
  // result.
  EXPECT_EQ(PackedPicture::Hold(Bitmap()), nullptr);
}

TEST(PackedPicture, AGraphicOfPackedRowsDrawsAndSavesAsItsBitmapWould) {
  // The widths leave one, no and two bytes of padding at the end of a 24-bit row: 135, 192 and 390
  // bytes.
  for (const int32_t width : {45, 64, 130}) {
    SCOPED_TRACE(width);
    Bitmap source = Blocks(width, 6, 5);
    source.XPelsPerMeter = source.YPelsPerMeter = 5906;
    const std::shared_ptr<const PackedPicture> held = PackedPicture::Hold(source);
    // Makes sure that what follows goes through packed rows and not through a kept bitmap.
    ASSERT_EQ(held->Kept(), nullptr);
    const SurfacePtr expected = SurfaceFromBitmap(source);
    const SurfacePtr unpacked = SurfaceFromPacked(*held);
    ASSERT_TRUE(expected && unpacked);
    EXPECT_TRUE(SameSurfaces(expected.get(), unpacked.get()));

    std::string error;
    Graphic packed, plain;
    ASSERT_TRUE(packed.LoadFromPacked(held, error)) << error;
    ASSERT_TRUE(plain.LoadFromBitmap(std::make_shared<const Bitmap>(source), error));
    // Loading leaves the rows packed: no bitmap is made for Picture to return.
    EXPECT_EQ(packed.Picture(), nullptr);
    EXPECT_EQ(packed.Width(), width);
    EXPECT_EQ(packed.Format(), TGraphicFormat::gfBMP);
    EXPECT_TRUE(packed.Bytes() == plain.Bytes());
    GdiPlusImage* fromPacked = nullptr;
    GdiPlusImage* fromPlain = nullptr;
    ASSERT_EQ(GdipLoadImageFromGraphic(packed, &fromPacked), GdipStatus::Ok);
    ASSERT_EQ(GdipLoadImageFromGraphic(plain, &fromPlain), GdipStatus::Ok);
    EXPECT_EQ(fromPacked->PixelFormat, fromPlain->PixelFormat);
    EXPECT_EQ(fromPacked->XDpi, fromPlain->XDpi);
    EXPECT_EQ(fromPacked->YDpi, fromPlain->YDpi);
    EXPECT_TRUE(SameSurfaces(fromPacked->Pixels.get(), fromPlain->Pixels.get()));
    GdipDisposeImage(fromPacked);
    GdipDisposeImage(fromPlain);
    // Read as opaque pixels without drawing, as a bitmap-held picture is; its
    // rows are not there to be shared.
    EXPECT_TRUE(HoldsOpaquePicture(packed));
    Bitmap read, readPlain;
    ASSERT_TRUE(OpaqueGraphicPixels(packed, read));
    ASSERT_TRUE(OpaqueGraphicPixels(plain, readPlain));
    EXPECT_TRUE(read.SaveToBMP() == readPlain.SaveToBMP());
    EXPECT_EQ(SharedOpaquePixels(packed), nullptr);
  }
  // A kept bitmap is held as the bitmap itself.
  const std::shared_ptr<const PackedPicture> kept = PackedPicture::Hold(
      image_samples::Pattern(4, 4, TPixelFormat::pf8bit));
  Graphic g;
  std::string error;
  ASSERT_TRUE(g.LoadFromPacked(kept, error));
  EXPECT_EQ(g.Picture(), kept->Kept());
  EXPECT_EQ(g.Packed(), nullptr);
  // A failed load also drops what the graphic held before, here the kept bitmap.
  EXPECT_FALSE(g.LoadFromPacked(nullptr, error));
  EXPECT_TRUE(g.Empty());
}

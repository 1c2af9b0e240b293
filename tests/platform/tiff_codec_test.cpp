/*
 * Decodes a generated three-page TIFF, two one-bit pages and a 32-bit colour one, and compares
 * sizes, resolution and pixels with what the sample should hold. The same data is then cut short
 * at many lengths, where a refused page must leave a message and an empty bitmap.
 */
#include "platform/codecs/tiff_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "image_samples.h"

using platform::Bitmap;
using platform::TPixelFormat;

TEST(TIFFCodec, DecodesFaxAndColourPages) {
  const std::string data = image_samples::ThreePageTIFF(45, 31);
  EXPECT_EQ(platform::TIFFPageCount(data), 3);
  for (int page : {0, 1}) {
    SCOPED_TRACE(page);
    Bitmap b;
    std::string error;
    ASSERT_TRUE(platform::DecodeTIFF(data, page, b, error)) << error;
    ASSERT_EQ(b.PixelFormat(), TPixelFormat::pf1bit);
    ASSERT_EQ(b.Width(), 45);
    ASSERT_EQ(b.Height(), 31);
    EXPECT_EQ(b.XPelsPerMeter, 7874);  // 200 dots per inch
    // 100 dots per inch, 100 / 0.0254 = 3937: half the horizontal value, so exchanged axes would
    // show.
    EXPECT_EQ(b.YPelsPerMeter, 3937);
    for (int32_t y = 0; y < 31; ++y)
      for (int32_t x = 0; x < 45; ++x)
        ASSERT_EQ(b.Pixel(x, y), image_samples::FaxBlack(x, y) ? platform::clBlack : platform::clWhite)
            << x << "," << y;
  }
  Bitmap colour;
  std::string error;
  ASSERT_TRUE(platform::DecodeTIFF(data, 2, colour, error)) << error;
  ASSERT_EQ(colour.PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(colour.Pixel(3, 5), platform::RGB(30, 100, 200));
  EXPECT_EQ(colour.Alpha(3, 5), 255);
  int32_t width = 0, height = 0;
  ASSERT_TRUE(platform::ReadTIFFSize(data, 2, width, height, error));
  EXPECT_EQ(width, 45);
  EXPECT_FALSE(platform::DecodeTIFF(data, 3, colour, error));
  EXPECT_FALSE(error.empty());
}

TEST(TIFFCodec, DamagedDataFailsCleanly) {
  const std::string good = image_samples::ThreePageTIFF(45, 31);
  Bitmap b;
  std::string error;
  for (size_t length = 0; length < good.size(); length += 5) {
    for (int page = 0; page < 3; ++page) {
      // A message left by an earlier failure would otherwise satisfy the check below.
      error.clear();
      if (!platform::DecodeTIFF(good.substr(0, length), page, b, error)) {
        ASSERT_FALSE(error.empty()) << length;
        ASSERT_TRUE(b.Empty());
      }
    }
  }
  EXPECT_EQ(platform::TIFFPageCount("II*\0junk"), 0);
  // The explicit length keeps the zero bytes. The directory at offset 8 claims 0xFFFF entries and
  // the data ends there.
  EXPECT_FALSE(platform::DecodeTIFF(std::string("II*\0\x08\0\0\0\xFF\xFF", 10), 0, b, error));
  EXPECT_EQ(error.rfind("TIFF decoding failed: ", 0), 0u) << error;
}

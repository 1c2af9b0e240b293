/*
 * Checks the GIF decoder against a small generated picture, plain and interlaced, comparing every
 * pixel, then feeds it truncated and junk data. Failure must give a message and leave the bitmap
 * empty.
 */
#include "platform/codecs/gif_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "image_samples.h"

using platform::Bitmap;
using platform::RGB;

TEST(GIFCodec, DecodesTheFirstFrameOnTheScreen) {
  const platform::TColor colors[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced);
    Bitmap b;
    std::string error;
    ASSERT_TRUE(platform::DecodeGIF(image_samples::SmallGIF(interlaced), b, error)) << error;
    ASSERT_EQ(b.PixelFormat(), platform::TPixelFormat::pf8bit);
    ASSERT_EQ(b.Width(), 10);
    ASSERT_EQ(b.Height(), 6);
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 10; ++x) {
        // The frame covers 5 by 4 pixels at offset (2, 1), and the rest of the screen must be
        // white. Inside, colours run diagonally: (4, 2) gives (2 + 1) % 3 = 0, red.
        const bool inFrame = x >= 2 && x < 7 && y >= 1 && y < 5;
        ASSERT_EQ(b.Pixel(x, y), inFrame ? colors[(x - 2 + y - 1) % 3] : platform::clWhite) << x << "," << y;
      }
  }
}

TEST(GIFCodec, DamagedDataFailsCleanly) {
  const std::string good = image_samples::SmallGIF(false);
  Bitmap b;
  std::string error;
  // Stops at size - 2, so a file lacking just its last byte isn't required to fail.
  for (size_t length = 0; length + 1 < good.size(); ++length) {
    // Without this, a message from the previous round could satisfy the check below.
    error.clear();
    ASSERT_FALSE(platform::DecodeGIF(good.substr(0, length), b, error)) << length;
    ASSERT_FALSE(error.empty());
    ASSERT_TRUE(b.Empty());
  }
  EXPECT_FALSE(platform::DecodeGIF("GIF89a junk", b, error));
  EXPECT_EQ(error.rfind("GIF decoding failed: ", 0), 0u) << error;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(platform::ReadGIFSize(good, width, height, error));
  EXPECT_EQ(width, 10);
  EXPECT_EQ(height, 6);
}

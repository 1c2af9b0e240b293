/*
 * Encodes sample bitmaps to PNG and decodes them again, then feeds the decoder truncated, altered
 * and oversized data. A good decode has to match in size, resolution, colour and alpha. A failed
 * one has to return false with a message and, for truncated data, leave the bitmap empty.
 */
#include "platform/codecs/png_codec.h"

#include <gtest/gtest.h>

#include <string>

#include <zlib.h>

#include "image_samples.h"

using platform::Bitmap;
using platform::TPixelFormat;

TEST(PNGCodec, RoundTripIsExactForEveryDepth) {
  for (TPixelFormat format :
       {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    SCOPED_TRACE(static_cast<int>(format));
    const Bitmap source = image_samples::Pattern(11, 6, format);
    std::string data, error;
    ASSERT_TRUE(platform::EncodePNG(source, data, error)) << error;
    Bitmap copy;
    ASSERT_TRUE(platform::DecodePNG(data, copy, error)) << error;
    // One-bit images come back with eight bits a pixel, so pixels are compared below by colour and
    // not by stored bytes.
    EXPECT_EQ(copy.PixelFormat(), format == TPixelFormat::pf1bit ? TPixelFormat::pf8bit : format);
    EXPECT_EQ(copy.XPelsPerMeter, 3780);
    EXPECT_EQ(copy.YPelsPerMeter, 2835);
    ASSERT_EQ(copy.Width(), 11);
    ASSERT_EQ(copy.Height(), 6);
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 11; ++x) {
        ASSERT_EQ(copy.Pixel(x, y), source.Pixel(x, y)) << x << "," << y;
        ASSERT_EQ(copy.Alpha(x, y), source.Alpha(x, y)) << x << "," << y;
      }
  }
}

TEST(PNGCodec, DamagedDataFailsCleanly) {
  std::string good, error;
  ASSERT_TRUE(platform::EncodePNG(image_samples::Pattern(30, 20, TPixelFormat::pf24bit), good, error));
  Bitmap b;
  // Tries each proper prefix, from no data to one byte short. The same bitmap is reused, so it has
  // to be empty after each failure.
  for (size_t length = 0; length < good.size(); ++length) {
    error.clear();
    ASSERT_FALSE(platform::DecodePNG(good.substr(0, length), b, error)) << length;
    ASSERT_FALSE(error.empty());
    ASSERT_TRUE(b.Empty());
  }
  std::string flipped = good;
  flipped[flipped.size() - 20] ^= 0x55;  // inside the image data: its checksum no longer holds
  EXPECT_FALSE(platform::DecodePNG(flipped, b, error));
  EXPECT_EQ(error.rfind("PNG decoding failed: ", 0), 0u) << error;
  // A valid header for 2^15 x 2^14 pixels is refused before anything is allocated.
  std::string huge = good;
  const std::string size("\x00\x00\x80\x00\x00\x00\x40\x00", 8);
  // Width and height start at byte 16, after the 8-byte signature and the chunk's length and type.
  huge.replace(16, 8, size);
  // The checksum covers the type and 13 data bytes, 17 from byte 12, and is stored big-endian at
  // 29. Without a new one the header would count as damaged before its size was looked at.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17);
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
  EXPECT_FALSE(platform::DecodePNG(huge, b, error));
  EXPECT_EQ(error, "Image is too large");
}

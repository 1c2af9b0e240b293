#include "platform/codecs/png_codec.h"

#include <gtest/gtest.h>

#include <string>

#include <zlib.h>

#include "image_samples.h"

using platform::Bitmap;
using platform::TPixelFormat;

TEST(PNGCodec, RoundTripIsExactForEveryDepth) {
  for (TPixelFormat Format :
       {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    SCOPED_TRACE(static_cast<int>(Format));
    const Bitmap Source = image_samples::Pattern(11, 6, Format);
    std::string Data, Error;
    ASSERT_TRUE(platform::EncodePNG(Source, Data, Error)) << Error;
    Bitmap Copy;
    ASSERT_TRUE(platform::DecodePNG(Data, Copy, Error)) << Error;
    EXPECT_EQ(Copy.PixelFormat(), Format == TPixelFormat::pf1bit ? TPixelFormat::pf8bit : Format);
    EXPECT_EQ(Copy.XPelsPerMeter, 3780);
    EXPECT_EQ(Copy.YPelsPerMeter, 2835);
    ASSERT_EQ(Copy.Width(), 11);
    ASSERT_EQ(Copy.Height(), 6);
    for (int32_t Y = 0; Y < 6; ++Y)
      for (int32_t X = 0; X < 11; ++X) {
        ASSERT_EQ(Copy.Pixel(X, Y), Source.Pixel(X, Y)) << X << "," << Y;
        ASSERT_EQ(Copy.Alpha(X, Y), Source.Alpha(X, Y)) << X << "," << Y;
      }
  }
}

TEST(PNGCodec, DamagedDataFailsCleanly) {
  std::string Good, Error;
  ASSERT_TRUE(platform::EncodePNG(image_samples::Pattern(30, 20, TPixelFormat::pf24bit), Good, Error));
  Bitmap B;
  for (size_t Length = 0; Length < Good.size(); ++Length) {
    Error.clear();
    ASSERT_FALSE(platform::DecodePNG(Good.substr(0, Length), B, Error)) << Length;
    ASSERT_FALSE(Error.empty());
    ASSERT_TRUE(B.Empty());
  }
  std::string Flipped = Good;
  Flipped[Flipped.size() - 20] ^= 0x55;  // inside the image data: its checksum no longer holds
  EXPECT_FALSE(platform::DecodePNG(Flipped, B, Error));
  EXPECT_EQ(Error.rfind("PNG decoding failed: ", 0), 0u) << Error;
  // A valid header for 2^15 x 2^14 pixels is refused before anything is allocated.
  std::string Huge = Good;
  const std::string Size("\x00\x00\x80\x00\x00\x00\x40\x00", 8);
  Huge.replace(16, 8, Size);
  const uLong Crc = crc32(0, reinterpret_cast<const Bytef*>(Huge.data() + 12), 17);
  for (int I = 0; I < 4; ++I) Huge[29 + I] = static_cast<char>((Crc >> (24 - 8 * I)) & 0xFF);
  EXPECT_FALSE(platform::DecodePNG(Huge, B, Error));
  EXPECT_EQ(Error, "Image is too large");
}

#include "platform/codecs/tiff_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "image_samples.h"

using platform::Bitmap;
using platform::TPixelFormat;

TEST(TIFFCodec, DecodesFaxAndColourPages) {
  const std::string Data = image_samples::ThreePageTIFF(45, 31);
  EXPECT_EQ(platform::TIFFPageCount(Data), 3);
  for (int Page : {0, 1}) {
    SCOPED_TRACE(Page);
    Bitmap B;
    std::string Error;
    ASSERT_TRUE(platform::DecodeTIFF(Data, Page, B, Error)) << Error;
    ASSERT_EQ(B.PixelFormat(), TPixelFormat::pf1bit);
    ASSERT_EQ(B.Width(), 45);
    ASSERT_EQ(B.Height(), 31);
    EXPECT_EQ(B.XPelsPerMeter, 7874);  // 200 dots per inch
    EXPECT_EQ(B.YPelsPerMeter, 3937);
    for (int32_t Y = 0; Y < 31; ++Y)
      for (int32_t X = 0; X < 45; ++X)
        ASSERT_EQ(B.Pixel(X, Y), image_samples::FaxBlack(X, Y) ? platform::clBlack : platform::clWhite)
            << X << "," << Y;
  }
  Bitmap Colour;
  std::string Error;
  ASSERT_TRUE(platform::DecodeTIFF(Data, 2, Colour, Error)) << Error;
  ASSERT_EQ(Colour.PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(Colour.Pixel(3, 5), platform::RGB(30, 100, 200));
  EXPECT_EQ(Colour.Alpha(3, 5), 255);
  int32_t Width = 0, Height = 0;
  ASSERT_TRUE(platform::ReadTIFFSize(Data, 2, Width, Height, Error));
  EXPECT_EQ(Width, 45);
  EXPECT_FALSE(platform::DecodeTIFF(Data, 3, Colour, Error));
  EXPECT_FALSE(Error.empty());
}

TEST(TIFFCodec, DamagedDataFailsCleanly) {
  const std::string Good = image_samples::ThreePageTIFF(45, 31);
  Bitmap B;
  std::string Error;
  for (size_t Length = 0; Length < Good.size(); Length += 5) {
    for (int Page = 0; Page < 3; ++Page) {
      Error.clear();
      if (!platform::DecodeTIFF(Good.substr(0, Length), Page, B, Error)) {
        ASSERT_FALSE(Error.empty()) << Length;
        ASSERT_TRUE(B.Empty());
      }
    }
  }
  EXPECT_EQ(platform::TIFFPageCount("II*\0junk"), 0);
  EXPECT_FALSE(platform::DecodeTIFF(std::string("II*\0\x08\0\0\0\xFF\xFF", 10), 0, B, Error));
  EXPECT_EQ(Error.rfind("TIFF decoding failed: ", 0), 0u) << Error;
}

#include "platform/codecs/gif_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "image_samples.h"

using platform::Bitmap;
using platform::RGB;

TEST(GIFCodec, DecodesTheFirstFrameOnTheScreen) {
  const platform::TColor Colors[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  for (bool Interlaced : {false, true}) {
    SCOPED_TRACE(Interlaced);
    Bitmap B;
    std::string Error;
    ASSERT_TRUE(platform::DecodeGIF(image_samples::SmallGIF(Interlaced), B, Error)) << Error;
    ASSERT_EQ(B.PixelFormat(), platform::TPixelFormat::pf8bit);
    ASSERT_EQ(B.Width(), 10);
    ASSERT_EQ(B.Height(), 6);
    for (int32_t Y = 0; Y < 6; ++Y)
      for (int32_t X = 0; X < 10; ++X) {
        const bool InFrame = X >= 2 && X < 7 && Y >= 1 && Y < 5;
        ASSERT_EQ(B.Pixel(X, Y), InFrame ? Colors[(X - 2 + Y - 1) % 3] : platform::clWhite) << X << "," << Y;
      }
  }
}

TEST(GIFCodec, DamagedDataFailsCleanly) {
  const std::string Good = image_samples::SmallGIF(false);
  Bitmap B;
  std::string Error;
  for (size_t Length = 0; Length + 1 < Good.size(); ++Length) {
    Error.clear();
    ASSERT_FALSE(platform::DecodeGIF(Good.substr(0, Length), B, Error)) << Length;
    ASSERT_FALSE(Error.empty());
    ASSERT_TRUE(B.Empty());
  }
  EXPECT_FALSE(platform::DecodeGIF("GIF89a junk", B, Error));
  EXPECT_EQ(Error.rfind("GIF decoding failed: ", 0), 0u) << Error;
  int32_t Width = 0, Height = 0;
  ASSERT_TRUE(platform::ReadGIFSize(Good, Width, Height, Error));
  EXPECT_EQ(Width, 10);
  EXPECT_EQ(Height, 6);
}

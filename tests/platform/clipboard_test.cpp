#include "platform/drawing/clipboard.h"

#include <gtest/gtest.h>

#include "tests/support/virtual_display.h"

namespace {

using platform::Bitmap;
using platform::TPixelFormat;

Bitmap Sample(TPixelFormat Format) {
  Bitmap B;
  std::string Error;
  EXPECT_TRUE(B.SetSize(7, 3, Format, Error)) << Error;
  for (int32_t Y = 0; Y < 3; ++Y) {
    for (int32_t X = 0; X < 7; ++X) {
      B.SetPixel(X, Y, platform::RGB(static_cast<uint8_t>(30 * X), static_cast<uint8_t>(80 * Y), 200),
                 static_cast<uint8_t>(255 - 20 * X));
      B.SetIndex(X, Y, static_cast<uint8_t>(X * 40 + Y));
    }
  }
  return B;
}

TEST(ClipboardTest, WithoutADisplayBothWaysFailWithTheReason) {
  testsupport::HideDisplay();
  std::string Error;
  EXPECT_FALSE(platform::SetClipboardBitmap(Sample(TPixelFormat::pf24bit), Error));
  EXPECT_EQ(Error, platform::kNoClipboardDisplay);
  Bitmap Out;
  Error.clear();
  EXPECT_FALSE(platform::GetClipboardBitmap(Out, Error));
  EXPECT_EQ(Error, platform::kNoClipboardDisplay);
}

TEST(ClipboardTest, PicturesComeBackAsTheyWereCopied) {
  if (!testsupport::UnderVirtualDisplay()) {
    const int Status = testsupport::RunUnderVirtualDisplay("ClipboardTest.PicturesComeBackAsTheyWereCopied");
    if (Status < 0) GTEST_SKIP() << "xvfb-run is not installed";
    EXPECT_EQ(Status, 0);
    return;
  }
  Bitmap Out;
  std::string Error;
  EXPECT_FALSE(platform::GetClipboardBitmap(Out, Error));
  EXPECT_EQ(Error, platform::kNoClipboardPicture);
  for (const TPixelFormat Format : {TPixelFormat::pf8bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    const Bitmap In = Sample(Format);
    ASSERT_TRUE(platform::SetClipboardBitmap(In, Error)) << Error;
    ASSERT_TRUE(platform::GetClipboardBitmap(Out, Error)) << Error;
    EXPECT_EQ(Out.PixelFormat(), Format == TPixelFormat::pf32bit ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    ASSERT_EQ(Out.Width(), 7);
    ASSERT_EQ(Out.Height(), 3);
    for (int32_t Y = 0; Y < 3; ++Y) {
      for (int32_t X = 0; X < 7; ++X) {
        EXPECT_EQ(Out.Pixel(X, Y), In.Pixel(X, Y)) << static_cast<int>(Format) << " " << X << "," << Y;
        EXPECT_EQ(Out.Alpha(X, Y), In.Alpha(X, Y));
      }
    }
  }
}

}  // namespace

/*
 * Copies small bitmaps to the clipboard and reads them back, and checks the error texts for a
 * missing display and for a clipboard without a picture. The round trip needs a display, so that
 * test starts itself again under a virtual one.
 */
#include "platform/drawing/clipboard.h"

#include <gtest/gtest.h>

#include "tests/support/virtual_display.h"

namespace {

using platform::Bitmap;
using platform::TPixelFormat;

Bitmap Sample(TPixelFormat Format) {
  Bitmap b;
  std::string error;
  EXPECT_TRUE(b.SetSize(7, 3, Format, error)) << error;
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 7; ++x) {
      // Colours, alpha and indices differ from pixel to pixel, so a shifted or flipped picture
      // shows. The casts lose nothing: at x = 6, y = 2 red is 180, green 160, alpha 135 and the
      // index 242.
      b.SetPixel(x, y, platform::RGB(static_cast<uint8_t>(30 * x), static_cast<uint8_t>(80 * y), 200),
                 static_cast<uint8_t>(255 - 20 * x));
      b.SetIndex(x, y, static_cast<uint8_t>(x * 40 + y));
    }
  }
  return b;
}

TEST(ClipboardTest, WithoutADisplayBothWaysFailWithTheReason) {
  testsupport::HideDisplay();
  std::string error;
  EXPECT_FALSE(platform::SetClipboardBitmap(Sample(TPixelFormat::pf24bit), error));
  EXPECT_EQ(error, platform::kNoClipboardDisplay);
  Bitmap out;
  // Otherwise the text left by the first call could satisfy the second comparison.
  error.clear();
  EXPECT_FALSE(platform::GetClipboardBitmap(out, error));
  EXPECT_EQ(error, platform::kNoClipboardDisplay);
}

TEST(ClipboardTest, PicturesComeBackAsTheyWereCopied) {
  if (!testsupport::UnderVirtualDisplay()) {
    // The name must match this test's own, as it selects what the second run executes; that run
    // passes the check above and goes on to the copying.
    const int status = testsupport::RunUnderVirtualDisplay("ClipboardTest.PicturesComeBackAsTheyWereCopied");
    if (status < 0) GTEST_SKIP() << "xvfb-run is not installed";
    EXPECT_EQ(status, 0);
    return;
  }
  Bitmap out;
  std::string error;
  // Has to come before the first copy, while the clipboard still holds no picture.
  EXPECT_FALSE(platform::GetClipboardBitmap(out, error));
  EXPECT_EQ(error, platform::kNoClipboardPicture);
  for (const TPixelFormat format : {TPixelFormat::pf8bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    const Bitmap in = Sample(format);
    ASSERT_TRUE(platform::SetClipboardBitmap(in, error)) << error;
    ASSERT_TRUE(platform::GetClipboardBitmap(out, error)) << error;
    // An 8 bit picture comes back as 24 bit, so colours and alpha are compared below, not indices.
    EXPECT_EQ(out.PixelFormat(), format == TPixelFormat::pf32bit ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    ASSERT_EQ(out.Width(), 7);
    ASSERT_EQ(out.Height(), 3);
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 7; ++x) {
        EXPECT_EQ(out.Pixel(x, y), in.Pixel(x, y)) << static_cast<int>(format) << " " << x << "," << y;
        EXPECT_EQ(out.Alpha(x, y), in.Alpha(x, y));
      }
    }
  }
}

}  // namespace

// The rows of a photograph decoded band by band are the whole picture's.
#include "pdf/render/photo_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pdf/graphics/color_manager.h"
#include "pdf/images/dct_decode.h"
#include "platform/codecs/jpeg_codec.h"

namespace {

// A JPEG of Width x Height, in colour or in grey.
std::string Photo(int32_t Width, int32_t Height, bool Grey = false) {
  platform::Bitmap picture;
  std::string error, jpeg;
  EXPECT_TRUE(
      picture.SetSize(Width, Height, Grey ? platform::TPixelFormat::pf8bit : platform::TPixelFormat::pf24bit, error));
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x)
      if (Grey) {
        picture.SetIndex(x, y, static_cast<uint8_t>(x * 5 + y));
      } else {
        picture.SetPixel(x, y, platform::RGB(static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y), 90));
      }
  EXPECT_TRUE(platform::EncodeJPEG(picture, 85, 0, jpeg, error)) << error;
  return jpeg;
}

TEST(PhotoWindow, RowsOfAnyBandAreTheWholePicturesRows) {
  for (const bool grey : {false, true}) {
    SCOPED_TRACE(grey ? "grey" : "colour");
    const std::string jpeg = Photo(61, 300, grey);
    // The whole picture as the drawing paints it: 32 bits, every pixel opaque.
    pdf::TPDFSimpleColorManager colors;
    platform::Bitmap decoded, whole;
    std::string error;
    ASSERT_TRUE(pdf::DecodeDCT(jpeg, 61, 300, grey ? "DeviceGray" : "DeviceRGB", "", colors, decoded, error, true))
        << error;
    ASSERT_TRUE(whole.SetSize(61, 300, platform::TPixelFormat::pf32bit, error));
    for (int32_t y = 0; y < 300; ++y)
      for (int32_t x = 0; x < 61; ++x) {
        const platform::TColor c = decoded.Pixel(x, y);
        uint8_t* p = whole.ScanLine(y) + 4 * x;
        p[0] = platform::GetBValue(c);
        p[1] = platform::GetGValue(c);
        p[2] = platform::GetRValue(c);
        p[3] = 255;
      }
    pdf::TPDFPhotoWindow window(jpeg);
    // Bands going down with overlaps, one past rows no band needs, and one
    // back up the picture, which starts the data again.
    const struct { int32_t First, Last; } bands[] = {{0, 40}, {30, 90}, {85, 86}, {200, 260}, {10, 20}, {250, 300}};
    for (const auto& b : bands) {
      SCOPED_TRACE(std::to_string(b.First) + ".." + std::to_string(b.Last));
      const auto picture = window.Rows(b.First, b.Last, error);
      ASSERT_NE(picture, nullptr) << error;
      ASSERT_EQ(picture->Width(), 61);
      ASSERT_EQ(picture->Height(), 300);
      for (int32_t y = b.First; y < b.Last; ++y)
        ASSERT_EQ(0, std::memcmp(picture->ScanLine(y), whole.ScanLine(y), 61 * 4)) << y;
    }
    EXPECT_FALSE(window.Failed());
  }
}

TEST(PhotoWindow, DataThatFailsGivesNoRowsAgain) {
  const std::string jpeg = Photo(16, 16);
  for (const std::string& data : {std::string("\xFF\xD8\xFF no picture"), jpeg.substr(0, 30)}) {
    pdf::TPDFPhotoWindow window(data);
    std::string error;
    EXPECT_EQ(window.Rows(0, 8, error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(window.Failed());
    EXPECT_EQ(window.Rows(8, 16, error), nullptr);
  }
  // Rows beyond the picture's last are not there to give.
  pdf::TPDFPhotoWindow window(jpeg);
  std::string error;
  EXPECT_NE(window.Rows(0, 16, error), nullptr);
  EXPECT_EQ(window.Rows(10, 17, error), nullptr);
  EXPECT_FALSE(window.Failed());
}

}  // namespace

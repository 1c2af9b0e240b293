#include "pdf/images/dct_decode.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "image_fixtures.h"
#include "platform/codecs/jpeg_codec.h"

namespace {

using platform::TColor;

void ExpectNear(TColor Actual, TColor Expected, int Tolerance = 3) {
  EXPECT_NEAR(platform::GetRValue(Actual), platform::GetRValue(Expected), Tolerance);
  EXPECT_NEAR(platform::GetGValue(Actual), platform::GetGValue(Expected), Tolerance);
  EXPECT_NEAR(platform::GetBValue(Actual), platform::GetBValue(Expected), Tolerance);
}

TColor ThroughManager(double C, double M, double Y, double K) {
  pdf::TPDFSimpleColorManager Manager;
  pdf::TPDFRGBColor RGB = Manager.CMYK2RGB({C, M, Y, K});
  return Manager.RGB2Color(RGB);
}

std::string EncodeFlat(TColor Color, bool Grey) {
  platform::Bitmap B;
  std::string Error;
  if (Grey) {
    EXPECT_TRUE(B.SetSize(16, 16, platform::TPixelFormat::pf8bit, Error));
    for (int Y = 0; Y < 16; ++Y)
      for (int X = 0; X < 16; ++X) B.SetIndex(X, Y, platform::GetRValue(Color));
  } else {
    B = image_fixtures::FlatBitmap(16, 16, Color);
  }
  std::string Out;
  EXPECT_TRUE(platform::EncodeJPEG(B, 100, 0, Out, Error)) << Error;
  return Out;
}

TEST(DCTJPEGBytes, DropsOnlyASingleLineFeedBeforeTheMarker) {
  EXPECT_EQ(pdf::DCTJPEGBytes(std::string("\x0A\xFF\xD8\xFF", 4)), std::string("\xFF\xD8\xFF", 3));
  for (const std::string& Kept : {std::string("\x0D\x0A\xFF\xD8", 4), std::string("\x0A\x0A\xFF\xD8", 4),
                                 std::string("\x0A\xFF", 2), std::string("\xFF\xD8", 2), std::string()})
    EXPECT_EQ(pdf::DCTJPEGBytes(Kept), Kept);
}

struct DCTCase {
  const char* Name;
  std::string Data;
  const char* ColorSpace;
  const char* Decode;
  TColor Expected;
};

TEST(DecodeDCT, ColoursByColourSpaceAndDecode) {
  const uint8_t CyanInk[4] = {255, 0, 0, 0};
  const std::string CMYK = image_fixtures::FlatCMYKJPEG(16, 16, CyanInk);
  const DCTCase Cases[] = {
      {"rgb", EncodeFlat(platform::RGB(200, 40, 90), false), "DeviceRGB", "", platform::RGB(200, 40, 90)},
      {"gray", EncodeFlat(platform::RGB(77, 77, 77), true), "DeviceGray", "", platform::RGB(77, 77, 77)},
      // Stored samples are ink amounts for PDF CMYK with the default Decode.
      {"cmyk ink", CMYK, "DeviceCMYK", "", ThroughManager(1, 0, 0, 0)},
      {"cmyk default decode", CMYK, "DeviceCMYK", "[ 0 1 0 1 0 1 0 1 ]", ThroughManager(1, 0, 0, 0)},
      // Any other Decode reads the samples in the inverted form.
      {"cmyk inverted", CMYK, "DeviceCMYK", "[ 1 0 1 0 1 0 1 0 ]", ThroughManager(0, 1, 1, 1)},
      {"leading line feed", "\x0A" + EncodeFlat(platform::RGB(10, 220, 30), false), "DeviceRGB", "",
       platform::RGB(10, 220, 30)},
  };
  for (const DCTCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    pdf::TPDFSimpleColorManager Manager;
    platform::Bitmap Out;
    std::string Error;
    ASSERT_TRUE(pdf::DecodeDCT(C.Data, 16, 16, C.ColorSpace, C.Decode, Manager, Out, Error)) << Error;
    EXPECT_EQ(Out.PixelFormat(), platform::TPixelFormat::pf24bit);
    ExpectNear(Out.Pixel(0, 0), C.Expected);
    ExpectNear(Out.Pixel(15, 15), C.Expected);
  }
}

TEST(DecodeDCT, StretchesThePictureOverTheImageSize) {
  // Grey 16 x 8: the left block black, the right block white.
  platform::Bitmap B;
  std::string Error;
  ASSERT_TRUE(B.SetSize(16, 8, platform::TPixelFormat::pf8bit, Error));
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 8; X < 16; ++X) B.SetIndex(X, Y, 255);
  std::string Jpeg;
  ASSERT_TRUE(platform::EncodeJPEG(B, 100, 0, Jpeg, Error)) << Error;
  pdf::TPDFSimpleColorManager Manager;
  platform::Bitmap Out;
  ASSERT_TRUE(pdf::DecodeDCT(Jpeg, 32, 4, "DeviceGray", "", Manager, Out, Error)) << Error;
  ASSERT_EQ(Out.Width(), 32);
  ExpectNear(Out.Pixel(0, 0), platform::clBlack);
  ExpectNear(Out.Pixel(15, 3), platform::clBlack);
  ExpectNear(Out.Pixel(16, 0), platform::RGB(255, 255, 255));
  ExpectNear(Out.Pixel(31, 3), platform::RGB(255, 255, 255));
}

TEST(DecodeDCT, ADeclaredSizeFarBeyondThePictureKeepsThePictureSize) {
  platform::Bitmap B;
  std::string Error;
  ASSERT_TRUE(B.SetSize(16, 8, platform::TPixelFormat::pf8bit, Error));
  std::string Jpeg;
  ASSERT_TRUE(platform::EncodeJPEG(B, 100, 0, Jpeg, Error)) << Error;
  pdf::TPDFSimpleColorManager Manager;
  // Up to 16 times the picture's 128 pixels the bitmap takes the declared size.
  const struct {
    int32_t Width, Height, OutWidth, OutHeight;
  } Cases[] = {{64, 32, 64, 32}, {64, 33, 16, 8}, {16384, 16384, 16, 8}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Width) + " x " + std::to_string(C.Height));
    platform::Bitmap Out;
    ASSERT_TRUE(pdf::DecodeDCT(Jpeg, C.Width, C.Height, "DeviceGray", "", Manager, Out, Error)) << Error;
    EXPECT_EQ(Out.Width(), C.OutWidth);
    EXPECT_EQ(Out.Height(), C.OutHeight);
  }
}

TEST(DecodeDCT, FailuresLeaveNoBitmap) {
  const std::string Good = EncodeFlat(platform::RGB(1, 2, 3), false);
  struct Case {
    const char* Name;
    std::string Data;
    int32_t Width, Height;
  } Cases[] = {
      {"garbage", "not a jpeg at all", 16, 16},
      {"empty", "", 16, 16},
      {"truncated header", Good.substr(0, 20), 16, 16},
      {"zero width", Good, 0, 16},
      {"over the pixel cap", Good, 1 << 15, 1 << 15},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    pdf::TPDFSimpleColorManager Manager;
    platform::Bitmap Out;
    std::string Error;
    EXPECT_FALSE(pdf::DecodeDCT(C.Data, C.Width, C.Height, "DeviceCMYK", "", Manager, Out, Error));
    EXPECT_FALSE(Error.empty());
    EXPECT_TRUE(Out.Empty());
  }
}

}  // namespace

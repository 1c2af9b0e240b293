#include "platform/codecs/jpeg_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "image_samples.h"

using platform::Bitmap;
using platform::JPEGImage;
using platform::TJPEGColorSpace;
using platform::TPixelFormat;

namespace {

Bitmap Gradient(int32_t Width, int32_t Height) {
  Bitmap B;
  std::string Error;
  B.SetSize(Width, Height, TPixelFormat::pf24bit, Error);
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X)
      B.SetPixel(X, Y, platform::RGB(static_cast<uint8_t>(X * 4), static_cast<uint8_t>(Y * 5), 128));
  return B;
}

}  // namespace

TEST(JPEGCodec, RGBRoundTripAtQuality90) {
  const Bitmap Source = Gradient(64, 48);
  std::string Data, Error;
  ASSERT_TRUE(platform::EncodeJPEG(Source, 90, 300, Data, Error)) << Error;
  // JFIF APP0: density unit 1 (dots per inch) and 300 x 300.
  ASSERT_EQ(Data.substr(6, 5), std::string("JFIF\0", 5));
  EXPECT_EQ(Data[13], 1);
  EXPECT_EQ((static_cast<uint8_t>(Data[14]) << 8) | static_cast<uint8_t>(Data[15]), 300);
  JPEGImage Image;
  ASSERT_TRUE(platform::DecodeJPEG(Data, Image, Error)) << Error;
  ASSERT_EQ(Image.Width, 64);
  ASSERT_EQ(Image.Height, 48);
  ASSERT_EQ(Image.ColorSpace, TJPEGColorSpace::jcRGB);
  ASSERT_EQ(Image.Components, 3);
  ASSERT_EQ(Image.Pixels.size(), 64u * 48u * 3u);
  int Worst = 0;
  for (int32_t Y = 0; Y < 48; ++Y)
    for (int32_t X = 0; X < 64; ++X) {
      const platform::TColor C = Source.Pixel(X, Y);
      const char* P = Image.Pixels.data() + (Y * 64 + X) * 3;
      Worst = std::max({Worst, std::abs(static_cast<uint8_t>(P[0]) - platform::GetRValue(C)),
                        std::abs(static_cast<uint8_t>(P[1]) - platform::GetGValue(C)),
                        std::abs(static_cast<uint8_t>(P[2]) - platform::GetBValue(C))});
    }
  EXPECT_LE(Worst, 8);
  JPEGImage Header;
  ASSERT_TRUE(platform::ReadJPEGHeader(Data, Header, Error)) << Error;
  EXPECT_EQ(Header.Width, 64);
  EXPECT_TRUE(Header.Pixels.empty());
}

TEST(JPEGCodec, TwentyFourBitRowsEncodeAsTheSameColoursOfAnyDepth) {
  // Odd widths leave row padding the encoder must not read as pixels.
  for (const int32_t W : {1, 7, 33}) {
    SCOPED_TRACE(testing::Message() << "width " << W);
    const Bitmap Rows = Gradient(W, 19);
    Bitmap Opaque;
    std::string Error;
    ASSERT_TRUE(Opaque.SetSize(W, 19, TPixelFormat::pf32bit, Error));
    for (int32_t Y = 0; Y < 19; ++Y)
      for (int32_t X = 0; X < W; ++X) Opaque.SetPixel(X, Y, Rows.Pixel(X, Y));
    std::string FromRows, FromPixels;
    ASSERT_TRUE(platform::EncodeJPEG(Rows, 95, 96, FromRows, Error)) << Error;
    ASSERT_TRUE(platform::EncodeJPEG(Opaque, 95, 96, FromPixels, Error)) << Error;
    EXPECT_EQ(FromRows, FromPixels);
  }
}

TEST(JPEGCodec, GreyPaletteEncodesGrey) {
  Bitmap Source;
  std::string Data, Error;
  ASSERT_TRUE(Source.SetSize(8, 8, TPixelFormat::pf8bit, Error));
  for (int32_t Y = 0; Y < 8; ++Y)
    for (int32_t X = 0; X < 8; ++X) Source.SetIndex(X, Y, static_cast<uint8_t>(X * 30));
  ASSERT_TRUE(platform::EncodeJPEG(Source, 100, 0, Data, Error)) << Error;
  JPEGImage Image;
  ASSERT_TRUE(platform::DecodeJPEG(Data, Image, Error)) << Error;
  EXPECT_EQ(Image.ColorSpace, TJPEGColorSpace::jcGray);
  EXPECT_EQ(Image.Components, 1);
  EXPECT_NEAR(static_cast<uint8_t>(Image.Pixels[7]), 210, 3);
}

TEST(JPEGCodec, CMYKIsReportedWithItsInversion) {
  std::string Samples;
  for (int I = 0; I < 16 * 8; ++I) Samples += std::string{'\x20', '\x60', '\xA0', '\xE0'};
  const std::string Data = image_samples::CMYKJPEG(16, 8, Samples);
  JPEGImage Image;
  std::string Error;
  ASSERT_TRUE(platform::DecodeJPEG(Data, Image, Error)) << Error;
  EXPECT_EQ(Image.ColorSpace, TJPEGColorSpace::jcCMYK);
  EXPECT_EQ(Image.Components, 4);
  // The library marks the four-component files it writes with the marker of
  // the producers that store CMYK inverted.
  EXPECT_TRUE(Image.AdobeInverted);
  ASSERT_EQ(Image.Pixels.size(), Samples.size());
  for (size_t I = 0; I < Samples.size(); ++I)
    ASSERT_NEAR(static_cast<uint8_t>(Image.Pixels[I]), static_cast<uint8_t>(Samples[I]), 3) << I;
}

TEST(JPEGCodec, DamagedDataFailsCleanly) {
  std::string Good, Error;
  ASSERT_TRUE(platform::EncodeJPEG(Gradient(40, 24), 75, 72, Good, Error));
  const size_t ScanStart = Good.find("\xFF\xDA");
  ASSERT_NE(ScanStart, std::string::npos);
  JPEGImage Image;
  for (size_t Length = 0; Length < Good.size(); Length += 3) {
    Error.clear();
    const bool Decoded = platform::DecodeJPEG(Good.substr(0, Length), Image, Error);
    // Scan data cut short still yields the whole frame; a cut header fails.
    if (Length <= ScanStart) {
      ASSERT_FALSE(Decoded) << Length;
      ASSERT_FALSE(Error.empty());
      ASSERT_TRUE(Image.Pixels.empty());
    } else if (Decoded) {
      ASSERT_EQ(Image.Pixels.size(), 40u * 24u * 3u);
    }
  }
  EXPECT_FALSE(platform::DecodeJPEG("\xFF\xD8\xFF garbage", Image, Error));
  EXPECT_EQ(Error.rfind("JPEG decoding failed: ", 0), 0u) << Error;
  // A frame header claiming 65488 x 65488 pixels is refused before decoding.
  std::string Huge = Good;
  const size_t Frame = Huge.find("\xFF\xC0");
  ASSERT_NE(Frame, std::string::npos);
  for (size_t At : {Frame + 5, Frame + 7}) {
    Huge[At] = '\xFF';
    Huge[At + 1] = '\xD0';
  }
  EXPECT_FALSE(platform::DecodeJPEG(Huge, Image, Error));
  EXPECT_EQ(Error, "Image is too large");
  std::string Out;
  EXPECT_FALSE(platform::EncodeJPEG(Bitmap(), 90, 0, Out, Error));
}

TEST(JPEGCodec, EndlessScansAreCut) {
  const std::string Good = image_samples::ProgressiveJPEG();
  JPEGImage Image;
  std::string Error;
  ASSERT_TRUE(platform::DecodeJPEG(Good, Image, Error)) << Error;
  // Repeating the last scan 600 times keeps the file decodable scan by scan.
  const size_t LastScan = Good.rfind("\xFF\xDA");
  const size_t End = Good.rfind("\xFF\xD9");
  ASSERT_LT(LastScan, End);
  std::string Many = Good.substr(0, End);
  for (int I = 0; I < 600; ++I) Many += Good.substr(LastScan, End - LastScan);
  Many += "\xFF\xD9";
  EXPECT_FALSE(platform::DecodeJPEG(Many, Image, Error));
  EXPECT_EQ(Error, "JPEG decoding failed: more than 500 scans");
}

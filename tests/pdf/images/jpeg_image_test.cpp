#include "pdf/images/jpeg_image.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "image_fixtures.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/drawing/clipboard.h"
#include "platform/drawing/graphic.h"
#include "tests/support/virtual_display.h"

namespace {

using platform::TColor;

void ExpectNear(TColor Actual, TColor Expected, int Tolerance = 3) {
  EXPECT_NEAR(platform::GetRValue(Actual), platform::GetRValue(Expected), Tolerance);
  EXPECT_NEAR(platform::GetGValue(Actual), platform::GetGValue(Expected), Tolerance);
  EXPECT_NEAR(platform::GetBValue(Actual), platform::GetBValue(Expected), Tolerance);
}

int Big16(const std::string& S, size_t At) {
  return static_cast<uint8_t>(S[At]) << 8 | static_cast<uint8_t>(S[At + 1]);
}

TEST(TPDFJPEGImage, EncodesBaselineJFIFWithDensityAndRoundTrips) {
  pdf::TPDFJPEGImage Image;
  Image.LoadFromBitmap(image_fixtures::FlatBitmap(10, 10, platform::RGB(30, 160, 220)));
  Image.SetCompressionQuality(100);
  Image.SetDPI(336);
  std::string Bytes, Error;
  ASSERT_TRUE(Image.SaveToStream(Bytes, Error)) << Error;
  ASSERT_GT(Bytes.size(), 20u);
  EXPECT_EQ(Bytes.substr(6, 5), std::string("JFIF\0", 5));
  EXPECT_EQ(Bytes[13], 1);  // dots per inch
  EXPECT_EQ(Big16(Bytes, 14), 336);
  EXPECT_EQ(Big16(Bytes, 16), 336);
  EXPECT_NE(Bytes.find("\xFF\xC0"), std::string::npos);  // baseline frame
  EXPECT_EQ(Bytes.find("\xFF\xC2"), std::string::npos);

  pdf::TPDFJPEGImage Back;
  ASSERT_TRUE(Back.LoadFromStream(Bytes, Error)) << Error;
  EXPECT_EQ(Back.GetWidth(), 10);
  EXPECT_EQ(Back.GetHeight(), 10);
  EXPECT_FALSE(Back.Grayscale());
  const platform::Bitmap* Decoded = Back.Bitmap(Error);
  ASSERT_NE(Decoded, nullptr) << Error;
  ExpectNear(Decoded->Pixel(5, 5), platform::RGB(30, 160, 220));
  // Loaded bytes are written back unchanged.
  std::string Again;
  ASSERT_TRUE(Back.SaveToStream(Again, Error));
  EXPECT_EQ(Again, Bytes);
  EXPECT_TRUE(Back.Equals(Image));
}

TEST(TPDFJPEGImage, GrayscaleEncodesOneComponent) {
  pdf::TPDFJPEGImage Image;
  Image.LoadFromBitmap(image_fixtures::FlatBitmap(8, 8, platform::RGB(100, 100, 100)));
  Image.SetGrayscale(true);
  std::string Bytes, Error;
  ASSERT_TRUE(Image.SaveToStream(Bytes, Error)) << Error;
  platform::JPEGImage Header;
  ASSERT_TRUE(platform::ReadJPEGHeader(Bytes, Header, Error));
  EXPECT_EQ(Header.ColorSpace, platform::TJPEGColorSpace::jcGray);
  EXPECT_TRUE(Image.Grayscale());
}

TEST(TPDFJPEGImage, CMYKThroughTheColourManager) {
  const uint8_t Stored[4] = {255, 0, 0, 64};
  const std::string Data = image_fixtures::FlatCMYKJPEG(8, 8, Stored);
  platform::JPEGImage Header;
  std::string Error;
  ASSERT_TRUE(platform::DecodeJPEG(Data, Header, Error));
  EXPECT_TRUE(Header.AdobeInverted);

  pdf::TPDFSimpleColorManager Manager;
  auto Expected = [&Manager](double C, double M, double Y, double K) {
    pdf::TPDFRGBColor RGB = Manager.CMYK2RGB({C, M, Y, K});
    return Manager.RGB2Color(RGB);
  };
  pdf::TPDFJPEGImage Image;
  Image.SetColorManager(&Manager);
  ASSERT_TRUE(Image.LoadFromStream(Data, Error)) << Error;
  const platform::Bitmap* Decoded = Image.Bitmap(Error);
  ASSERT_NE(Decoded, nullptr) << Error;
  ExpectNear(Decoded->Pixel(3, 3), Expected(0, 1, 1, 1 - 64 / 255.0));

  Image.InvertCMYK();
  Decoded = Image.Bitmap(Error);
  ASSERT_NE(Decoded, nullptr) << Error;
  EXPECT_EQ(Decoded->PixelFormat(), platform::TPixelFormat::pf24bit);
  ExpectNear(Decoded->Pixel(3, 3), Expected(1, 0, 0, 64 / 255.0));
}

TEST(TPDFJPEGImage, GreyDataHasAGreyPaletteThatInvertCMYKTurnsRound) {
  platform::Bitmap Grey;
  std::string Error, Data;
  ASSERT_TRUE(Grey.SetSize(8, 8, platform::TPixelFormat::pf8bit, Error));
  ASSERT_TRUE(platform::EncodeJPEG(Grey, 100, 0, Data, Error));
  pdf::TPDFJPEGImage Image;
  ASSERT_TRUE(Image.LoadFromStream(Data, Error));
  EXPECT_TRUE(Image.Grayscale());
  const platform::Bitmap* Decoded = Image.Bitmap(Error);
  ASSERT_NE(Decoded, nullptr);
  ASSERT_EQ(Decoded->PixelFormat(), platform::TPixelFormat::pf8bit);
  EXPECT_EQ(Decoded->Palette.front(), platform::clBlack);
  Image.InvertCMYK();
  Decoded = Image.Bitmap(Error);
  ASSERT_NE(Decoded, nullptr);
  EXPECT_EQ(Decoded->Palette.front(), platform::RGB(255, 255, 255));
  EXPECT_EQ(Decoded->Palette.back(), platform::clBlack);
}

TEST(TPDFJPEGImage, PersistedFormAndItsFaults) {
  pdf::TPDFJPEGImage Image;
  Image.LoadFromBitmap(image_fixtures::FlatBitmap(4, 4, platform::RGB(9, 9, 9)));
  std::string Stored, Error;
  ASSERT_TRUE(Image.WriteData(Stored, Error)) << Error;
  pdf::TPDFJPEGImage Back;
  ASSERT_TRUE(Back.ReadData(Stored, Error)) << Error;
  EXPECT_TRUE(Back.Equals(Image));
  EXPECT_EQ(Back.GetWidth(), 4);

  pdf::TPDFJPEGImage Empty;
  ASSERT_TRUE(Empty.WriteData(Stored, Error));
  EXPECT_EQ(Stored, std::string(4, '\0'));
  EXPECT_TRUE(Empty.GetEmpty());

  for (const std::string& Bad : {std::string("\x01\x00", 2), std::string("\xFF\xFF\xFF\xFF\xFF\xD8", 6),
                                std::string("\x03\x00\x00\x00" "abc", 7)}) {
    pdf::TPDFJPEGImage Faulty;
    Error.clear();
    EXPECT_FALSE(Faulty.ReadData(Bad, Error));
    EXPECT_FALSE(Error.empty());
    EXPECT_TRUE(Faulty.GetEmpty());
  }
  // Nothing to compress: a clean failure.
  EXPECT_FALSE(Empty.Compress(Error));
  EXPECT_EQ(Empty.Bitmap(Error), nullptr);
}

}  // namespace

namespace {

// A JPEG of a W x H bitmap, left half red, right half blue.
std::string TwoColourJPEG(int32_t W, int32_t H) {
  platform::Bitmap Source = image_fixtures::FlatBitmap(W, H, platform::RGB(220, 30, 30));
  for (int32_t Y = 0; Y < H; ++Y)
    for (int32_t X = W / 2; X < W; ++X) Source.SetPixel(X, Y, platform::RGB(30, 30, 220));
  pdf::TPDFJPEGImage Image;
  Image.LoadFromBitmap(Source);
  Image.SetCompressionQuality(100);
  std::string Bytes, Error;
  EXPECT_TRUE(Image.SaveToStream(Bytes, Error)) << Error;
  return Bytes;
}

}  // namespace

TEST(TPDFJPEGImage, DecodeOptionsShapeThePicture) {
  const std::string Data = TwoColourJPEG(32, 16);
  struct Case {
    const char* Name;
    pdf::TJPEGScale Scale;
    pdf::TJPEGPixelFormat Format;
    pdf::TJPEGPerformance Performance;
    int32_t Width, Height;
    int Tolerance;  // of the colours at a quarter and three quarters across
  } Cases[] = {
      {"full size", pdf::TJPEGScale::jsFullSize, pdf::TJPEGPixelFormat::jf24Bit, pdf::TJPEGPerformance::jpBestQuality,
       32, 16, 3},
      {"half", pdf::TJPEGScale::jsHalf, pdf::TJPEGPixelFormat::jf24Bit, pdf::TJPEGPerformance::jpBestQuality, 16, 8, 3},
      {"eighth", pdf::TJPEGScale::jsEighth, pdf::TJPEGPixelFormat::jf24Bit, pdf::TJPEGPerformance::jpBestQuality, 4, 2,
       3},
      {"fast", pdf::TJPEGScale::jsQuarter, pdf::TJPEGPixelFormat::jf24Bit, pdf::TJPEGPerformance::jpBestSpeed, 8, 4, 3},
      {"8 bits", pdf::TJPEGScale::jsFullSize, pdf::TJPEGPixelFormat::jf8Bit, pdf::TJPEGPerformance::jpBestQuality, 32,
       16, 8},
      // One pass over a fixed colour cube: dithered, so only near.
      {"8 bits fast", pdf::TJPEGScale::jsFullSize, pdf::TJPEGPixelFormat::jf8Bit, pdf::TJPEGPerformance::jpBestSpeed,
       32, 16, 40},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    pdf::TPDFJPEGImage Image;
    std::string Error;
    ASSERT_TRUE(Image.LoadFromStream(Data, Error)) << Error;
    Image.SetScale(C.Scale);
    Image.SetPixelFormat(C.Format);
    Image.SetPerformance(C.Performance);
    Image.SetSmoothing(false);
    EXPECT_EQ(Image.GetWidth(), C.Width);
    EXPECT_EQ(Image.GetHeight(), C.Height);
    const platform::Bitmap* Decoded = Image.Bitmap(Error);
    ASSERT_NE(Decoded, nullptr) << Error;
    EXPECT_EQ(Decoded->Width(), C.Width);
    EXPECT_EQ(Decoded->Height(), C.Height);
    const bool Eight = C.Format == pdf::TJPEGPixelFormat::jf8Bit;
    EXPECT_EQ(Decoded->PixelFormat(), Eight ? platform::TPixelFormat::pf8bit : platform::TPixelFormat::pf24bit);
    if (Eight) {
      EXPECT_LE(Decoded->Palette.size(), 236u);
    }
    ExpectNear(Decoded->Pixel(C.Width / 4, C.Height / 2), platform::RGB(220, 30, 30), C.Tolerance);
    ExpectNear(Decoded->Pixel(3 * C.Width / 4, C.Height / 2), platform::RGB(30, 30, 220), C.Tolerance);
  }
}

TEST(TPDFJPEGImage, ProgressiveDataIsToldFromItsHeader) {
  const std::string Samples(16 * 16, '\x80');
  for (const bool Progressive : {false, true}) {
    pdf::TPDFJPEGImage Image;
    std::string Error;
    ASSERT_TRUE(Image.LoadFromStream(testsupport::WriteJPEG(16, 16, 1, Samples, 90, Progressive), Error)) << Error;
    EXPECT_EQ(Image.ProgressiveEncoding(), Progressive);
  }
}

TEST(TPDFJPEGImage, DrawStretchesThePictureIntoItsRectangle) {
  pdf::TPDFJPEGImage Image;
  std::string Error;
  ASSERT_TRUE(Image.LoadFromStream(TwoColourJPEG(8, 8), Error)) << Error;
  platform::Bitmap Target = image_fixtures::FlatBitmap(40, 10, platform::RGB(255, 255, 255));
  {
    platform::TCanvas Canvas(Target);
    ASSERT_TRUE(Image.Draw(Canvas, platform::TRect{0, 0, 20, 10}, Error)) << Error;
    Canvas.Flush();
  }
  ExpectNear(Target.Pixel(4, 5), platform::RGB(220, 30, 30));
  ExpectNear(Target.Pixel(15, 5), platform::RGB(30, 30, 220));
  EXPECT_EQ(Target.Pixel(30, 5), platform::RGB(255, 255, 255));
}

TEST(TPDFJPEGImage, FailuresOfTheCodecAndTheMissingClipboard) {
  const std::string Good = TwoColourJPEG(8, 8);
  pdf::TPDFJPEGImage Image;
  std::string Error;
  // A frame header cut short: the codec's own failure, told by its code.
  EXPECT_FALSE(Image.LoadFromStream(Good.substr(0, 30), Error));
  EXPECT_EQ(Error.rfind("JPEG error #", 0), 0u) << Error;
  EXPECT_GT(std::atoi(Error.c_str() + 12), 0) << Error;
  // Data whose scans are cut decodes as far as it goes.
  ASSERT_TRUE(Image.LoadFromStream(Good.substr(0, Good.size() - 40), Error)) << Error;
  EXPECT_NE(Image.Bitmap(Error), nullptr) << Error;
  testsupport::HideDisplay();
  EXPECT_FALSE(Image.SaveToClipboardFormat(Error));
  EXPECT_EQ(Error, platform::kNoClipboardDisplay);
  EXPECT_FALSE(Image.LoadFromClipboardFormat(Error));
  EXPECT_EQ(Error, platform::kNoClipboardDisplay);
  EXPECT_FALSE(Image.GetEmpty());
}

TEST(TPDFJPEGImage, TheClipboardCarriesThePicture) {
  if (!testsupport::UnderVirtualDisplay()) {
    const int Status = testsupport::RunUnderVirtualDisplay("TPDFJPEGImage.TheClipboardCarriesThePicture");
    if (Status < 0) GTEST_SKIP() << "xvfb-run is not installed";
    EXPECT_EQ(Status, 0);
    return;
  }
  pdf::TPDFJPEGImage Copied, Pasted;
  std::string Error;
  ASSERT_TRUE(Copied.LoadFromStream(TwoColourJPEG(16, 8), Error)) << Error;
  ASSERT_TRUE(Copied.SaveToClipboardFormat(Error)) << Error;
  ASSERT_TRUE(Pasted.LoadFromClipboardFormat(Error)) << Error;
  const platform::Bitmap* Original = Copied.Bitmap(Error);
  const platform::Bitmap* Back = Pasted.Bitmap(Error);
  ASSERT_TRUE(Original != nullptr && Back != nullptr) << Error;
  ASSERT_EQ(Back->Width(), 16);
  ASSERT_EQ(Back->Height(), 8);
  for (int32_t Y = 0; Y < 8; ++Y) {
    for (int32_t X = 0; X < 16; ++X) EXPECT_EQ(Back->Pixel(X, Y), Original->Pixel(X, Y)) << X << "," << Y;
  }
  // The pasted picture is compressed anew when its bytes are asked for.
  std::string Bytes;
  ASSERT_TRUE(Pasted.SaveToStream(Bytes, Error)) << Error;
  EXPECT_EQ(platform::SniffGraphicFormat(Bytes), platform::TGraphicFormat::gfJPEG);
}

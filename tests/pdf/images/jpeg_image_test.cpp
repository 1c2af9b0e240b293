/*
 * Exercises the PDF JPEG image class from bitmap to JPEG bytes and back, along with its colour
 * handling, its persisted form, its decode options, drawing and the clipboard. Typical tests give
 * the image a bitmap or JPEG bytes, change settings, and then ask for bytes with SaveToStream or
 * for pixels with Bitmap, which is when the settings show their effect. JPEG is lossy, so colours
 * are mostly compared through ExpectNear. Failures come back as false or null with a text in the
 * error string, which the tests also check.
 */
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

// The channels are compared one by one, so a failure names the one that is off. The default of 3
// covers the rounding of compression at high quality; dithered or palette pictures need a wider
// tolerance.
void ExpectNear(TColor Actual, TColor Expected, int Tolerance = 3) {
  EXPECT_NEAR(platform::GetRValue(Actual), platform::GetRValue(Expected), Tolerance);
  EXPECT_NEAR(platform::GetGValue(Actual), platform::GetGValue(Expected), Tolerance);
  EXPECT_NEAR(platform::GetBValue(Actual), platform::GetBValue(Expected), Tolerance);
}

// Char may be signed, so both bytes go through uint8_t first; otherwise one of 0x80 or more would
// spread its sign over the result. The bytes 01 50 give 256 + 80 = 336. At + 1 must lie within S.
int Big16(const std::string& S, size_t At) {
  return static_cast<uint8_t>(S[At]) << 8 | static_cast<uint8_t>(S[At + 1]);
}

TEST(TPDFJPEGImage, EncodesBaselineJFIFWithDensityAndRoundTrips) {
  pdf::TPDFJPEGImage image;
  image.LoadFromBitmap(image_fixtures::FlatBitmap(10, 10, platform::RGB(30, 160, 220)));
  image.SetCompressionQuality(100);
  // Quality and density are set after the bitmap is loaded and still reach the bytes, because the
  // compression waits until SaveToStream.
  image.SetDPI(336);
  std::string bytes, error;
  ASSERT_TRUE(image.SaveToStream(bytes, error)) << error;
  // The checks below index the bytes up to offset 17, so the length must be asserted before them.
  ASSERT_GT(bytes.size(), 20u);
  EXPECT_EQ(bytes.substr(6, 5), std::string("JFIF\0", 5));
  EXPECT_EQ(bytes[13], 1);  // dots per inch
  // Horizontal and vertical density are two-byte fields that directly follow the unit byte at 13.
  EXPECT_EQ(Big16(bytes, 14), 336);
  EXPECT_EQ(Big16(bytes, 16), 336);
  EXPECT_NE(bytes.find("\xFF\xC0"), std::string::npos);  // baseline frame
  EXPECT_EQ(bytes.find("\xFF\xC2"), std::string::npos);

  pdf::TPDFJPEGImage back;
  ASSERT_TRUE(back.LoadFromStream(bytes, error)) << error;
  EXPECT_EQ(back.GetWidth(), 10);
  EXPECT_EQ(back.GetHeight(), 10);
  EXPECT_FALSE(back.Grayscale());
  const platform::Bitmap* decoded = back.Bitmap(error);
  ASSERT_NE(decoded, nullptr) << error;
  ExpectNear(decoded->Pixel(5, 5), platform::RGB(30, 160, 220));
  // Loaded bytes are written back unchanged.
  std::string again;
  // Saving comes after the bitmap was decoded on purpose: decoding must not make the image
  // compress its picture again, which would lose quality.
  ASSERT_TRUE(back.SaveToStream(again, error));
  EXPECT_EQ(again, bytes);
  EXPECT_TRUE(back.Equals(image));
}

TEST(TPDFJPEGImage, GrayscaleEncodesOneComponent) {
  pdf::TPDFJPEGImage image;
  image.LoadFromBitmap(image_fixtures::FlatBitmap(8, 8, platform::RGB(100, 100, 100)));
  image.SetGrayscale(true);
  std::string bytes, error;
  ASSERT_TRUE(image.SaveToStream(bytes, error)) << error;
  platform::JPEGImage header;
  // Reads the header with the codec directly, so the colour space is taken from the bytes written
  // and not from the image's own Grayscale flag.
  ASSERT_TRUE(platform::ReadJPEGHeader(bytes, header, error));
  EXPECT_EQ(header.ColorSpace, platform::TJPEGColorSpace::jcGray);
  EXPECT_TRUE(image.Grayscale());
}

TEST(TPDFJPEGImage, CMYKThroughTheColourManager) {
  // Adobe files store inks inverted, so 255 means no ink. These bytes stand for C = 0, M = 1, Y =
  // 1 and K = 1 - 64 / 255, about 0.75.
  const uint8_t stored[4] = {255, 0, 0, 64};
  const std::string data = image_fixtures::FlatCMYKJPEG(8, 8, stored);
  platform::JPEGImage header;
  std::string error;
  ASSERT_TRUE(platform::DecodeJPEG(data, header, error));
  EXPECT_TRUE(header.AdobeInverted);

  // Declared before the image that is given its address, so it is destroyed after it.
  pdf::TPDFSimpleColorManager manager;
  // Runs the expected inks through the same manager, so the test pins down which ink values reach
  // it and not its colour formula.
  auto expected = [&manager](double C, double M, double Y, double K) {
    pdf::TPDFRGBColor rgb = manager.CMYK2RGB({C, M, Y, K});
    return manager.RGB2Color(rgb);
  };
  pdf::TPDFJPEGImage image;
  image.SetColorManager(&manager);
  ASSERT_TRUE(image.LoadFromStream(data, error)) << error;
  const platform::Bitmap* decoded = image.Bitmap(error);
  ASSERT_NE(decoded, nullptr) << error;
  ExpectNear(decoded->Pixel(3, 3), expected(0, 1, 1, 1 - 64 / 255.0));

  // Turns the reading round: the stored bytes now count as they stand, giving C = 1, M = 0, Y = 0
  // and K = 64 / 255. The bitmap has to be asked for again to see the change.
  image.InvertCMYK();
  decoded = image.Bitmap(error);
  ASSERT_NE(decoded, nullptr) << error;
  EXPECT_EQ(decoded->PixelFormat(), platform::TPixelFormat::pf24bit);
  ExpectNear(decoded->Pixel(3, 3), expected(1, 0, 0, 64 / 255.0));
}

TEST(TPDFJPEGImage, GreyDataHasAGreyPaletteThatInvertCMYKTurnsRound) {
  platform::Bitmap grey;
  std::string error, data;
  ASSERT_TRUE(grey.SetSize(8, 8, platform::TPixelFormat::pf8bit, error));
  ASSERT_TRUE(platform::EncodeJPEG(grey, 100, 0, data, error));
  pdf::TPDFJPEGImage image;
  ASSERT_TRUE(image.LoadFromStream(data, error));
  EXPECT_TRUE(image.Grayscale());
  const platform::Bitmap* decoded = image.Bitmap(error);
  ASSERT_NE(decoded, nullptr);
  ASSERT_EQ(decoded->PixelFormat(), platform::TPixelFormat::pf8bit);
  // Grey pixels are indexes into a ramp from black to white. InvertCMYK shows up in the palette,
  // whose ends change places.
  EXPECT_EQ(decoded->Palette.front(), platform::clBlack);
  image.InvertCMYK();
  decoded = image.Bitmap(error);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->Palette.front(), platform::RGB(255, 255, 255));
  EXPECT_EQ(decoded->Palette.back(), platform::clBlack);
}

TEST(TPDFJPEGImage, PersistedFormAndItsFaults) {
  pdf::TPDFJPEGImage image;
  image.LoadFromBitmap(image_fixtures::FlatBitmap(4, 4, platform::RGB(9, 9, 9)));
  std::string stored, error;
  ASSERT_TRUE(image.WriteData(stored, error)) << error;
  pdf::TPDFJPEGImage back;
  // The persisted form is a four-byte length, lowest byte first, followed by the JPEG bytes.
  ASSERT_TRUE(back.ReadData(stored, error)) << error;
  EXPECT_TRUE(back.Equals(image));
  EXPECT_EQ(back.GetWidth(), 4);

  pdf::TPDFJPEGImage empty;
  ASSERT_TRUE(empty.WriteData(stored, error));
  // An empty image is stored as a length of zero with nothing after it. WriteData replaces the
  // earlier content of the string, or more than four bytes would be found here.
  EXPECT_EQ(stored, std::string(4, '\0'));
  EXPECT_TRUE(empty.GetEmpty());

  // The three faults are a length field cut short, a length that does not fit the two bytes behind
  // it, and a right length of 3 over bytes that are no JPEG. The last literal is split because a,
  // b and c are hex digits and would otherwise be drawn into the escape before them.
  for (const std::string& bad : {std::string("\x01\x00", 2), std::string("\xFF\xFF\xFF\xFF\xFF\xD8", 6),
                                 std::string("\x03\x00\x00\x00"
                                             "abc",
                                             7)}) {
    pdf::TPDFJPEGImage faulty;
    // Cleared so that a text found afterwards must come from this call.
    error.clear();
    EXPECT_FALSE(faulty.ReadData(bad, error));
    EXPECT_FALSE(error.empty());
    // A failed read leaves the image empty and not half filled.
    EXPECT_TRUE(faulty.GetEmpty());
  }
  // Nothing to compress: a clean failure.
  EXPECT_FALSE(empty.Compress(error));
  EXPECT_EQ(empty.Bitmap(error), nullptr);
}

}  // namespace

namespace {

// A JPEG of a W x H bitmap, left half red, right half blue.
std::string TwoColourJPEG(int32_t W, int32_t H) {
  platform::Bitmap source = image_fixtures::FlatBitmap(W, H, platform::RGB(220, 30, 30));
  // Column W / 2 is the first blue one. Callers probe at a quarter and three quarters of the
  // width, away from the edge where compression mixes the colours.
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = W / 2; x < W; ++x) source.SetPixel(x, y, platform::RGB(30, 30, 220));
  pdf::TPDFJPEGImage image;
  image.LoadFromBitmap(source);
  image.SetCompressionQuality(100);
  std::string bytes, error;
  // An ASSERT cannot be used here, since it returns without a value and this function returns a
  // string.
  EXPECT_TRUE(image.SaveToStream(bytes, error)) << error;
  return bytes;
}

}  // namespace

TEST(TPDFJPEGImage, DecodeOptionsShapeThePicture) {
  const std::string data = TwoColourJPEG(32, 16);
  struct Case {
    const char* Name;
    pdf::TJPEGScale Scale;
    pdf::TJPEGPixelFormat Format;
    pdf::TJPEGPerformance Performance;
    int32_t Width, Height;
    int Tolerance;  // of the colours at a quarter and three quarters across
  } cases[] = {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    pdf::TPDFJPEGImage image;
    std::string error;
    ASSERT_TRUE(image.LoadFromStream(data, error)) << error;
    // The options are set after loading, and the size already follows the scale before a bitmap is
    // decoded: half of 32 x 16 is 16 x 8, an eighth is 4 x 2.
    image.SetScale(c.Scale);
    image.SetPixelFormat(c.Format);
    image.SetPerformance(c.Performance);
    image.SetSmoothing(false);
    EXPECT_EQ(image.GetWidth(), c.Width);
    EXPECT_EQ(image.GetHeight(), c.Height);
    const platform::Bitmap* decoded = image.Bitmap(error);
    ASSERT_NE(decoded, nullptr) << error;
    EXPECT_EQ(decoded->Width(), c.Width);
    EXPECT_EQ(decoded->Height(), c.Height);
    const bool eight = c.Format == pdf::TJPEGPixelFormat::jf8Bit;
    EXPECT_EQ(decoded->PixelFormat(), eight ? platform::TPixelFormat::pf8bit : platform::TPixelFormat::pf24bit);
    if (eight) {
      EXPECT_LE(decoded->Palette.size(), 236u);
    }
    // In the smallest case, 4 x 2, the two probes are columns 1 and 3 of row 1, still one in each
    // colour.
    ExpectNear(decoded->Pixel(c.Width / 4, c.Height / 2), platform::RGB(220, 30, 30), c.Tolerance);
    ExpectNear(decoded->Pixel(3 * c.Width / 4, c.Height / 2), platform::RGB(30, 30, 220), c.Tolerance);
  }
}

TEST(TPDFJPEGImage, ProgressiveDataIsToldFromItsHeader) {
  const std::string samples(16 * 16, '\x80');
  for (const bool progressive : {false, true}) {
    pdf::TPDFJPEGImage image;
    std::string error;
    ASSERT_TRUE(image.LoadFromStream(testsupport::WriteJPEG(16, 16, 1, samples, 90, progressive), error)) << error;
    // No bitmap is asked for before this, so the answer has to come from loading alone.
    EXPECT_EQ(image.ProgressiveEncoding(), progressive);
  }
}

TEST(TPDFJPEGImage, DrawStretchesThePictureIntoItsRectangle) {
  pdf::TPDFJPEGImage image;
  std::string error;
  ASSERT_TRUE(image.LoadFromStream(TwoColourJPEG(8, 8), error)) << error;
  platform::Bitmap target = image_fixtures::FlatBitmap(40, 10, platform::RGB(255, 255, 255));
  {
    platform::TCanvas canvas(target);
    ASSERT_TRUE(image.Draw(canvas, platform::TRect{0, 0, 20, 10}, error)) << error;
    // Drawing is flushed and the canvas destroyed before the target's pixels are read.
    canvas.Flush();
  }
  ExpectNear(target.Pixel(4, 5), platform::RGB(220, 30, 30));
  ExpectNear(target.Pixel(15, 5), platform::RGB(30, 30, 220));
  EXPECT_EQ(target.Pixel(30, 5), platform::RGB(255, 255, 255));
}

TEST(TPDFJPEGImage, FailuresOfTheCodecAndTheMissingClipboard) {
  const std::string good = TwoColourJPEG(8, 8);
  pdf::TPDFJPEGImage image;
  std::string error;
  // A frame header cut short: the codec's own failure, told by its code.
  EXPECT_FALSE(image.LoadFromStream(good.substr(0, 30), error));
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // The prefix is 12 characters long, which is why the number is read from offset 12; atoi gives 0
  // when no digits follow.
  EXPECT_EQ(error.rfind("JPEG error #", 0), 0u) << error;
  EXPECT_GT(std::atoi(error.c_str() + 12), 0) << error;
  // Data whose scans are cut decodes as far as it goes.
  ASSERT_TRUE(image.LoadFromStream(good.substr(0, good.size() - 40), error)) << error;
  EXPECT_NE(image.Bitmap(error), nullptr) << error;
  testsupport::HideDisplay();
  EXPECT_FALSE(image.SaveToClipboardFormat(error));
  EXPECT_EQ(error, platform::kNoClipboardDisplay);
  EXPECT_FALSE(image.LoadFromClipboardFormat(error));
  EXPECT_EQ(error, platform::kNoClipboardDisplay);
  // The failed paste must leave the picture loaded before it in place.
  EXPECT_FALSE(image.GetEmpty());
}

TEST(TPDFJPEGImage, TheClipboardCarriesThePicture) {
  if (!testsupport::UnderVirtualDisplay()) {
    // Without a virtual display the test starts itself again under one, by name, and takes over
    // the result; that second run skips this branch and does the real work. The string must be
    // kept in step with the test's own name. A negative status means the tool could not be run,
    // which skips the test.
    const int status = testsupport::RunUnderVirtualDisplay("TPDFJPEGImage.TheClipboardCarriesThePicture");
    if (status < 0) GTEST_SKIP() << "xvfb-run is not installed";
    EXPECT_EQ(status, 0);
    return;
  }
  pdf::TPDFJPEGImage copied, pasted;
  std::string error;
  ASSERT_TRUE(copied.LoadFromStream(TwoColourJPEG(16, 8), error)) << error;
  ASSERT_TRUE(copied.SaveToClipboardFormat(error)) << error;
  ASSERT_TRUE(pasted.LoadFromClipboardFormat(error)) << error;
  const platform::Bitmap* original = copied.Bitmap(error);
  const platform::Bitmap* back = pasted.Bitmap(error);
  ASSERT_TRUE(original != nullptr && back != nullptr) << error;
  ASSERT_EQ(back->Width(), 16);
  ASSERT_EQ(back->Height(), 8);
  for (int32_t y = 0; y < 8; ++y) {
    // The pixels are compared exactly, and with the copied image's decoded bitmap instead of the
    // source colours, so the loss of the first compression does not count but a further one on the
    // clipboard would.
    for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(back->Pixel(x, y), original->Pixel(x, y)) << x << "," << y;
  }
  // The pasted picture is compressed anew when its bytes are asked for.
  std::string bytes;
  ASSERT_TRUE(pasted.SaveToStream(bytes, error)) << error;
  EXPECT_EQ(platform::SniffGraphicFormat(bytes), platform::TGraphicFormat::gfJPEG);
}

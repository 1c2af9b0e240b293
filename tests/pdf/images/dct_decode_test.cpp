/*
 * Encodes small bitmaps to JPEG, decodes them through the PDF image path and checks pixels, sizes
 * and failures. Flat pictures test how colour space and Decode array select the colour, and
 * two-tone ones test the stretch to the declared image size. Expected CMYK colours come from the
 * same kind of colour manager that the decoder is given, so these tests check how samples are read
 * and not the conversion formula.
 */
#include "pdf/images/dct_decode.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "image_fixtures.h"
#include "platform/codecs/jpeg_codec.h"

namespace {

using platform::TColor;

// JPEG is lossy even at quality 100, so each channel may be off by a few steps.
void ExpectNear(TColor Actual, TColor Expected, int Tolerance = 3) {
  EXPECT_NEAR(platform::GetRValue(Actual), platform::GetRValue(Expected), Tolerance);
  EXPECT_NEAR(platform::GetGValue(Actual), platform::GetGValue(Expected), Tolerance);
  EXPECT_NEAR(platform::GetBValue(Actual), platform::GetBValue(Expected), Tolerance);
}

TColor ThroughManager(double C, double M, double Y, double K) {
  pdf::TPDFSimpleColorManager manager;
  pdf::TPDFRGBColor rgb = manager.CMYK2RGB({C, M, Y, K});
  return manager.RGB2Color(rgb);
}

// In the grey form only the red channel of Color is used, as the sample value. Failures are
// reported with EXPECT because ASSERT cannot be used in a function that returns a value; the
// caller then goes on with whatever was encoded.
std::string EncodeFlat(TColor Color, bool Grey) {
  platform::Bitmap b;
  std::string error;
  if (Grey) {
    EXPECT_TRUE(b.SetSize(16, 16, platform::TPixelFormat::pf8bit, error));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) b.SetIndex(x, y, platform::GetRValue(Color));
  } else {
    b = image_fixtures::FlatBitmap(16, 16, Color);
  }
  std::string out;
  EXPECT_TRUE(platform::EncodeJPEG(b, 100, 0, out, error)) << error;
  return out;
}

// The line feed goes only when FF D8 follows it directly. CR LF, a second line feed, or a line
// feed with just FF after it leave the data as it was, as does empty input.
TEST(DCTJPEGBytes, DropsOnlyASingleLineFeedBeforeTheMarker) {
  EXPECT_EQ(pdf::DCTJPEGBytes(std::string("\x0A\xFF\xD8\xFF", 4)), std::string("\xFF\xD8\xFF", 3));
  for (const std::string& kept : {std::string("\x0D\x0A\xFF\xD8", 4), std::string("\x0A\x0A\xFF\xD8", 4),
                                  std::string("\x0A\xFF", 2), std::string("\xFF\xD8", 2), std::string()})
    EXPECT_EQ(pdf::DCTJPEGBytes(kept), kept);
}

struct DCTCase {
  const char* Name;
  std::string Data;
  const char* ColorSpace;
  const char* Decode;
  TColor Expected;
};

TEST(DecodeDCT, ColoursByColourSpaceAndDecode) {
  // Full cyan: sample 255 stands for ink 1, so the default reading is (1, 0, 0, 0) and the
  // inverted one (0, 1, 1, 1).
  const uint8_t cyanInk[4] = {255, 0, 0, 0};
  const std::string cmyk = image_fixtures::FlatCMYKJPEG(16, 16, cyanInk);
  const DCTCase cases[] = {
      {"rgb", EncodeFlat(platform::RGB(200, 40, 90), false), "DeviceRGB", "", platform::RGB(200, 40, 90)},
      {"gray", EncodeFlat(platform::RGB(77, 77, 77), true), "DeviceGray", "", platform::RGB(77, 77, 77)},
      // Stored samples are ink amounts for PDF CMYK with the default Decode.
      {"cmyk ink", cmyk, "DeviceCMYK", "", ThroughManager(1, 0, 0, 0)},
      {"cmyk default decode", cmyk, "DeviceCMYK", "[ 0 1 0 1 0 1 0 1 ]", ThroughManager(1, 0, 0, 0)},
      // Any other Decode reads the samples in the inverted form.
      {"cmyk inverted", cmyk, "DeviceCMYK", "[ 1 0 1 0 1 0 1 0 ]", ThroughManager(0, 1, 1, 1)},
      {"leading line feed", "\x0A" + EncodeFlat(platform::RGB(10, 220, 30), false), "DeviceRGB", "",
       platform::RGB(10, 220, 30)},
  };
  for (const DCTCase& c : cases) {
    SCOPED_TRACE(c.Name);
    pdf::TPDFSimpleColorManager manager;
    platform::Bitmap out;
    std::string error;
    ASSERT_TRUE(pdf::DecodeDCT(c.Data, 16, 16, c.ColorSpace, c.Decode, manager, out, error)) << error;
    // The output is 24-bit for grey and CMYK input too.
    EXPECT_EQ(out.PixelFormat(), platform::TPixelFormat::pf24bit);
    ExpectNear(out.Pixel(0, 0), c.Expected);
    ExpectNear(out.Pixel(15, 15), c.Expected);
  }
}

// Declaring 32 x 4 for a 16 x 8 picture doubles the width and halves the height, so the edge at
// column 8 moves to column 16. Grey is checked right up to it, at columns 15 and 16, so a stretch
// that blended neighbouring columns would fail.
TEST(DecodeDCT, StretchesThePictureOverTheImageSize) {
  // 16 x 8 pictures, grey and colour: the left block dark, the right block light.
  const TColor left = platform::RGB(200, 30, 10), right = platform::RGB(20, 90, 250);
  // The last and first columns checked of each block: the coding of colour
  // blurs it near the blocks' edge.
  const struct {
    const char* ColorSpace;
    TColor Left, Right;
    // Columns of the stretched output, not of the source: 7 and 24 come from around source columns
    // 3 and 12, well inside each half.
    int32_t LeftEnd, RightStart;
  } cases[] = {{"DeviceGray", platform::clBlack, platform::RGB(255, 255, 255), 15, 16},
               {"DeviceRGB", left, right, 7, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ColorSpace);
    platform::Bitmap b;
    std::string error;
    const bool grey = std::string(c.ColorSpace) == "DeviceGray";
    ASSERT_TRUE(b.SetSize(16, 8, grey ? platform::TPixelFormat::pf8bit : platform::TPixelFormat::pf24bit, error));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        if (grey)
          b.SetIndex(x, y, x < 8 ? 0 : 255);
        else
          b.SetPixel(x, y, x < 8 ? c.Left : c.Right);
      }
    std::string jpeg;
    ASSERT_TRUE(platform::EncodeJPEG(b, 100, 0, jpeg, error)) << error;
    pdf::TPDFSimpleColorManager manager;
    platform::Bitmap out;
    ASSERT_TRUE(pdf::DecodeDCT(jpeg, 32, 4, c.ColorSpace, "", manager, out, error)) << error;
    ASSERT_EQ(out.Width(), 32);
    ASSERT_EQ(out.Height(), 4);
    EXPECT_EQ(out.PixelFormat(), platform::TPixelFormat::pf24bit);
    ExpectNear(out.Pixel(0, 0), c.Left);
    ExpectNear(out.Pixel(c.LeftEnd, 3), c.Left);
    ExpectNear(out.Pixel(c.RightStart, 0), c.Right);
    ExpectNear(out.Pixel(31, 3), c.Right);
  }
}

// The limit is 16 x 128 = 2048 pixels. 64 x 32 is exactly 2048 and is still stretched; 64 x 33 is
// 2112 and falls back to 16 x 8. Decoding succeeds either way, so callers must read the size from
// the bitmap.
TEST(DecodeDCT, ADeclaredSizeFarBeyondThePictureKeepsThePictureSize) {
  platform::Bitmap b;
  std::string error;
  // The samples are never set, as only the dimensions of the result are checked.
  ASSERT_TRUE(b.SetSize(16, 8, platform::TPixelFormat::pf8bit, error));
  std::string jpeg;
  ASSERT_TRUE(platform::EncodeJPEG(b, 100, 0, jpeg, error)) << error;
  pdf::TPDFSimpleColorManager manager;
  // Up to 16 times the picture's 128 pixels the bitmap takes the declared size.
  const struct {
    int32_t Width, Height, OutWidth, OutHeight;
  } cases[] = {{64, 32, 64, 32}, {64, 33, 16, 8}, {16384, 16384, 16, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
    platform::Bitmap out;
    ASSERT_TRUE(pdf::DecodeDCT(jpeg, c.Width, c.Height, "DeviceGray", "", manager, out, error)) << error;
    EXPECT_EQ(out.Width(), c.OutWidth);
    EXPECT_EQ(out.Height(), c.OutHeight);
  }
}

// Each failure must return false, give a message and leave the bitmap empty. The last case
// declares 2^30 pixels, four times the 16384 x 16384 that is accepted above, so an oversized
// declaration can end in refusal instead of the picture's own size.
TEST(DecodeDCT, FailuresLeaveNoBitmap) {
  const std::string good = EncodeFlat(platform::RGB(1, 2, 3), false);
  struct Case {
    const char* Name;
    std::string Data;
    int32_t Width, Height;
  } cases[] = {
      {"garbage", "not a jpeg at all", 16, 16},         {"empty", "", 16, 16},
      {"truncated header", good.substr(0, 20), 16, 16}, {"zero width", good, 0, 16},
      {"over the pixel cap", good, 1 << 15, 1 << 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    pdf::TPDFSimpleColorManager manager;
    // New for each case, so neither a bitmap nor a message from an earlier case can satisfy the
    // checks.
    platform::Bitmap out;
    std::string error;
    EXPECT_FALSE(pdf::DecodeDCT(c.Data, c.Width, c.Height, "DeviceCMYK", "", manager, out, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(out.Empty());
  }
}

}  // namespace

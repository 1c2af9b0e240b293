// Fax images through the image decoder: the colours of the two fax values,
// stencils, the native TIFF form and the decode failures.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "pdf/images/image_decoder.h"
#include "platform/codecs/tiff_codec.h"
#include "tests/support/sample_images.h"

namespace {

using pdf::TPDFImageDecodeMode;
using pdf::TPDFImageDecoder;
using pdf::TPDFImageListItemType;
using platform::RGB;
using platform::TColor;

constexpr TColor kBlack = RGB(0, 0, 0);
constexpr TColor kWhite = RGB(255, 255, 255);
// 45 is no multiple of 8, so the last byte of a raster row is partly padding, which must not show
// up as pixels.
constexpr int32_t kWidth = 45;
constexpr int32_t kHeight = 13;

std::string PatternRaster() { return testsupport::FaxRaster(kWidth, kHeight); }

class FaxImageTest : public ::testing::Test {
 protected:
  // Builds the image dictionary around the fax data and loads it. /Columns is added unless the
  // parameters already name it, so that a case can give a bad value; without the entry a fax
  // filter assumes 1728 columns and the 45-pixel rows would be misread.
  std::unique_ptr<TPDFImageDecoder> Load(const std::string& Entries, const std::string& Parms, const std::string& Data,
                                         TPDFImageDecodeMode Mode) {
    const std::string dict = "<< /Width " + std::to_string(kWidth) + " /Height " + std::to_string(kHeight) +
                             " /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << " +
                             (Parms.find("/Columns") == std::string::npos ? "/Columns " + std::to_string(kWidth) : "") +
                             " " + Parms + " >> " + Entries + " >>";
    pdf::TPDFImageDecodeOptions options;
    options.DecodeMode = Mode;
    auto decoder = std::make_unique<TPDFImageDecoder>();
    decoder->LoadFromPDFStream(FStructure.NewStreamWithDict(Data, pdf::DictionaryOf(FStructure.Decode(dict))), options);
    return decoder;
  }
  const std::string G4 = testsupport::EncodeFax(PatternRaster(), kWidth, kHeight, {testsupport::FaxCoding::G4});
  pdf::TPDFStructure FStructure;
};

// Every pixel of the drawn image shows Black where the pattern is black and
// White elsewhere.
void ExpectPattern(const TPDFImageDecoder& Decoder, TColor Black, TColor White) {
  platform::Bitmap drawn;
  // An ASSERT in a void helper leaves the helper, not the test: the first wrong pixel ends the
  // scan and the caller goes on with its next case.
  ASSERT_TRUE(Decoder.DrawableBitmap(kBlack, drawn));
  ASSERT_EQ(drawn.Width(), kWidth);
  ASSERT_EQ(drawn.Height(), kHeight);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      ASSERT_EQ(drawn.Pixel(x, y), testsupport::FaxBlack(x, y) ? Black : White) << x << "," << y;
}

// A stencil drawn in red paints the pattern's black pixels, or its white
// ones when PaintWhite, and leaves the others transparent.
void ExpectStencil(const TPDFImageDecoder& Decoder, bool PaintWhite) {
  platform::Bitmap drawn;
  ASSERT_TRUE(Decoder.DrawableBitmap(RGB(255, 0, 0), drawn));
  ASSERT_EQ(drawn.Width(), kWidth);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      // The comparison works as an exclusive or: with PaintWhite false a black pixel gives true !=
      // false and is painted, with PaintWhite true a white one gives false != true.
      const bool paint = testsupport::FaxBlack(x, y) != PaintWhite;
      ASSERT_EQ(drawn.Alpha(x, y), paint ? 255 : 0) << x << "," << y;
      // The colour under a transparent pixel is left open, so it is compared for painted pixels
      // alone.
      if (paint) {
        ASSERT_EQ(drawn.Pixel(x, y), RGB(255, 0, 0)) << x << "," << y;
      }
    }
}

TEST_F(FaxImageTest, FaxValuesTakeTheirColoursFromSpaceBlackIs1AndDecode) {
  struct Case {
    const char* Name;
    std::string Entries;
    std::string Parms;
    // The colours expected for black and white fax pixels, not for sample values 0 and 1.
    TColor Black, White;
  };
  const TColor red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  pdf::TPDFSimpleColorManager manager;
  pdf::TPDFRGBColor rgb = manager.CMYK2RGB({0, 0, 0, 1});
  // The colour of full black ink depends on the manager's conversion, so it is computed rather
  // than written as RGB(0, 0, 0).
  const TColor cmykBlack = manager.RGB2Color(rgb);
  // Without BlackIs1 a black fax pixel is sample 0 and a white one sample 1. BlackIs1 and an
  // inverted Decode each swap the two, so both together cancel out. In the Indexed cases black
  // therefore takes entry 0: red in the first palette, and in the CMYK one no ink at all, which is
  // white.
  const std::vector<Case> cases = {
      {"gray", "/ColorSpace /DeviceGray", "/K -1", kBlack, kWhite},
      {"gray decode inverted", "/ColorSpace /DeviceGray /Decode [1 0]", "/K -1", kWhite, kBlack},
      {"gray black is 1", "/ColorSpace /DeviceGray", "/K -1 /BlackIs1 true", kWhite, kBlack},
      {"black is 1 and inverted", "/ColorSpace /DeviceGray /Decode [1 0]", "/K -1 /BlackIs1 true", kBlack, kWhite},
      {"indexed rgb", "/ColorSpace [/Indexed /DeviceRGB 1 <FF0000 0000FF>]", "/K -1", red, blue},
      {"indexed cmyk", "/ColorSpace [/Indexed /DeviceCMYK 1 <00000000 000000FF>]", "/K -1", kWhite, cmykBlack},
      {"no colour space", "", "/K -1", kWhite, kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto decoder = Load(c.Entries, c.Parms, G4, TPDFImageDecodeMode::dmToBitmap);
    ASSERT_FALSE(decoder->LoadException());
    ExpectPattern(*decoder, c.Black, c.White);
  }
}

TEST_F(FaxImageTest, StencilPaintsItsBlackPixelsInTheFillColour) {
  auto stencil = Load("/ImageMask true", "/K -1", G4, TPDFImageDecodeMode::dmToBitmap);
  // The stencil is held as a PNG without a colour of its own; the fill colour arrives with the
  // drawing call.
  EXPECT_EQ(stencil->NativeType(), TPDFImageListItemType::nitPNG);
  ExpectStencil(*stencil, false);
  auto inverted = Load("/ImageMask true /Decode [1 0]", "/K -1", G4, TPDFImageDecodeMode::dmToBitmap);
  ExpectStencil(*inverted, true);
}

TEST_F(FaxImageTest, EveryCodingDrawsTheSamePicture) {
  const std::string raster = PatternRaster();
  struct Case {
    const char* Name;
    std::string Parms;
    testsupport::FaxEncoding Encoding;
  };
  const std::vector<Case> cases = {
      {"g3 1d", "/K 0", {testsupport::FaxCoding::G3OneD}},
      {"g3 1d no eol end of block false",
       "/K 0 /EndOfBlock false",
       {testsupport::FaxCoding::G3OneD, false, true, true, true}},
      {"g3 2d", "/K 4 /EndOfLine true", {testsupport::FaxCoding::G3TwoD}},
      {"g4 byte aligned", "/K -1 /EncodedByteAlign true", {testsupport::FaxCoding::G4, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Group 4 with aligned rows comes from a helper of its own; the other codings, aligned or not,
    // go through EncodeFax.
    const std::string data = c.Encoding.ByteAlign && c.Encoding.Coding == testsupport::FaxCoding::G4
                                 ? testsupport::AlignedGroup4(raster, kWidth, kHeight)
                                 : testsupport::EncodeFax(raster, kWidth, kHeight, c.Encoding);
    // The dictionary has to announce the alignment the data was coded with; otherwise the padding
    // bits before a row would be read as codes.
    auto decoder = Load("/ColorSpace /DeviceGray", c.Parms + (c.Encoding.ByteAlign ? " /EncodedByteAlign true" : ""),
                        data, TPDFImageDecodeMode::dmToBitmap);
    ASSERT_FALSE(decoder->LoadException());
    ExpectPattern(*decoder, kBlack, kWhite);
  }
}

TEST_F(FaxImageTest, NativeFormIsTheWrappedDataExceptForAlignedGroup4) {
  auto wrapped = Load("/ColorSpace /DeviceGray", "/K -1", G4, TPDFImageDecodeMode::dmToNative);
  ASSERT_EQ(wrapped->NativeType(), TPDFImageListItemType::nitTIFF);
  const std::string tiff = wrapped->NativeImageData();
  // The fax bytes are carried over unchanged from byte 128 of the TIFF, so a change to the size of
  // what precedes them breaks this check.
  EXPECT_EQ(tiff.substr(128, G4.size()), G4);
  platform::Bitmap page;
  std::string error;
  // Reading the TIFF back shows that the wrapper describes the data correctly: with the two fax
  // values swapped, for instance, the black corner pixel would come out white.
  ASSERT_TRUE(platform::DecodeTIFF(tiff, 0, page, error)) << error;
  EXPECT_EQ(page.Pixel(0, 0), kBlack);

  // Byte-aligned Group 4 has no TIFF form: its decoded bitmap is handed out.
  const std::string aligned = testsupport::AlignedGroup4(PatternRaster(), kWidth, kHeight);
  auto bitmap = Load("/ColorSpace /DeviceGray", "/K -1 /EncodedByteAlign true", aligned,
                     TPDFImageDecodeMode::dmToNative);
  // nitUnknown goes with a BMP here, which the next lines read back and compare pixel by pixel.
  EXPECT_EQ(bitmap->NativeType(), TPDFImageListItemType::nitUnknown);
  platform::Bitmap back;
  ASSERT_TRUE(back.LoadFromBMP(bitmap->NativeImageData(), error)) << error;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      ASSERT_EQ(back.Pixel(x, y), testsupport::FaxBlack(x, y) ? kBlack : kWhite) << x << "," << y;
  // Aligned data that does not decode is wrapped after all, as a blank page.
  auto blank = Load("/ColorSpace /DeviceGray", "/K -1 /EncodedByteAlign true", std::string("\x02\x00", 2),
                    TPDFImageDecodeMode::dmToNative);
  EXPECT_EQ(blank->NativeType(), TPDFImageListItemType::nitTIFF);
}

TEST_F(FaxImageTest, DataNoDecoderReadsFailsTheLoadAndSizesAreCapped) {
  // Refused by our decoder and by the TIFF reader alike.
  const std::string zeros(3, '\0');
  // Three zero bytes hold neither a run code nor an end of line, so there is no row to decode, be
  // it in one-dimensional coding or, with /K 1, in mixed coding.
  auto oneD = Load("/ColorSpace /DeviceGray", "/K 0", zeros, TPDFImageDecodeMode::dmToBitmap);
  EXPECT_TRUE(oneD->LoadException());
  auto twoD = Load("/ColorSpace /DeviceGray", "/K 1", zeros, TPDFImageDecodeMode::dmToBitmap);
  EXPECT_TRUE(twoD->LoadException());
  // The image list still gets the data, wrapped.
  auto listed = Load("/ColorSpace /DeviceGray", "/K 1", zeros, TPDFImageDecodeMode::dmToNative);
  // Native mode wraps the bytes without needing a picture, so the same data that failed above
  // loads here.
  EXPECT_FALSE(listed->LoadException());
  EXPECT_EQ(listed->NativeType(), TPDFImageListItemType::nitTIFF);
  // Both values replace the 45 columns Load would add. The Group 4 data itself is good, so the
  // failure comes from the size: one beyond the cap, the other empty.
  for (const std::string parms : {"/K -1 /Columns 30000000", "/K -1 /Columns 0"}) {
    auto huge = Load("/ColorSpace /DeviceGray", parms, G4, TPDFImageDecodeMode::dmToBitmap);
    EXPECT_TRUE(huge->LoadException()) << parms;
  }
}

}  // namespace

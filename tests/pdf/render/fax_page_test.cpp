// Pages with fax images, drawn and listed: Group 3 data without end codes,
// an Indexed fax image, byte-aligned Group 4 data and data nothing decodes.
#include <gtest/gtest.h>

#include <string>

#include "pdf/fonts/font_collection.h"
#include "pdf/render/image_list.h"
#include "pdf/render/renderer.h"
#include "tests/pdf/render/render_fixture.h"
#include "tests/support/sample_images.h"

namespace {

using platform::RGB;
using platform::TColor;

// The raster, the image dictionaries, the placement matrix and the probes all take this size, so
// it can be changed in one place as long as the fixed positions in the tests still fit. At scale 4
// an image covers 180 x 52 device pixels; one placed at top 10 ends at 62, clear of the next at
// 100.
constexpr int32_t kWidth = 45;
constexpr int32_t kHeight = 13;
// Each image pixel covers Scale x Scale device pixels.
constexpr int32_t kScale = 4;
constexpr TColor kBlack = RGB(0, 0, 0);
constexpr TColor kWhite = RGB(255, 255, 255);

// ExpectPattern takes its expected pixels from testsupport::FaxBlack, so that function and this
// raster must describe the same pattern.
std::string PatternRaster() { return testsupport::FaxRaster(kWidth, kHeight); }

// Group 3 one-dimensional data with no end-of-line code at all.
std::string BareOneDimensional() {
  const std::string bits = testsupport::BitText(
      testsupport::EncodeFax(PatternRaster(), kWidth, kHeight, {testsupport::FaxCoding::G3OneD}));
  std::string bare;
  size_t from = 0;
  // Each code is 12 bits long, so copying resumes 12 past its start: codes at 0 and 40 give an
  // empty piece, then bits 12 to 39. Bits after the last code are not copied, so the final row
  // survives only if a code follows it.
  for (size_t start : testsupport::EOLStarts(bits)) {
    bare += bits.substr(from, start - from);
    from = start + 12;
  }
  return testsupport::BitBytes(bare);
}

// Parms go inside /DecodeParms and Entries into the image dictionary itself. With no /BlackIs1
// given, black pixels decode to sample 0 and white ones to 1.
std::string FaxImage(const std::string& Entries, const std::string& Parms) {
  return "/Type /XObject /Subtype /Image /Width " + std::to_string(kWidth) + " /Height " + std::to_string(kHeight) +
         " /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /Columns " + std::to_string(kWidth) + " " +
         Parms + " >> " + Entries;
}

// Draws image /ImN with its top-left corner at device pixel (Left, Top).
std::string Place(int N, int32_t Left, int32_t Top) {
  // PDF's y axis runs up from the bottom of a 792-unit page, so the top is flipped: Place(1, 10,
  // 10) gives "180 0 0 52 10 730 cm", as 792 - 10 - 52 = 730. The q and Q keep one placement from
  // scaling the next, and the trailing space lets calls be concatenated.
  return "q " + std::to_string(kWidth * kScale) + " 0 0 " + std::to_string(kHeight * kScale) + " " +
         std::to_string(Left) + " " + std::to_string(792 - Top - kHeight * kScale) + " cm /Im" + std::to_string(N) +
         " Do Q ";
}

struct Rendered : rendertest::RenderedPage {
  using RenderedPage::RenderedPage;
  // Whether the image drawn at (Left, Top) shows Black on the pattern's
  // black pixels and White on the others, probed at each pixel's centre.
  void ExpectPattern(int32_t Left, int32_t Top, TColor Black, TColor White) const {
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        // With Left 10, column 0 is probed at 12 and column 1 at 16, away from the edges where
        // neighbouring pixels could blend.
        const TColor c = Drawing.Bitmap().Pixel(Left + kScale * x + kScale / 2, Top + kScale * y + kScale / 2);
        ASSERT_EQ(c, testsupport::FaxBlack(x, y) ? Black : White) << x << "," << y;
      }
  }
};

TEST(FaxPage, OneDimensionalImagesWithoutEndOfBlockDraw) {
  rendertest::PageSpec spec;
  spec.Resources = "/XObject << /Im1 10 0 R /Im2 11 0 R >>";
  spec.Streams[10] = {FaxImage("/ColorSpace /DeviceGray", "/K 0 /EndOfBlock false"), BareOneDimensional()};
  // Here each row starts on a byte boundary, so the decoder has to skip the fill bits between
  // rows.
  spec.Streams[11] = {FaxImage("/ColorSpace /DeviceGray", "/K 0 /EndOfBlock false /EncodedByteAlign true"),
                      testsupport::EncodeFax(PatternRaster(), kWidth, kHeight,
                                             {testsupport::FaxCoding::G3OneD, false, true, true, true})};
  spec.Content = Place(1, 10, 10) + Place(2, 10, 100);
  Rendered page(spec, pdf::TPDFRenderDest::rdBitmap);
  EXPECT_EQ(page.Renderer.ErrorDesc(), "");
  page.ExpectPattern(10, 10, kBlack, kWhite);
  page.ExpectPattern(10, 100, kBlack, kWhite);
}

TEST(FaxPage, IndexedFaxImageDrawsItsTwoLookupColours) {
  rendertest::PageSpec spec;
  spec.Resources = "/XObject << /Im1 10 0 R >>";
  spec.Streams[10] = {FaxImage("/ColorSpace [/Indexed /DeviceRGB 1 <FF0000 0000FF>]", "/K -1"),
                      testsupport::EncodeFax(PatternRaster(), kWidth, kHeight, {testsupport::FaxCoding::G4})};
  spec.Content = Place(1, 20, 20);
  Rendered page(spec, pdf::TPDFRenderDest::rdBitmap);
  // Black pixels are sample 0 and pick the first lookup entry, red; white ones are sample 1 and
  // pick blue.
  page.ExpectPattern(20, 20, RGB(255, 0, 0), RGB(0, 0, 255));
}

TEST(FaxPage, ByteAlignedGroup4DrawsAndIsListedAsItsBitmap) {
  rendertest::PageSpec spec;
  spec.Resources = "/XObject << /Im1 10 0 R /Im2 11 0 R >>";
  spec.Streams[10] = {FaxImage("/ColorSpace /DeviceGray", "/K -1 /EncodedByteAlign true"),
                      testsupport::AlignedGroup4(PatternRaster(), kWidth, kHeight)};
  spec.Streams[11] = {FaxImage("/ColorSpace /DeviceGray", "/K -1"),
                      testsupport::EncodeFax(PatternRaster(), kWidth, kHeight, {testsupport::FaxCoding::G4})};
  spec.Content = Place(1, 30, 30) + Place(2, 30, 200);
  Rendered drawn(spec, pdf::TPDFRenderDest::rdBitmap);
  drawn.ExpectPattern(30, 30, kBlack, kWhite);

  Rendered listed(spec, pdf::TPDFRenderDest::rdImageList);
  // The list counts from 1 in drawing order, so item 1 is the byte-aligned /Im1 and item 2 the
  // plain /Im2.
  ASSERT_EQ(listed.List.ImageCount(), 2);
  EXPECT_EQ(listed.List.ImageType(1), pdf::TPDFImageListItemType::nitBMP);
  platform::Bitmap bitmap;
  std::string error;
  ASSERT_TRUE(bitmap.LoadFromBMP(listed.List.ImageData(1), error)) << error;
  ASSERT_EQ(bitmap.Width(), kWidth);
  // The listed bitmap has the image's own size, so pixels compare one to one, without kScale.
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      ASSERT_EQ(bitmap.Pixel(x, y), testsupport::FaxBlack(x, y) ? kBlack : kWhite) << x << "," << y;
  // Data that TIFF can describe stays wrapped as TIFF.
  EXPECT_EQ(listed.List.ImageType(2), pdf::TPDFImageListItemType::nitTIFF);
}

TEST(FaxPage, ImageNothingDecodesIsReportedAndTheOthersStillDraw) {
  rendertest::PageSpec spec;
  spec.Resources = "/XObject << /Im1 10 0 R /Im2 11 0 R >>";
  spec.Streams[10] = {FaxImage("/ColorSpace /DeviceGray", "/K 1"), std::string(3, '\0')};
  spec.Streams[11] = {FaxImage("/ColorSpace /DeviceGray", "/K -1"),
                      testsupport::EncodeFax(PatternRaster(), kWidth, kHeight, {testsupport::FaxCoding::G4})};
  // The undecodable image comes first, so the second one appears only if drawing goes on after the
  // error.
  spec.Content = Place(1, 10, 10) + Place(2, 10, 100);
  Rendered page(spec, pdf::TPDFRenderDest::rdBitmap);
  EXPECT_EQ(page.Renderer.ErrorDesc(), "Error rendering image");
  page.ExpectPattern(10, 100, kBlack, kWhite);
}

}  // namespace

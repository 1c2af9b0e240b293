// JPEG 2000 images on a page: drawn, listed, and a broken one left out alone.
#include <gtest/gtest.h>

#include "pdf/fonts/font_collection.h"
#include "pdf/render/image_list.h"
#include "pdf/render/renderer.h"
#include "tests/pdf/render/render_fixture.h"
#include "tests/support/jpeg2000_samples.h"

namespace {

using testsupport::FlatComponent;
using testsupport::J2KColour;

// /Im1 is a flat orange JPEG 2000 image at (100, 100)-(200, 200) of the page,
// /Im2 broken data at (300, 100), /Im3 a flat blue one whose opacity channel
// (about a half) is its soft mask, over black at (100, 300), /Im4 indexes
// green in an Indexed space at (300, 300).
rendertest::PageSpec JPXPage() {
  rendertest::PageSpec spec;
  spec.Resources = "/XObject << /Im1 10 0 R /Im2 11 0 R /Im3 12 0 R /Im4 13 0 R >>";
  const std::string orange = testsupport::WriteJPEG2000(
      4, 4, {FlatComponent(4, 4, 255), FlatComponent(4, 4, 128), FlatComponent(4, 4, 0)}, J2KColour::sRGB);
  testsupport::J2KComponent alpha = FlatComponent(4, 4, 127);
  alpha.Opacity = true;
  const std::string blue = testsupport::WriteJPEG2000(
      4, 4, {FlatComponent(4, 4, 0), FlatComponent(4, 4, 0), FlatComponent(4, 4, 255), alpha}, J2KColour::sRGB);
  const std::string image = "/Type /XObject /Subtype /Image /Width 4 /Height 4 /Filter /JPXDecode ";
  spec.Streams[10] = {image + "/ColorSpace /DeviceRGB", orange};
  spec.Streams[11] = {image + "/ColorSpace /DeviceRGB", orange.substr(0, orange.size() / 4)};
  spec.Streams[12] = {image + "/SMaskInData 1", blue};
  spec.Streams[13] = {image + "/ColorSpace [/Indexed /DeviceRGB 1 <FF0000 00C000>]",
                      testsupport::WriteJPEG2000(4, 4, {FlatComponent(4, 4, 1)}, J2KColour::Grey)};
  spec.Content =
      "q 100 0 0 100 100 592 cm /Im1 Do Q q 100 0 0 100 300 592 cm /Im2 Do Q "
      "0 g 100 392 100 100 re f q 100 0 0 100 100 392 cm /Im3 Do Q q 100 0 0 100 300 392 cm /Im4 Do Q";
  return spec;
}

TEST(JPXPageTest, ImagesAreDrawnAndABrokenOneIsLeftOut) {
  rendertest::RenderedPage rendered(JPXPage(), pdf::TPDFRenderDest::rdBitmap);
  const pdf::TPDFRenderer& renderer = rendered.Renderer;
  EXPECT_EQ(renderer.ErrorDesc(), "Error rendering image");
  const platform::Bitmap& page = rendered.Drawing.Bitmap();
  EXPECT_EQ(page.Pixel(150, 150), platform::RGB(255, 128, 0));
  EXPECT_EQ(page.Pixel(350, 150), platform::RGB(255, 255, 255));
  const platform::TColor blended = page.Pixel(150, 350);
  EXPECT_EQ(platform::GetRValue(blended), 0);
  EXPECT_NEAR(platform::GetBValue(blended), 127, 2);
  EXPECT_EQ(page.Pixel(350, 350), platform::RGB(0, 0xC0, 0));
}

TEST(JPXPageTest, ListedAsTheDecodedBitmap) {
  rendertest::RenderedPage rendered(JPXPage(), pdf::TPDFRenderDest::rdImageList);
  const pdf::TPDFImageList& list = rendered.List;
  ASSERT_EQ(list.ImageCount(), 3);
  EXPECT_EQ(list.ImageType(1), pdf::TPDFImageListItemType::nitBMP);
  EXPECT_EQ(list.ImageColorSpaceType(1), 2);
  platform::Bitmap listed;
  std::string error;
  ASSERT_TRUE(listed.LoadFromBMP(list.ImageData(1), error)) << error;
  EXPECT_EQ(listed.Pixel(0, 0), platform::RGB(255, 128, 0));
  EXPECT_EQ(list.ImageType(2), pdf::TPDFImageListItemType::nitBMP);
  // The opacity channel lays the blue over white, about half and half.
  ASSERT_TRUE(listed.LoadFromBMP(list.ImageData(2), error)) << error;
  EXPECT_EQ(listed.PixelFormat(), platform::TPixelFormat::pf24bit);
  EXPECT_NEAR(platform::GetRValue(listed.Pixel(1, 1)), 128, 2);
  EXPECT_NEAR(platform::GetGValue(listed.Pixel(1, 1)), 128, 2);
  EXPECT_EQ(platform::GetBValue(listed.Pixel(1, 1)), 255);
  ASSERT_TRUE(listed.LoadFromBMP(list.ImageData(3), error)) << error;
  EXPECT_EQ(listed.Pixel(3, 3), platform::RGB(0, 0xC0, 0));
}

}  // namespace

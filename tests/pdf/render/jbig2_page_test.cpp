// JBIG2 images on a page: listed as the bitmap of their decoded page, and a
// damaged one drawn as far as it was decoded, with the error reported.
#include <gtest/gtest.h>

#include "pdf/render/image_list.h"
#include "pdf/render/renderer.h"
#include "tests/pdf/render/render_fixture.h"

namespace {

using namespace std::string_literals;

// A JBIG2 page of 4 x 2 pixels, all black (its default pixel).
const std::string kBlackPage =
    "\x00\x00\x00\x00\x30\x00\x01\x00\x00\x00\x13"
    "\x00\x00\x00\x04\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x04\x00\x00"s;

TEST(JBIG2PageTest, ImagesAreListedAndDamagedOnesReported) {
  for (const bool damaged : {false, true}) {
    rendertest::PageSpec spec;
    spec.Resources = "/XObject << /Im1 10 0 R >>";
    spec.Streams[10] = {
        "/Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode",
        kBlackPage + (damaged ? "\x00\x00\x00\x01\x26"s : ""s)};
    spec.Content = "q 40 0 0 20 0 0 cm /Im1 Do Q";
    rendertest::RenderedPage page(spec, pdf::TPDFRenderDest::rdImageList);
    const pdf::TPDFRenderer& renderer = page.Renderer;
    const pdf::TPDFImageList& list = page.List;
    EXPECT_EQ(renderer.ErrorDesc(), damaged ? "Error rendering image" : "") << damaged;
    ASSERT_EQ(list.ImageCount(), 1) << damaged;
    EXPECT_EQ(list.ImageType(1), pdf::TPDFImageListItemType::nitBMP);
    platform::Bitmap bitmap;
    std::string error;
    ASSERT_TRUE(bitmap.LoadFromBMP(list.ImageData(1), error)) << error;
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.Pixel(3, 1), platform::clBlack);
  }
}

}  // namespace

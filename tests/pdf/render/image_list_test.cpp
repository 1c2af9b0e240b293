#include "pdf/render/image_list.h"

#include <gtest/gtest.h>

#include "pdf/core/flate.h"
#include "pdf/render/page_images.h"
#include "pdf/render/renderer.h"
#include "platform/codecs/jpeg_codec.h"
#include "tests/pdf/render/render_fixture.h"
#include "tests/support/sample_images.h"

namespace {

using namespace std::string_literals;
using pdf::TPDFImageListItemCorner;
using pdf::TPDFImageListItemType;

// A page that places a JPEG, a Flate RGB image, an inverted one-bit image,
// a JPEG 2000 image, an image too large to decode, the RGB image again and
// an inline image.
struct ImagePage {
  std::string Jpeg = testsupport::WriteJPEG(4, 2, 1, std::string(8, '\x80'), 90, false);
  rendertest::PageSpec Spec;
  ImagePage() {
    Spec.Resources = "/XObject << /Im1 10 0 R /Im2 11 0 R /Im3 12 0 R /Im4 13 0 R /Im5 14 0 R >>";
    Spec.Streams[10] = {
        "/Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode",
        "\n" + Jpeg};
    Spec.Streams[11] = {
        "/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
        pdf::FlateEncodeString("\xFF\x00\x00\x00\x00\xFF"s)};
    Spec.Streams[12] = {"/Subtype /Image /Width 8 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]",
                        "\x0F"};
    Spec.Streams[13] = {
        "/Subtype /Image /Width 8 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /JPXDecode", "xxxx"};
    Spec.Streams[14] = {"/Subtype /Image /Width 100000 /Height 100000 /ColorSpace /DeviceGray /BitsPerComponent 8", ""};
    Spec.Content =
        "q 200 0 0 100 50 60 cm /Im1 Do Q /Im2 Do /Im3 Do /Im4 Do /Im5 Do q 2 0 0 2 0 0 cm /Im2 Do Q "
        "BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI";
  }
};

platform::Bitmap ReadBMP(const std::string& Data) {
  platform::Bitmap bitmap;
  std::string error;
  EXPECT_TRUE(bitmap.LoadFromBMP(Data, error)) << error;
  return bitmap;
}

TEST(ImageListTest, PageImagesAreListedWithTypeSizeCornersAndData) {
  ImagePage page;
  rendertest::RenderedPage rendered(page.Spec, pdf::TPDFRenderDest::rdImageList);
  const pdf::TPDFRenderer& renderer = rendered.Renderer;
  const pdf::TPDFImageList& list = rendered.List;
  // The oversized image and the JPEG 2000 data that does not decode are
  // reported and skipped; the inline image is listed like the others.
  EXPECT_EQ(renderer.ErrorDesc(), "Error rendering image");
  ASSERT_EQ(list.ImageCount(), 5);
  EXPECT_EQ(renderer.CachedImageCount(), 3u);

  EXPECT_EQ(list.ImageType(1), TPDFImageListItemType::nitJPEG);
  EXPECT_EQ(list.ImageData(1), page.Jpeg);
  platform::JPEGImage jpeg;
  std::string error;
  ASSERT_TRUE(platform::DecodeJPEG(list.ImageData(1), jpeg, error)) << error;
  EXPECT_EQ(jpeg.Width, 4);
  const std::pair<TPDFImageListItemCorner, pdf::TPDFDoublePoint> corners[] = {
      {TPDFImageListItemCorner::icTopLeft, {50, 160}},
      {TPDFImageListItemCorner::icTopRight, {250, 160}},
      {TPDFImageListItemCorner::icBottomLeft, {50, 60}},
      {TPDFImageListItemCorner::icBottomRight, {250, 60}}};
  for (const auto& [corner, point] : corners) {
    EXPECT_DOUBLE_EQ(list.ImageCorner(1, corner, true), point.X);
    EXPECT_DOUBLE_EQ(list.ImageCorner(1, corner, false), point.Y);
  }

  EXPECT_EQ(list.ImageType(2), TPDFImageListItemType::nitBMP);
  EXPECT_EQ(list.ImageColorSpaceType(2), 2);
  EXPECT_EQ(list.ImageBitsPerPixel(2), 24);
  const platform::Bitmap rgb = ReadBMP(list.ImageData(2));
  EXPECT_EQ(rgb.PixelFormat(), platform::TPixelFormat::pf24bit);
  EXPECT_EQ(rgb.Pixel(0, 0), platform::RGB(255, 0, 0));
  EXPECT_EQ(rgb.Pixel(1, 0), platform::RGB(0, 0, 255));

  const platform::Bitmap inverted = ReadBMP(list.ImageData(3));
  EXPECT_EQ(list.ImageBitsPerPixel(3), 1);
  EXPECT_EQ(inverted.Pixel(0, 0), platform::RGB(255, 255, 255));
  EXPECT_EQ(inverted.Pixel(7, 0), platform::RGB(0, 0, 0));

  // The same image again: its own corners, the cached decoder.
  EXPECT_DOUBLE_EQ(list.ImageCorner(4, TPDFImageListItemCorner::icTopRight, true), 2);
  EXPECT_DOUBLE_EQ(list.ImageCorner(4, TPDFImageListItemCorner::icTopRight, false), 2);

  EXPECT_EQ(list.ImageType(5), TPDFImageListItemType::nitBMP);
  EXPECT_EQ(list.ImageColorSpaceType(5), 1);
  EXPECT_EQ(ReadBMP(list.ImageData(5)).Pixel(0, 0), platform::RGB(0x80, 0x80, 0x80));
  EXPECT_DOUBLE_EQ(list.ImageCorner(5, TPDFImageListItemCorner::icTopRight, true), 1);
}

TEST(ImageListTest, GettersOutsideTheListAnswerZero) {
  pdf::TPDFImageList list;
  pdf::TPDFImageListItem item;
  item.PixelWidth = 3;
  list.AddImage(item);
  for (const int32_t index : {0, 2}) {
    EXPECT_EQ(list.ImagePixelWidth(index), 0);
    EXPECT_EQ(list.ImageType(index), TPDFImageListItemType::nitUnknown);
    EXPECT_EQ(list.ImageCorner(index, TPDFImageListItemCorner::icBottomRight, false), 0.0);
    EXPECT_EQ(list.ImageData(index), "");
  }
  EXPECT_EQ(list.ImagePixelWidth(1), 3);
}

TEST(ImageListTest, BmpDataCarriesTheResolutionOfItsPlacedSize) {
  platform::Bitmap bitmap;
  std::string error;
  ASSERT_TRUE(bitmap.SetSize(300, 150, platform::TPixelFormat::pf24bit, error));
  pdf::TPDFImageListItem item;
  item.ImageType = TPDFImageListItemType::nitBMP;
  item.PixelWidth = 300;
  item.PixelHeight = 150;
  item.ImageData = std::make_shared<const std::string>(bitmap.SaveToBMP());
  item.Corners = {pdf::TPDFDoublePoint{0, 72}, {144, 72}, {0, 0}, {144, 0}};
  pdf::TPDFImageList list;
  list.AddImage(item);
  const platform::Bitmap placed = ReadBMP(list.ImageData(1));
  EXPECT_EQ(placed.XPelsPerMeter, 5906);
  EXPECT_EQ(placed.YPelsPerMeter, 5906);
  // Without a size to measure the data stay as stored.
  item.Corners = {};
  list.AddImage(item);
  EXPECT_EQ(list.ImageData(2), *item.ImageData);
  EXPECT_EQ(list.ImagePicture(2), nullptr);
  // A picture made here gives the same file, and its pixels with that resolution.
  for (const bool sized : {true, false}) {
    pdf::TPDFImageListItem made;
    pdf::SetMadePicture(
        made, bitmap,
        sized ? std::array<pdf::TPDFDoublePoint, 4>{pdf::TPDFDoublePoint{0, 72}, {144, 72}, {0, 0}, {144, 0}}
              : std::array<pdf::TPDFDoublePoint, 4>{});
    list.AddImage(made);
    const int32_t index = list.ImageCount();
    EXPECT_EQ(list.ImageType(index), TPDFImageListItemType::nitBMP);
    EXPECT_EQ(list.ImagePixelWidth(index), 300);
    EXPECT_TRUE(list.ImageData(index) == (sized ? list.ImageData(1) : *item.ImageData)) << sized;
    ASSERT_NE(list.ImagePicture(index), nullptr);
    EXPECT_EQ(list.ImagePicture(index)->XPelsPerMeter, sized ? 5906 : 0);
  }
}

// Items of one image drawn at one size share a key, so a writer may make the
// file of one for all; any two items of equal keys give the same bytes, and a
// BMP drawn at another size (another resolution) has a key of its own.
TEST(ImageListTest, ItemsOfEqualDataKeysGiveTheSameBytes) {
  ImagePage page;
  page.Spec.Content =
      "q 20 0 0 10 0 0 cm /Im2 Do Q q 20 0 0 10 300 400 cm /Im2 Do Q q 40 0 0 10 0 0 cm /Im2 Do Q "
      "q 200 0 0 100 0 0 cm /Im1 Do Q q 50 0 0 10 0 0 cm /Im1 Do Q q 20 0 0 10 0 0 cm /Im3 Do Q";
  rendertest::RenderedPage rendered(page.Spec, pdf::TPDFRenderDest::rdImageList);
  const pdf::TPDFImageList& list = rendered.List;
  ASSERT_EQ(list.ImageCount(), 6);
  EXPECT_NE(list.ImageDataKey(1).Data, nullptr);
  EXPECT_EQ(list.ImageDataKey(1), list.ImageDataKey(2));
  EXPECT_NE(list.ImageDataKey(1), list.ImageDataKey(3));
  EXPECT_EQ(list.ImageDataKey(4), list.ImageDataKey(5));
  for (int32_t a = 1; a <= list.ImageCount(); ++a)
    for (int32_t b = 1; b <= list.ImageCount(); ++b)
      EXPECT_EQ(list.ImageDataKey(a) == list.ImageDataKey(b), list.ImageData(a) == list.ImageData(b)) << a << " " << b;
  // A picture made here has no key: its bytes are its own.
  pdf::TPDFImageList made;
  pdf::TPDFImageListItem item;
  pdf::SetMadePicture(item, ReadBMP(list.ImageData(1)), {});
  made.AddImage(item);
  EXPECT_EQ(made.ImageDataKey(1), pdf::TPDFImageDataKey{});
  EXPECT_FALSE(made.ImageData(1).empty());
  EXPECT_EQ(made.ImageDataKey(2), pdf::TPDFImageDataKey{});
}

TEST(ImageListTest, TakenPictureLeavesTheListOnce) {
  platform::Bitmap bitmap;
  std::string error;
  ASSERT_TRUE(bitmap.SetSize(3, 2, platform::TPixelFormat::pf24bit, error));
  pdf::TPDFImageList list;
  for (int i = 0; i < 2; ++i) {
    pdf::TPDFImageListItem made;
    pdf::SetMadePicture(made, bitmap, {});
    list.AddImage(made);
  }
  const std::shared_ptr<const platform::PackedPicture> taken = list.TakeImagePicture(1);
  ASSERT_NE(taken, nullptr);
  // The caller holds the only reference: the list frees nothing later.
  EXPECT_EQ(taken.use_count(), 1);
  EXPECT_EQ(taken->Width(), 3);
  // Colour pictures wait packed; read back, they are the picture made.
  EXPECT_EQ(taken->Kept(), nullptr);
  platform::Bitmap back;
  ASSERT_TRUE(taken->Unpack(back));
  EXPECT_TRUE(back.SaveToBMP() == bitmap.SaveToBMP());
  EXPECT_EQ(list.TakeImagePicture(1), nullptr);
  EXPECT_EQ(list.ImagePicture(1), nullptr);
  EXPECT_EQ(list.ImageData(1), "");
  // The other items keep theirs; indexes outside the list give nothing.
  EXPECT_NE(list.ImagePicture(2), nullptr);
  for (const int32_t index : {0, 3}) EXPECT_EQ(list.TakeImagePicture(index), nullptr);
}

TEST(ImageListTest, PageTreeKeepsEachNewList) {
  ImagePage page;
  auto doc = rendertest::LoadPage(page.Spec);
  pdf::TPDFImageList* first = pdf::GetImageList(*doc->PageTree());
  pdf::TPDFImageList* second = pdf::GetImageList(*doc->PageTree());
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->ImageCount(), 5);
  EXPECT_EQ(doc->ImageLists().Count(), 2);
}

}  // namespace

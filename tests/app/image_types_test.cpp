/*
 * Checks that image data is recognised by its content, whatever the file is called, and that
 * graphics made from files, from bytes and from bitmaps report the expected format and size. Tests
 * that need files write them into a scratch folder of their own, so no state passes between tests.
 * Input that is too short, unsupported or undecodable is expected to give the unknown type or a
 * null graphic. The last test covers the small text conversions for extensions, media types and
 * padded numbers.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/image_types.h"
#include "app_fixtures.h"
#include "platform/codecs/bitmap.h"
#include "platform/drawing/graphic.h"
#include "tests/support/sample_images.h"

namespace app {
namespace {

std::string TinyBmp() {
  platform::Bitmap bitmap;
  std::string error;
  bitmap.SetSize(1, 1, platform::TPixelFormat::pf24bit, error);
  return bitmap.SaveToBMP();
}

TEST(ImageTypes, TypeComesFromTheFirstFiveBytes) {
  apptest::ScratchFolder dir;
  const struct {
    const char* Name;
    std::string Bytes;
    TImageType Type;
  } cases[] = {
      {"empty", "", TImageType::ifUnknown},
      {"four", std::string("\xFF\xD8\xFF\x00", 4), TImageType::ifUnknown},
      {"jpeg", std::string("\xFF\xD8\xFF\x00\x00", 5), TImageType::ifJPG},
      {"gif", "GIF89a", TImageType::ifGIF},
      {"png", "\x89PNG\r\n", TImageType::ifPNG},
      {"x.jpg", "BM123", TImageType::ifBMP},
      {"le.tif", std::string("II*\x00\x08", 5), TImageType::ifTIF},
      {"be.tif", std::string("MM\x00*\x00", 5), TImageType::ifUnknown},
  };
  // The file is written under the case's name, so "x.jpg" holding "BM123" shows that the extension
  // has no say. The case "four" starts as a JPEG does but is one byte short of the five needed,
  // hence unknown.
  for (const auto& c : cases) EXPECT_EQ(GetImageTypeOfFile(apptest::U16(dir.Write(c.Name, c.Bytes))), c.Type) << c.Name;
  EXPECT_EQ(GetImageTypeOfFile(apptest::U16(dir.Path() / "missing")), TImageType::ifUnknown);
}

TEST(ImageTypes, GraphicClassFollowsTheContentNotTheName) {
  apptest::ScratchFolder dir;
  const auto bmp = LoadGraphicOfFile(apptest::U16(dir.Write("x.jpg", TinyBmp())));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->Format(), platform::TGraphicFormat::gfBMP);
  EXPECT_EQ(bmp->Width(), 1);
  EXPECT_FALSE(LoadGraphicOfFile(apptest::U16(dir.Write("be.tif", std::string("MM\x00*\x00\x00\x00\x08", 8)))));
  // The extension is taken from what x.jpg holds, a bitmap, and the result is the bare file name
  // without its folder.
  EXPECT_EQ(GetImageFileWithExt(apptest::U16(dir.Path() / "x.jpg"), apptest::U16(dir.Path() / "copy")), u"copy.bmp");
}

TEST(ImageTypes, GraphicsOfBytesInMemory) {
  const struct {
    const char* Name;
    std::string Bytes;
    platform::TGraphicFormat Format;  // gfUnknown: no graphic
  } cases[] = {
      {"bitmap", TinyBmp(), platform::TGraphicFormat::gfBMP},
      {"jpeg", testsupport::WriteJPEG(2, 2, 1, std::string(4, '\x80'), 90, false), platform::TGraphicFormat::gfJPEG},
      {"empty", "", platform::TGraphicFormat::gfUnknown},
      {"four bytes of a bitmap", TinyBmp().substr(0, 4), platform::TGraphicFormat::gfUnknown},
      {"big-endian tiff", std::string("MM\x00*\x00\x00\x00\x08", 8), platform::TGraphicFormat::gfUnknown},
      {"little-endian tiff that does not decode", std::string("II*\x00\x08\x00\x00\x00", 8),
       platform::TGraphicFormat::gfUnknown},
  };
  for (const auto& c : cases) {
    // A null graphic is read as gfUnknown below, so one comparison covers both the refused and the
    // accepted cases.
    const auto graphic = LoadGraphicOfBytes(c.Bytes);
    EXPECT_EQ(graphic ? graphic->Format() : platform::TGraphicFormat::gfUnknown, c.Format) << c.Name;
  }
}

TEST(ImageTypes, APictureOfPaletteIndexesIsBoundedByTheColourFileItStandsFor) {
  // A bit a pixel here, three in the file it stands for: 10000 x 9000 is
  // eleven megabytes held but a file past the bound, and is refused as that
  // file would be; a small one gives its graphic, bytes of its colours.
  std::string error;
  platform::Bitmap wide, small;
  ASSERT_TRUE(wide.SetSize(10000, 9000, platform::TPixelFormat::pf1bit, error));
  ASSERT_TRUE(small.SetSize(3, 2, platform::TPixelFormat::pf1bit, error));
  small.Palette = {platform::clRed, platform::clBlue};
  small.SetIndex(1, 0, 1);
  // At 24 bits a pixel a row takes 30000 bytes, so 9000 rows make 270,000,000 bytes. The wide
  // bitmap is moved because it is not needed again; the small one is copied, as its pixels are
  // compared later.
  EXPECT_EQ(LoadGraphicOfPicture(std::make_shared<const platform::Bitmap>(std::move(wide))), nullptr);
  const auto graphic = LoadGraphicOfPicture(std::make_shared<const platform::Bitmap>(small));
  ASSERT_TRUE(graphic);
  platform::Bitmap back;
  ASSERT_TRUE(back.LoadFromBMP(graphic->Bytes(), error)) << error;
  EXPECT_EQ(back.BitsPerPixel(), 24);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(back.Pixel(x, y), small.Pixel(x, y)) << x << "," << y;
}

TEST(ImageTypes, FaxTiffLoadsAsABitmapTheWriterCanDraw) {
  apptest::ScratchFolder dir;
  const std::filesystem::path path = dir.Path() / "fax.tif";
  TIFF* t = TIFFOpen(path.c_str(), "w");
  ASSERT_TRUE(t);
  testsupport::WriteFaxPage(t, 40, 30, testsupport::FaxPage{});
  // Closing writes out what libtiff still holds, so it has to come before the file is loaded.
  TIFFClose(t);
  const auto graphic = LoadGraphicOfFile(apptest::U16(path));
  ASSERT_TRUE(graphic);
  EXPECT_EQ(graphic->Format(), platform::TGraphicFormat::gfBMP);
  EXPECT_EQ(graphic->Width(), 40);
  EXPECT_EQ(graphic->Height(), 30);
}

TEST(ImageTypes, TextsOfTheTypes) {
  EXPECT_EQ(ExtToImageType(u".PNG"), TImageType::ifPNG);
  EXPECT_EQ(ExtToImageType(u".jpeg"), TImageType::ifUnknown);
  EXPECT_EQ(ImageTypeToMime(TImageType::ifTIF), u"image/tiff");
  EXPECT_EQ(ImageTypeToMime(TImageType::ifUnknown), u"Unknown Type");
  // The mask's length is a least width: 42 is filled up to five digits, while 12345 is not cut to
  // three.
  EXPECT_EQ(PadNumber(42, u"00000"), u"00042");
  EXPECT_EQ(PadNumber(12345, u"000"), u"12345");
  EXPECT_EQ(DocumentFormatExtension(2), u".docx");
  EXPECT_EQ(DocumentFormatExtension(3), u"");
}

}  // namespace
}  // namespace app

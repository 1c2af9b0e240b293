#include <gtest/gtest.h>

#include "app/image_types.h"
#include "platform/bitmap.h"
#include "app_fixtures.h"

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
  EXPECT_EQ(GetImageFileWithExt(apptest::U16(dir.Path() / "x.jpg"), apptest::U16(dir.Path() / "copy")), u"copy.bmp");
}

TEST(ImageTypes, TextsOfTheTypes) {
  EXPECT_EQ(ExtToImageType(u".PNG"), TImageType::ifPNG);
  EXPECT_EQ(ExtToImageType(u".jpeg"), TImageType::ifUnknown);
  EXPECT_EQ(ImageTypeToMime(TImageType::ifTIF), u"image/tiff");
  EXPECT_EQ(ImageTypeToMime(TImageType::ifUnknown), u"Unknown Type");
  EXPECT_EQ(PadNumber(42, u"00000"), u"00042");
  EXPECT_EQ(PadNumber(12345, u"000"), u"12345");
  EXPECT_EQ(DocumentFormatExtension(2), u".docx");
  EXPECT_EQ(DocumentFormatExtension(3), u"");
}

}  // namespace
}  // namespace app

#include "platform/drawing/picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/runtime/unicode_transcoders.h"

namespace {

namespace fs = std::filesystem;

// Files of "PIC" and a width byte load as a bitmap of that width; anything
// else raises.
class TTestGraphic : public platform::Bitmap {
 public:
  void LoadFromStream(platform::TStream& Stream) {
    char Header[4] = {};
    if (Stream.Read(Header, 4) != 4 || std::string(Header, 3) != "PIC") throw std::runtime_error("Not a test picture");
    std::string Error;
    if (!SetSize(Header[3], 2, platform::TPixelFormat::pf24bit, Error)) throw std::runtime_error(Error);
  }
};

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(FFolder); }
  void TearDown() override {
    platform::TPicture::UnregisterGraphicClass<TTestGraphic>();
    fs::remove_all(FFolder);
  }
  std::u16string File(const std::string& Name, const std::string& Bytes) {
    std::ofstream(FFolder / Name, std::ios::binary) << Bytes;
    return platform::Utf8ToUtf16((FFolder / Name).string());
  }

  fs::path FFolder = fs::temp_directory_path() / ("docovia_picture_" + std::to_string(getpid()));
};

bool Listed(const std::string& Extension) {
  const auto Formats = platform::TPicture::FileFormats();
  return std::any_of(Formats.begin(), Formats.end(), [&](const platform::TPictureFileFormat& F) {
    return F.Extension == Extension && F.Description == "Test Picture" && F.GraphicClass == typeid(TTestGraphic);
  });
}

TEST_F(PictureTest, FilesLoadThroughTheClassOfTheirExtensionUntilItIsUnregistered) {
  platform::TPicture::RegisterFileFormat<TTestGraphic>("TPic", "Test Picture");
  EXPECT_TRUE(Listed("tpic"));
  platform::TPicture Picture;
  std::string Error;
  const std::u16string Good = File("a.picture.TPIC", "PIC\x05");
  ASSERT_TRUE(Picture.LoadFromFile(Good, Error)) << Error;
  EXPECT_EQ(Picture.Graphic().Width(), 5);
  EXPECT_EQ(Picture.Description(), "Test Picture");

  // The class's own failure is told, and the picture left empty.
  EXPECT_FALSE(Picture.LoadFromFile(File("b.tpic", "GIF89a"), Error));
  EXPECT_EQ(Error, "Not a test picture");
  EXPECT_TRUE(Picture.Graphic().Empty());
  EXPECT_FALSE(Picture.LoadFromFile(platform::Utf8ToUtf16((FFolder / "missing.tpic").string()), Error));
  EXPECT_FALSE(Error.empty());
  for (const char* Name : {"c.pic", "tpic", "d.tpic.x", "e.t\xC3\xA9pic"}) {
    EXPECT_FALSE(Picture.LoadFromFile(File(Name, "PIC\x05"), Error)) << Name;
    EXPECT_EQ(Error.rfind("No picture format is registered", 0), 0u) << Error;
  }

  platform::TPicture::UnregisterGraphicClass<TTestGraphic>();
  EXPECT_FALSE(Listed("tpic"));
  EXPECT_FALSE(Picture.LoadFromFile(Good, Error));
}

}  // namespace

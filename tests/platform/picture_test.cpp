/*
 * Checks that TPicture picks a graphic class by file extension, reports that class's own errors
 * and stops using it once it is unregistered. TTestGraphic is a tiny format registered for the
 * purpose, and the fixture supplies a temporary folder for its files. The registry is shared by
 * all pictures in the process, so registering has to come before loading and TearDown takes the
 * class out again.
 */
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
    char header[4] = {};
    // Fewer than four bytes are refused as well. "PIC\x05" gives a bitmap 5 wide and 2 high.
    if (Stream.Read(header, 4) != 4 || std::string(header, 3) != "PIC") throw std::runtime_error("Not a test picture");
    std::string error;
    if (!SetSize(header[3], 2, platform::TPixelFormat::pf24bit, error)) throw std::runtime_error(error);
  }
};

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(FFolder); }
  // Runs after failed assertions too, so the class does not stay registered for later tests. The
  // test may already have unregistered it, so a second call has to be harmless.
  void TearDown() override {
    platform::TPicture::UnregisterGraphicClass<TTestGraphic>();
    fs::remove_all(FFolder);
  }
  std::u16string File(const std::string& Name, const std::string& Bytes) {
    std::ofstream(FFolder / Name, std::ios::binary) << Bytes;
    return platform::Utf8ToUtf16((FFolder / Name).string());
  }

  // The process id keeps test programs running at the same time out of each other's folder.
  fs::path FFolder = fs::temp_directory_path() / ("docovia_picture_" + std::to_string(getpid()));
};

bool Listed(const std::string& Extension) {
  const auto formats = platform::TPicture::FileFormats();
  return std::any_of(formats.begin(), formats.end(), [&](const platform::TPictureFileFormat& F) {
    return F.Extension == Extension && F.Description == "Test Picture" && F.GraphicClass == typeid(TTestGraphic);
  });
}

TEST_F(PictureTest, FilesLoadThroughTheClassOfTheirExtensionUntilItIsUnregistered) {
  platform::TPicture::RegisterFileFormat<TTestGraphic>("TPic", "Test Picture");
  EXPECT_TRUE(Listed("tpic"));
  platform::TPicture picture;
  std::string error;
  // What follows the last dot decides, and case does not matter: the class was registered as
  // "TPic" and is listed as "tpic".
  const std::u16string good = File("a.picture.TPIC", "PIC\x05");
  ASSERT_TRUE(picture.LoadFromFile(good, error)) << error;
  EXPECT_EQ(picture.Graphic().Width(), 5);
  EXPECT_EQ(picture.Description(), "Test Picture");

  // The class's own failure is told, and the picture left empty.
  EXPECT_FALSE(picture.LoadFromFile(File("b.tpic", "GIF89a"), error));
  EXPECT_EQ(error, "Not a test picture");
  EXPECT_TRUE(picture.Graphic().Empty());
  EXPECT_FALSE(picture.LoadFromFile(platform::Utf8ToUtf16((FFolder / "missing.tpic").string()), error));
  EXPECT_FALSE(error.empty());
  // The contents are valid, so the name alone causes the refusal: another extension, no dot at
  // all, the extension not in last place, and a letter outside ASCII within it.
  for (const char* name : {"c.pic", "tpic", "d.tpic.x", "e.t\xC3\xA9pic"}) {
    EXPECT_FALSE(picture.LoadFromFile(File(name, "PIC\x05"), error)) << name;
    EXPECT_EQ(error.rfind("No picture format is registered", 0), 0u) << error;
  }

  platform::TPicture::UnregisterGraphicClass<TTestGraphic>();
  EXPECT_FALSE(Listed("tpic"));
  // The same file loaded before, so the missing registration is what makes it fail now.
  EXPECT_FALSE(picture.LoadFromFile(good, error));
}

}  // namespace

#include "platform/runtime/shown_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/file.h"

namespace platform {
namespace {

TEST(ShownNames, ANameWhoseBytesWereLostFindsTheOneFileItStandsFor) {
  char made[] = "/tmp/dcvshownXXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string root = made;
  std::filesystem::create_directory(root + "/d\xE9j\xE0");
  for (const char* name : {"/a\xFF\xFE"
                           "b.pdf",
                           "/d\xE9j\xE0/c\xE9.pdf", "/x\xE9.pdf", "/x\xE8.pdf", "/plain.pdf"})
    std::ofstream(root + name) << "%PDF";
  struct Case {
    std::u16string Shown;
    std::string Found;
  };
  const std::u16string folder = NameOfPath(root);
  const Case cases[] = {
      // One U+FFFD for each byte lost, or one for the run.
      {folder + u"/a\uFFFD\uFFFDb.pdf", root + "/a\xFF\xFE"
                                               "b.pdf"},
      {folder + u"/a\uFFFDb.pdf", root + "/a\xFF\xFE"
                                         "b.pdf"},
      // A folder's name lost as well.
      {folder + u"/d\uFFFDj\uFFFD/c\uFFFD.pdf", root + "/d\xE9j\xE0/c\xE9.pdf"},
      // Names that exist, fit no entry or fit two stay as they are.
      {folder + u"/plain.pdf", root + "/plain.pdf"},
      {folder + u"/z\uFFFD.pdf", root + "/z\xEF\xBF\xBD.pdf"},
      {folder + u"/x\uFFFD.pdf", root + "/x\xEF\xBF\xBD.pdf"},
  };
  for (const Case& c : cases) {
    const std::u16string found = NameBehindShownName(c.Shown);
    EXPECT_EQ(PathOfName(found), c.Found) << PrintableName(c.Shown);
  }
  EXPECT_TRUE(FileExists(NameBehindShownName(folder + u"/a\uFFFD\uFFFDb.pdf")));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace platform

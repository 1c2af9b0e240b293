/*
 * Exercises the file layer against the real file system and environment: which mode words are
 * accepted, whether a name survives the trip from bytes to UTF-16 and back, and where temporary
 * files go.
 */
#include "platform/runtime/file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace platform;

TEST(File, ModeTable) {
  struct Case {
    uint16_t mode;
    bool valid;
  };
  // 0x0003 is invalid but 0xFF03 is valid, since a high byte of 0xFF marks a create mode.
  const Case cases[] = {
      {0x0000, true},  {0x0001, true},  {0x0002, true}, {0x0003, false}, {0x0010, true}, {0x0040, true},
      {0x0050, false}, {0x00F0, false}, {0x0122, true}, {0xFF00, true},  {0xFF20, true}, {0xFF03, true},
  };
  for (const auto& c : cases) EXPECT_EQ(FileModeIsValid(c.mode), c.valid) << std::hex << c.mode;
  EXPECT_TRUE(FileModeCreates(0xFFFF));
  EXPECT_FALSE(FileModeCreates(0xFE00));
  // The create modes are not open modes: their low byte must still be valid to open.
  EXPECT_EQ(FileOpen(u"/dev/null", 0xFF03), kInvalidFileHandle);
}

TEST(File, ANameThatIsNotUtf8OpensByItsBytes) {
  char folder[] = "/tmp/dcvnamesXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  // The byte 0xFF cannot occur in UTF-8, so a plain decoding would lose this name.
  const std::string path = std::string(folder) + "/caf\xE9\xFF.pdf";
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::u16string name = FullPathName(NameOfPath(path));
  EXPECT_EQ(PathOfName(name), path);
  EXPECT_TRUE(FileExists(name));
  const TFileHandle handle = FileOpen(name, fmOpenRead);
  EXPECT_NE(handle, kInvalidFileHandle);
  FileClose(handle);
  EXPECT_TRUE(DeleteFile(name));
  ::rmdir(folder);
}

TEST(File, TempPathFromTheEnvironment) {
  const char* old = getenv("TMPDIR");
  // Copied because later setenv calls may invalidate the pointer from getenv.
  const std::string saved = old ? old : "";
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(TempPath(), u"/var/tmp/");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(TempPath(), u"/tmp/");
  unsetenv("TMPDIR");
  EXPECT_EQ(TempPath(), u"/tmp/");
  if (old) setenv("TMPDIR", saved.c_str(), 1);
}

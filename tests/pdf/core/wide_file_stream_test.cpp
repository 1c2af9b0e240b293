/*
 * Runs the wide-name file functions and TZadevOREWideFileStream against real files, and the file
 * name functions against literals. FileTest gives a test its own folder: Put writes a file, Name
 * passes its UTF-16 name to the code under test, and Get reads the result back through
 * std::ifstream, so that a stream is not judged by its own reads alone. Streams live in inner
 * blocks so that they are destroyed before Get reads the file or another mode opens it.
 */
#include "pdf/core/wide_file_stream.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace pdf;

namespace {

// A private folder under the temporary folder, removed afterwards.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the new folder's name over the six X, so pattern must be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/docovia-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::u16string Name(const std::string& leaf) const { return platform::Utf8ToUtf16(dir_ + "/" + leaf); }
  std::string Path(const std::string& leaf) const { return dir_ + "/" + leaf; }
  void Put(const std::string& leaf, const std::string& bytes) const {
    std::ofstream(Path(leaf), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& leaf) const {
    std::ifstream in(Path(leaf), std::ios::binary);
    // The empty braces make the end-of-stream iterator. A file that cannot be opened reads as an
    // empty string too.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_;
};

}  // namespace

TEST_F(FileTest, InvalidModesRaiseWithoutTouchingTheFile) {
  Put("keep.bin", "precious");
  struct stat before {};
  ASSERT_EQ(stat(Path("keep.bin").c_str(), &before), 0);
  // The modes that open in these tests have a last hex digit of 0 to 2 and a second-last digit of
  // 0 to 4. Each mode here breaks one of the two limits: 0x0003 and 0x0013 the first, 0x0050 and
  // 0x00F2 the second.
  for (const uint16_t mode : {0x0003, 0x0050, 0x00F2, 0x0013}) {
    try {
      TZadevOREWideFileStream stream(Name("keep.bin"), mode);
      ADD_FAILURE() << "mode " << mode << " opened";
    } catch (const EFCreateError& e) {
      EXPECT_STREQ(e.what(), "Error");
    }
    EXPECT_EQ(WideFileOpen(Name("keep.bin"), mode), -1);
    EXPECT_FALSE(WideFileCanOpen(Name("keep.bin"), mode));
  }
  struct stat after {};
  ASSERT_EQ(stat(Path("keep.bin").c_str(), &after), 0);
  EXPECT_EQ(Get("keep.bin"), "precious");
  // The times are compared down to the nanosecond because a rewrite with the same bytes would pass
  // the check of the contents.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(FileTest, CreateModesTruncateAndOpenModesNeedTheFile) {
  Put("out.bin", "old contents");
  {
    TZadevOREWideFileStream stream(Name("out.bin"), 0xFF20);
    EXPECT_EQ(stream.GetSize(), 0);
    stream.WriteString("new");
    EXPECT_EQ(stream.Seek(0, platform::TSeekOrigin::soBeginning), 0);
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 8), 3);  // created for reading and writing
    EXPECT_EQ(std::string(buffer, 3), "new");
  }
  EXPECT_EQ(Get("out.bin"), "new");
  EXPECT_THROW(TZadevOREWideFileStream(Name("missing.bin"), 0x20), EFCreateError);
  // The failed open must not leave an empty file behind.
  EXPECT_FALSE(WideFileExists(Name("missing.bin")));
  EXPECT_NO_THROW(TZadevOREWideFileStream(Name("created.bin"), 0xFF00, 0777));
  EXPECT_EQ(Get("created.bin"), "");
  // Folders are not files.
  EXPECT_THROW(TZadevOREWideFileStream(platform::Utf8ToUtf16(dir_), 0x20), EFCreateError);
}

TEST_F(FileTest, AccessFollowsTheMode) {
  Put("data.bin", "0123456789");
  char buffer[4] = {};
  {
    auto reader = CreateWideFileStream(Name("data.bin"), 0x20);
    EXPECT_EQ(reader->Write("x", 1), 0);  // read-only: the write fails and reports 0
    EXPECT_EQ(reader->Seek(-3, platform::TSeekOrigin::soEnd), 7);
    EXPECT_EQ(reader->Read(buffer, 4), 3);
    EXPECT_EQ(std::string(buffer, 3), "789");
  }
  {
    TZadevOREWideFileStream writer(Name("data.bin"), 0x11);
    EXPECT_EQ(writer.Read(buffer, 4), 0);  // write-only
    EXPECT_EQ(writer.Write("ab", 2), 2);
  }
  {
    TZadevOREWideFileStream both(Name("data.bin"), 0x42);
    both.Seek(4, platform::TSeekOrigin::soBeginning);
    // After the write above the file starts with "ab". Cutting it to 6 bytes leaves position 4
    // alone, as it still lies inside the file; cutting it to 2 while the position is 6 pulls the
    // position back to 2.
    both.SetSize(6);
    EXPECT_EQ(both.GetSize(), 6);
    EXPECT_EQ(both.Seek(0, platform::TSeekOrigin::soCurrent), 4);
    both.Seek(0, platform::TSeekOrigin::soEnd);
    both.SetSize(2);
    EXPECT_EQ(both.Seek(0, platform::TSeekOrigin::soCurrent), 2);
    EXPECT_THROW(both.SetSize(-1), std::system_error);
  }
  EXPECT_EQ(Get("data.bin"), "ab");
  for (const uint16_t mode : {0x0000, 0x0010, 0x0012, 0x0022, 0x0020, 0xFF00})
    EXPECT_TRUE(WideFileCanOpen(Name("data.bin"), mode)) << mode;
}

TEST_F(FileTest, SmallFileRoutines) {
  Put("f.txt", "x");
  EXPECT_TRUE(WideFileExists(Name("f.txt")));
  EXPECT_FALSE(WideFileExists(platform::Utf8ToUtf16(dir_)));
  EXPECT_TRUE(WideDirectoryExists(platform::Utf8ToUtf16(dir_)));
  EXPECT_FALSE(WideDirectoryExists(Name("f.txt")));
  const platform::TFileHandle h = WideFileCreate(Name("\u00FCber \u4E2D.txt"));
  ASSERT_NE(h, -1);
  platform::FileClose(h);
  // clang-format off
  EXPECT_TRUE(std::filesystem::exists(Path("\xC3\xBC" "ber \xE4\xB8\xAD.txt")));  // UTF-8 on disk
  // clang-format on
  const platform::TFileHandle r = WideFileOpen(Name("f.txt"), 0);
  ASSERT_NE(r, -1);
  platform::FileClose(r);
  EXPECT_TRUE(WideDeleteFile(Name("f.txt")));
  EXPECT_FALSE(WideDeleteFile(Name("f.txt")));
  EXPECT_FALSE(WideFileExists(u""));
  // The explicit length keeps the NUL inside the name. Passed on as a C string, the name would end
  // at "a" and a file of that name would be created, so the call has to refuse it.
  EXPECT_EQ(WideFileCreate(std::u16string(u"a\0b", 3)), -1);
}

TEST(FileNames, PartsOfNames) {
  struct Case {
    const char16_t* name;
    const char16_t* file;
    const char16_t* path;
    const char16_t* ext;
  };
  const Case cases[] = {
      {u"C:\\docs\\a.tar.gz", u"a.tar.gz", u"C:\\docs\\", u".gz"},
      {u"/home/u/my.dir/readme", u"readme", u"/home/u/my.dir/", u""},
      {u"C:\\my.dir\\readme", u"readme", u"C:\\my.dir\\", u""},
      {u"c:file.pdf", u"file.pdf", u"c:", u".pdf"},
      {u"plain", u"plain", u"", u""},
      {u"", u"", u"", u""},
      {u"dir/", u"", u"dir/", u""},
      {u".hidden", u".hidden", u"", u".hidden"},
  };
  // A slash, a backslash or a colon ends the path part, and path plus file gives the whole name
  // again. The extension starts at the last dot of the file part, so the dot in "my.dir" does not
  // count, while ".hidden" is all extension.
  for (const auto& c : cases) {
    EXPECT_EQ(WideExtractFileName(c.name), c.file);
    EXPECT_EQ(WideExtractFilePath(c.name), c.path);
    EXPECT_EQ(WideExtractFileExt(c.name), c.ext);
  }
  EXPECT_EQ(WideChangeFileExt(u"/a/b.pdf", u".rtf"), u"/a/b.rtf");
  // The only dot belongs to the folder, so the new extension is appended, not put in place of
  // ".d/b".
  EXPECT_EQ(WideChangeFileExt(u"/a.d/b", u".rtf"), u"/a.d/b.rtf");
  EXPECT_EQ(WideChangeFileExt(u"a.tar.gz", u""), u"a.tar");
}

TEST(FileNames, ExpandAndTempPath) {
  const std::u16string cwd = platform::Utf8ToUtf16(std::filesystem::current_path().string());
  EXPECT_EQ(WideExpandFileName(u"x.pdf"), cwd + u"/x.pdf");
  EXPECT_EQ(WideExpandFileName(u"/a/./b/../c"), u"/a/c");
  // A ".." at the root stays at the root.
  EXPECT_EQ(WideExpandFileName(u"/../.."), u"/");
  EXPECT_EQ(WideExpandFileName(u"/a/b/"), u"/a/b/");
  EXPECT_EQ(WideExpandFileName(u""), u"");
  const std::u16string temp = WideGetTempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), u'/');
  EXPECT_TRUE(WideDirectoryExists(temp));
}

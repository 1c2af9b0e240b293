/*
 * Loads the table of libzip functions and drives it through one whole archive, from Open to Close,
 * then looks for the stored content in the bytes on disk. The process number in the file names
 * keeps test processes running side by side apart.
 */
#include "platform/codecs/zip_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace platform {
namespace {

TEST(ZipLibrary, LoadsEveryEntryPointAndWritesAnArchive) {
  std::string error;
  const TZipLibrary* zip = ZipLibrary(error);
  ASSERT_NE(zip, nullptr) << error;
  EXPECT_TRUE(error.empty());
  // The same table on every call: the library is opened once.
  EXPECT_EQ(ZipLibrary(error), zip);
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string stem = "zip_library_test_" + std::to_string(::getpid());
  const std::filesystem::path content = folder / (stem + ".txt");
  const std::filesystem::path target = folder / (stem + ".zip");
  // The temporary stream closes at the end of this statement, so the text is on disk before libzip
  // reads it.
  std::ofstream(content) << "mimetype";
  int code = 0;
  zip_t* archive = zip->Open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(archive, nullptr);
  zip_source_t* source = zip->SourceFile(archive, content.c_str(), 0, -1);
  ASSERT_NE(source, nullptr);
  const zip_int64_t index = zip->FileAdd(archive, "a", source, ZIP_FL_ENC_UTF_8);
  ASSERT_GE(index, 0);
  EXPECT_EQ(zip->SetFileCompression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0), 0);
  // libzip reads the source file and writes the archive only here, so the content file must still
  // exist.
  ASSERT_EQ(zip->Close(archive), 0);
  std::ifstream written(target, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.substr(0, 2), "PK");
  EXPECT_NE(bytes.find("mimetype"), std::string::npos);  // stored, so readable as is
  std::filesystem::remove(content);
  std::filesystem::remove(target);
}

}  // namespace
}  // namespace platform

// Files without a name: none shows in its folder, one is named only when
// asked and never over another file, and a failed write names its folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "platform/runtime/anonymous_file.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/unicode_transcoders.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

size_t EntriesIn(const fs::path& Folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(Folder), fs::directory_iterator()));
}

TEST(AnonymousFile, ItShowsInNoFolderUntilLinkedAndNeverTakesATakenName) {
  const fs::path folder = fs::temp_directory_path() / ("dcv-anon-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  {
    TAnonymousFile file = TAnonymousFile::In(NameOfPath(folder.string()));
    ASSERT_TRUE(file.Valid());
    EXPECT_EQ(EntriesIn(folder), 0u);
    EXPECT_TRUE(IsAnonymousPath(file.Path()));
    EXPECT_EQ(AnonymousFileFolder(file.Path()), NameOfPath(folder.string()));

    const std::u16string name = NameOfPath((folder / "kept.txt").string());
    EXPECT_TRUE(file.LinkAs(name));
    EXPECT_FALSE(file.LinkAs(name));
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_EQ(EntriesIn(folder), 1u);
  fs::remove_all(folder);
}

TEST(AnonymousFile, AWriteThatFailsNamesTheFolderNotTheProcessPath) {
  TAnonymousFile file = TAnonymousFile::Temporary();
  ASSERT_TRUE(file.Valid());
  TFileStream stream(file.Path(), fmOpenWrite);
  // A file size limit makes the write fail as a full disk would.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string bytes(64, 'x');
  std::string message;
  try {
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  } catch (const std::exception& Error) {
    message = Error.what();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  ASSERT_FALSE(message.empty());
  EXPECT_EQ(message.find("/proc/"), std::string::npos) << message;
  EXPECT_NE(message.find("Cannot write a temporary file in \""), std::string::npos) << message;
}

}  // namespace
}  // namespace platform

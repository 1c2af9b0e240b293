/*
 * Creates uniquely named temporary files and folders, by the POSIX template calls in the system's
 * folder and by a loop of random names beside an output, and deletes folder trees.
 */
#include "platform/temp_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/file.h"
#include "platform/random.h"

namespace platform {

namespace {

// The terminating NUL is kept because mkstemps and mkdtemp overwrite the X's in place and need a
// writable C string.
std::vector<char> Template(const char* Tail) {
  const std::string path = Utf16ToUtf8(TempPath()) + "dcv" + Tail;
  return std::vector<char>(path.c_str(), path.c_str() + path.size() + 1);
}

}  // namespace

std::u16string CreateTempFile() {
  std::vector<char> name = Template("XXXXXX.tmp");
  // 4 is the length of ".tmp", which mkstemps must leave alone behind the X's.
  const int fd = mkstemps(name.data(), 4);
  if (fd < 0) return {};
  close(fd);
  return Utf8ToUtf16(name.data());
}

std::u16string CreateTempFileIn(const std::u16string& Folder, TFileHandle& Handle) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::u16string prefix = Folder;
  if (!prefix.empty() && prefix.back() != u'/') prefix += u'/';
  // Not mkstemps: its files are readable by their owner only, and the output
  // keeps the permissions of the file it is made in.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::u16string name = prefix + u".dcv";
    for (int i = 0; i < 6; ++i) name += static_cast<char16_t>(kLetters[RandomBelow(sizeof kLetters - 1)]);
    name += u".part";
    Handle = FileCreateExclusive(name);
    if (Handle != kInvalidFileHandle) return name;
    // Only a name already taken leads to another draw.
    if (errno != EEXIST) return {};
  }
  return {};
}

std::u16string CreateTempFolder() {
  std::vector<char> name = Template("XXXXXX");
  if (mkdtemp(name.data()) == nullptr) return {};
  return Utf8ToUtf16(name.data());
}

void RemoveFolderTree(const std::u16string& Folder) {
  if (Folder.empty()) return;
  std::error_code ec;
  // With ec, a file system error does not throw; the removal just ends without a report.
  std::filesystem::remove_all(std::filesystem::path(Utf16ToUtf8(Folder)), ec);
}

}  // namespace platform

#include "platform/temp_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/file.h"

namespace platform {

namespace {

std::vector<char> Template(const char* Tail) {
  const std::string path = Utf16ToUtf8(TempPath()) + "dcv" + Tail;
  return std::vector<char>(path.c_str(), path.c_str() + path.size() + 1);
}

}  // namespace

std::u16string CreateTempFile() {
  std::vector<char> name = Template("XXXXXX.tmp");
  const int fd = mkstemps(name.data(), 4);
  if (fd < 0) return {};
  close(fd);
  return Utf8ToUtf16(name.data());
}

std::u16string CreateTempFolder() {
  std::vector<char> name = Template("XXXXXX");
  if (mkdtemp(name.data()) == nullptr) return {};
  return Utf8ToUtf16(name.data());
}

void RemoveFolderTree(const std::u16string& Folder) {
  if (Folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(Utf16ToUtf8(Folder)), ec);
}

}  // namespace platform

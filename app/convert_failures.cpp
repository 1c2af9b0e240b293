#include "app/convert_failures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "pdf/api/engine_api.h"
#include "platform/runtime/file.h"

namespace app {

std::string InputFileProblem(const std::u16string& File) {
  const std::string path = platform::Utf16ToUtf8(File);
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return errno == ENOENT ? "no such file" : std::strerror(errno);
  if (S_ISDIR(info.st_mode)) return "is a folder";
  if (access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  return {};
}

std::string LoadFailure(int32_t Code, bool PasswordGiven) {
  if (Code == pdf::ErrPassword) return PasswordGiven ? "the password was refused" : kPasswordNeeded;
  if (Code == pdf::ErrCannotOpen) return "not a readable PDF file";
  return "the file cannot be opened";
}

std::string PageRangeProblem(int32_t First, int32_t Last, int32_t PageCount) {
  if (First <= PageCount) return {};
  return "pages " + std::to_string(First) + "-" + std::to_string(Last) + " lie past the last page (" +
         std::to_string(PageCount) + ")";
}

std::string OutputFolderProblem(const std::u16string& Folder) {
  const std::string path = platform::Utf16ToUtf8(Folder);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path), ec);
  if (ec) return "cannot make the output folder " + path + ": " + ec.message();
  if (!std::filesystem::is_directory(std::filesystem::path(path), ec))
    return "the output folder " + path + " is not a folder";
  if (access(path.c_str(), W_OK | X_OK) != 0)
    return "cannot write into the output folder " + path + ": " + std::strerror(errno);
  return {};
}

}  // namespace app

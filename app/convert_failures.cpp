#include "app/convert_failures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "pdf/api/engine_api.h"
#include "platform/runtime/anonymous_file.h"
#include "platform/runtime/file.h"
#include "platform/runtime/temp_file.h"

namespace app {

namespace {

// "page 4" or "pages 4-9".
std::string PagesText(int32_t First, int32_t Last) {
  return First == Last ? "page " + std::to_string(First)
                       : "pages " + std::to_string(First) + "-" + std::to_string(Last);
}

// The system's reason why no file can be made in the folder Path, 0 when one
// can. Found by making one as an output is made and removing it at once:
// the permission bits are not the answer, as the superuser passes them for
// folders that take no file (a read-only mount seen through some file
// systems, the kernel's own folders).
int FileCreationError(const std::filesystem::path& Path) {
  // Without a name where the file system allows: a run killed meanwhile leaves nothing.
  if (platform::TAnonymousFile::In(platform::NameOfPath(Path.string())).Valid()) return 0;
  if (errno != EOPNOTSUPP && errno != EISDIR) return errno;
  platform::TFileHandle handle = platform::kInvalidFileHandle;
  const std::u16string probe = platform::CreateTempFileIn(platform::NameOfPath(Path.string()), handle);
  if (probe.empty()) return errno != 0 ? errno : EACCES;
  platform::FileClose(handle);
  platform::RemoveTempFile(probe);
  return 0;
}

}  // namespace

std::string InputFileProblem(const std::u16string& File) {
  const std::string path = platform::PathOfName(File);
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return errno == ENOENT ? "no such file" : std::strerror(errno);
  if (S_ISDIR(info.st_mode)) return "is a folder";
  if (access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  return {};
}

std::string LoadFailure(int32_t Code, bool PasswordGiven) {
  if (Code == pdf::ErrPassword) return PasswordGiven ? "the password was refused" : kPasswordNeeded;
  if (Code == pdf::ErrEncryption) return kEncryptionUnknown;
  if (Code == pdf::ErrCannotOpen) return "not a readable PDF file";
  return "the file cannot be opened";
}

std::string PageRangeProblem(int32_t First, int32_t Last, int32_t PageCount) {
  if (First <= PageCount) return {};
  return PagesText(First, Last) + (First == Last ? " lies" : " lie") + " past the last page (" +
         std::to_string(PageCount) + ")";
}

std::string PageRangeCut(int32_t First, int32_t Last, int32_t PageCount) {
  if (First > PageCount || Last <= PageCount) return {};
  const std::string converted = PagesText(First, PageCount);
  return "the file has " + std::to_string(PageCount) + (PageCount == 1 ? " page: " : " pages: ") + converted +
         (First == PageCount ? " was" : " were") + " converted, not " + std::to_string(First) + "-" +
         std::to_string(Last);
}

std::string OutputFolderCheck(const std::u16string& Folder) {
  const std::string path = platform::PathOfName(Folder);
  const std::string shown = platform::PrintableName(Folder);
  if (path.empty()) return "the output folder has no name";
  // The deepest part of the path that is there: the folder itself, or the
  // one its missing folders would be made in.
  std::filesystem::path there(path);
  std::error_code ec;
  while (!there.empty() && !std::filesystem::exists(there, ec) && !ec) there = there.parent_path();
  if (there.empty()) there = ".";
  const bool missing = there != std::filesystem::path(path);
  const std::string problem = missing ? "cannot make the output folder " + shown + ": "
                                      : "cannot write into the output folder " + shown + ": ";
  if (ec) return problem + ec.message();
  if (!std::filesystem::is_directory(there, ec))
    return missing ? problem + std::strerror(ENOTDIR) : "the output folder " + shown + " is not a folder";
  const int error = FileCreationError(there);
  return error == 0 ? std::string() : problem + std::strerror(error);
}

}  // namespace app

#include "platform/runtime/anonymous_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr const char* kOwnDescriptors = "/proc/self/fd/";

// A run keeps a file without a name open for each document waiting for the
// Word step: a long list would otherwise run out of descriptors long before
// the system's real limit.
void RaiseDescriptorLimit() {
  static const bool raised = [] {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return false;
    limit.rlim_cur = limit.rlim_max;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
  }();
  static_cast<void>(raised);
}

TFileHandle OpenUnnamed(const std::string& Folder, mode_t Mode) {
  RaiseDescriptorLimit();
  int fd;
  do {
    fd = ::open(Folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, Mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Made with a name that goes at once: for file systems without unnamed files.
TFileHandle OpenNamedThenUnlink(const std::string& Folder) {
  std::string name = Folder + "dcvXXXXXX";
  std::vector<char> path(name.c_str(), name.c_str() + name.size() + 1);
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(path.data());
  return fd;
}

}  // namespace

TAnonymousFile::~TAnonymousFile() { FileClose(FHandle); }

TAnonymousFile::TAnonymousFile(TAnonymousFile&& Other) noexcept
    : FHandle(std::exchange(Other.FHandle, kInvalidFileHandle)) {}

TAnonymousFile& TAnonymousFile::operator=(TAnonymousFile&& Other) noexcept {
  if (this != &Other) {
    FileClose(FHandle);
    FHandle = std::exchange(Other.FHandle, kInvalidFileHandle);
  }
  return *this;
}

TAnonymousFile TAnonymousFile::Temporary(std::string* Error) {
  const std::string folder = PathOfName(TempPath());
  TFileHandle fd = OpenUnnamed(folder, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) fd = OpenNamedThenUnlink(folder);
  if (fd < 0 && Error)
    *Error = "cannot create a temporary file in " + PrintableName(TempPath()) + ": " + std::strerror(errno);
  return TAnonymousFile(fd);
}

TAnonymousFile TAnonymousFile::In(const std::u16string& Folder) {
  return TAnonymousFile(OpenUnnamed(Folder.empty() ? "." : PathOfName(Folder), 0666));
}

std::u16string TAnonymousFile::Path() const { return Utf8ToUtf16(kOwnDescriptors + std::to_string(FHandle)); }

bool TAnonymousFile::LinkAs(const std::u16string& Name) const {
  const std::string own = kOwnDescriptors + std::to_string(FHandle);
  return ::linkat(AT_FDCWD, own.c_str(), AT_FDCWD, PathOfName(Name).c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool IsAnonymousPath(const std::u16string& Path) { return PathOfName(Path).starts_with(kOwnDescriptors); }

std::u16string AnonymousFileFolder(const std::u16string& Path) {
  // The system shows such a file as "FOLDER/#NUMBER (deleted)" or, where
  // its name was removed, "FOLDER/NAME (deleted)".
  std::vector<char> target(4096);
  const ssize_t length = ::readlink(PathOfName(Path).c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<size_t>(length) >= target.size()) return {};
  const std::string shown(target.data(), static_cast<size_t>(length));
  const size_t slash = shown.rfind('/');
  if (slash == std::string::npos) return {};
  return NameOfPath(slash == 0 ? "/" : shown.substr(0, slash));
}

}  // namespace platform

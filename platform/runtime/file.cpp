#include "platform/runtime/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace platform {

namespace {

// A path for the system calls; false for names no file can have.
bool ToPath(const std::u16string& name, std::string& path) {
  if (name.empty() || name.find(u'\0') != std::u16string::npos) {
    errno = ENOENT;
    return false;
  }
  path = PathOfName(name);
  return true;
}

TFileHandle OpenPath(const std::u16string& name, int flags) {
  std::string path;
  if (!ToPath(name, path)) return kInvalidFileHandle;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kInvalidFileHandle;
  // Folders open for reading on POSIX; as files they must not.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return kInvalidFileHandle;
  }
  return fd;
}

bool StatName(const std::u16string& name, struct stat& st) {
  std::string path;
  return ToPath(name, path) && ::stat(path.c_str(), &st) == 0;
}

std::string CurrentFolder() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() >= (1u << 20)) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

// Joins the components of path, dropping "." and empty ones and letting ".."
// remove the one before it (never above the root).
std::string NormalisePath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const auto& part : parts) result += "/" + part;
  if (result.empty() || (!path.empty() && path.back() == '/')) result += "/";
  return result;
}

bool OpenModeIsValid(uint16_t mode) { return (mode & 0x3) != 0x3 && ((mode >> 4) & 0xF) <= 4; }

// Bytes FileWrite may still write before it fails as on a full disk; negative
// for no fault. Set by tests only.
std::atomic<int64_t> gWriteFaultBudget{-1};

// How many of count bytes may be written now; sets errno to ENOSPC when none.
int64_t AllowedByFault(int64_t count) {
  int64_t budget = gWriteFaultBudget.load();
  while (budget >= 0) {
    const int64_t allowed = std::min(budget, count);
    if (gWriteFaultBudget.compare_exchange_weak(budget, budget - allowed)) {
      if (allowed == 0) errno = ENOSPC;
      return allowed;
    }
  }
  return count;
}

}  // namespace

bool FileModeCreates(uint16_t mode) { return (mode & 0xFF00) == 0xFF00; }

bool FileModeIsValid(uint16_t mode) { return FileModeCreates(mode) || OpenModeIsValid(mode); }

TFileHandle FileOpen(const std::u16string& name, uint16_t mode) {
  if (!OpenModeIsValid(mode)) return kInvalidFileHandle;
  static constexpr int kAccess[] = {O_RDONLY, O_WRONLY, O_RDWR};
  return OpenPath(name, kAccess[mode & 0x3]);
}

TFileHandle FileCreate(const std::u16string& name) { return OpenPath(name, O_RDWR | O_CREAT | O_TRUNC); }

TFileHandle FileCreateExclusive(const std::u16string& name) { return OpenPath(name, O_RDWR | O_CREAT | O_EXCL); }

void FileClose(TFileHandle handle) {
  if (handle != kInvalidFileHandle) ::close(handle);
}

int64_t FileRead(TFileHandle handle, void* buffer, int64_t count) {
  if (count < 0) return -1;
  auto* out = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(handle, out + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += n;
  }
  return done;
}

int64_t FileWrite(TFileHandle handle, const void* buffer, int64_t count) {
  if (count < 0) return -1;
  const auto* in = static_cast<const char*>(buffer);
  // Pieces of at most 1 MiB: one write of many megabytes into a new file costs
  // the kernel several times more than the same bytes in pieces.
  constexpr int64_t kPiece = int64_t{1} << 20;
  int64_t done = 0;
  while (done < count) {
    const int64_t piece = AllowedByFault(std::min(count - done, kPiece));
    if (piece == 0) return -1;
    const ssize_t n = ::write(handle, in + done, static_cast<size_t>(piece));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    done += n;
  }
  return done;
}

int64_t FileSeek(TFileHandle handle, int64_t offset, TSeekOrigin origin) {
  int whence = SEEK_SET;
  if (origin == TSeekOrigin::soCurrent) whence = SEEK_CUR;
  if (origin == TSeekOrigin::soEnd) whence = SEEK_END;
  return ::lseek(handle, static_cast<off_t>(offset), whence);
}

bool FileTruncate(TFileHandle handle) {
  const off_t position = ::lseek(handle, 0, SEEK_CUR);
  return position >= 0 && ::ftruncate(handle, position) == 0;
}

bool FileFlush(TFileHandle handle) { return ::fsync(handle) == 0; }

bool FileCloseChecked(TFileHandle handle) {
  // The descriptor is gone after close whatever it returns; it is never retried.
  return handle != kInvalidFileHandle && (::close(handle) == 0 || errno == EINTR);
}

void SetWriteFaultForTesting(int64_t Bytes) { gWriteFaultBudget.store(Bytes < 0 ? -1 : Bytes); }

bool FileExists(const std::u16string& name) {
  struct stat st {};
  return StatName(name, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::u16string& name) {
  struct stat st {};
  return StatName(name, st) && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::u16string& name) {
  std::string path;
  return ToPath(name, path) && ::unlink(path.c_str()) == 0;
}

bool RenameFile(const std::u16string& from, const std::u16string& to) {
  std::string fromPath, toPath;
  return ToPath(from, fromPath) && ToPath(to, toPath) && std::rename(fromPath.c_str(), toPath.c_str()) == 0;
}

std::string SystemErrorText(int error) { return std::generic_category().message(error); }

std::u16string FullPathName(const std::u16string& name) {
  std::string path;
  if (!ToPath(name, path)) return u"";
  if (path.front() != '/') path = CurrentFolder() + "/" + path;
  return NameOfPath(NormalisePath(path));
}

std::u16string TempPath() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
  if (path.back() != '/') path += '/';
  return NameOfPath(path);
}

}  // namespace platform

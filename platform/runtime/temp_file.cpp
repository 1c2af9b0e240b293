/*
 * Makes temporary files and folders, and writes an output by filling a hidden file beside it and
 * renaming that over the target. The paths made here, and those a caller adds, go into one list
 * shared by the whole process and guarded by a lock. Removing a path or finishing a write takes it
 * off the list again. What is still listed when the program is interrupted is deleted in one
 * sweep.
 */
#include "platform/runtime/temp_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/runtime/anonymous_file.h"
#include "platform/runtime/file.h"
#include "platform/runtime/random.h"

namespace platform {

namespace {

// The bytes are copied with their closing zero into a writable buffer, because mkstemps and
// mkdtemp replace the X letters in place.
std::vector<char> Template(const char* Tail) {
  const std::string path = PathOfName(TempPath()) + "dcv" + Tail;
  return std::vector<char>(path.c_str(), path.c_str() + path.size() + 1);
}

// What the process has made and not yet removed or kept. It is process-wide
// because an interrupt concerns the whole process, whichever thread made the
// path.
class TTrackedPaths {
 public:
  static TTrackedPaths& Instance() {
    static TTrackedPaths paths;
    return paths;
  }

  void Add(const std::u16string& Path, bool OnlyWhenEmpty = false) {
    const std::lock_guard<std::mutex> hold(FLock);
    FPaths.push_back({Path, OnlyWhenEmpty});
  }
  void Remove(const std::u16string& Path) {
    const std::lock_guard<std::mutex> hold(FLock);
    const auto it = std::find_if(FPaths.rbegin(), FPaths.rend(), [&Path](const TTracked& T) { return T.Path == Path; });
    // A reverse iterator's base lies one past its element, so the step forward comes first: for
    // index 2 of 4, base() alone would name index 3.
    if (it != FPaths.rend()) FPaths.erase(std::next(it).base());
  }
  void RemoveAll() {
    const std::lock_guard<std::mutex> hold(FLock);
    // Newest first: a file made inside a tracked folder goes before the folder.
    for (auto it = FPaths.rbegin(); it != FPaths.rend(); ++it) {
      const std::filesystem::path path(PathOfName(it->Path));
      // Taking the error code keeps a failed removal from throwing, so the sweep goes on to the
      // older entries.
      std::error_code ec;
      if (it->OnlyWhenEmpty)
        std::filesystem::remove(path, ec);
      else
        std::filesystem::remove_all(path, ec);
    }
    FPaths.clear();
  }

 private:
  struct TTracked {
    std::u16string Path;
    bool OnlyWhenEmpty;
  };
  std::mutex FLock;
  std::vector<TTracked> FPaths;
};

// False, errno set, when a byte is not written or the system reports at the
// close that written data was lost.
bool WriteAndClose(TFileHandle Handle, const std::function<bool(TFileHandle)>& Write) {
  // Cleared so that a Write that fails without setting errno does not pass on the reason of some
  // earlier call.
  errno = 0;
  const bool written = Write(Handle);
  // The close stands on the left of the && so that the handle is closed even when Write failed.
  return FileCloseChecked(Handle) && written;
}

void SetError(std::string* Error, int Code) {
  if (Error) *Error = "cannot create a temporary file in " + PrintableName(TempPath()) + ": " + std::strerror(Code);
}

}  // namespace

std::u16string CreateTempFile(std::string* Error) {
  std::vector<char> name = Template("XXXXXX.tmp");
  // The 4 is the length of ".tmp", the ending that mkstemps must leave alone behind the six X
  // letters.
  const int fd = mkstemps(name.data(), 4);
  if (fd < 0) {
    SetError(Error, errno);
    return {};
  }
  close(fd);
  const std::u16string path = NameOfPath(name.data());
  TrackPath(path);
  return path;
}

TFileHandle CreateUnnamedTempFile(std::string* Error) { return TAnonymousFile::Temporary(Error).Release(); }

std::u16string CreateTempFileIn(const std::u16string& Folder, TFileHandle& Handle) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::u16string prefix = Folder;
  if (!prefix.empty() && prefix.back() != u'/') prefix += u'/';
  // Not mkstemps: its files are readable by their owner only, and the output
  // keeps the permissions of the file it is made in.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::u16string name = prefix + u".dcv";
    // The array's size counts its closing zero, so one is taken off: 63 - 1 leaves the 62 letters
    // and digits to draw from.
    for (int i = 0; i < 6; ++i) name += static_cast<char16_t>(kLetters[RandomBelow(sizeof kLetters - 1)]);
    name += u".part";
    Handle = FileCreateExclusive(name);
    if (Handle != kInvalidFileHandle) {
      TrackPath(name);
      return name;
    }
    // A taken name is worth another draw; any other reason would fail again, so it goes back to
    // the caller in errno.
    if (errno != EEXIST) return {};
  }
  return {};
}

std::u16string CreateTempFolder(std::string* Error) {
  std::vector<char> name = Template("XXXXXX");
  if (mkdtemp(name.data()) == nullptr) {
    SetError(Error, errno);
    return {};
  }
  const std::u16string path = NameOfPath(name.data());
  TrackPath(path);
  return path;
}

void RemoveTempFile(const std::u16string& File) {
  if (File.empty()) return;
  // Deleted before it is untracked, so that an interrupt between the two still finds the path on
  // the list.
  DeleteFile(File);
  UntrackPath(File);
}

void RemoveFolderTree(const std::u16string& Folder) {
  if (Folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(PathOfName(Folder)), ec);
  UntrackPath(Folder);
}

void TrackPath(const std::u16string& Path) { TTrackedPaths::Instance().Add(Path); }

void UntrackPath(const std::u16string& Path) { TTrackedPaths::Instance().Remove(Path); }

void TrackMadeFolder(const std::u16string& Folder) { TTrackedPaths::Instance().Add(Folder, true); }

void RemoveTrackedPaths() { TTrackedPaths::Instance().RemoveAll(); }

bool WriteFileInOneStep(const std::u16string& File, const std::string& Bytes, std::string& Error) {
  return WriteFileInOneStep(
      File,
      [&Bytes](TFileHandle Handle) {
        // A short write counts as a failure, since the number of bytes moved must equal the whole
        // size.
        return FileWrite(Handle, Bytes.data(), static_cast<int64_t>(Bytes.size())) ==
               static_cast<int64_t>(Bytes.size());
      },
      Error);
}

bool WriteFileInOneStep(const std::u16string& File, const std::function<bool(TFileHandle)>& Write, std::string& Error) {
  // A file without a name is seen by no one half written: it is written in place.
  if (IsAnonymousPath(File)) {
    const TFileHandle handle = FileCreate(File);
    const bool done = handle != kInvalidFileHandle && WriteAndClose(handle, Write);
    if (!done) Error = "cannot write a file without a name: " + SystemErrorText(errno);
    return done;
  }
  const size_t slash = File.rfind(u'/');
  // The temporary file must share the target's folder, because a rename replaces a file in one
  // step only within one file system. "out/a.txt" gives "out", and a bare "a.txt" gives ".".
  const std::u16string folder = slash == std::u16string::npos ? u"." : File.substr(0, slash);
  TFileHandle handle = kInvalidFileHandle;
  const std::u16string temp = CreateTempFileIn(folder, handle);
  bool done = !temp.empty();
  if (done) {
    done = WriteAndClose(handle, Write);
    // Renamed only after a clean write and close, so a failure leaves the old File as it was.
    done = done && RenameFile(temp, File);
  }
  if (!done) {
    // The message is built before the clean-up, whose own system calls could overwrite errno.
    Error = "cannot write " + PrintableName(File) + ": " + SystemErrorText(errno);
    RemoveTempFile(temp);
  }
  // After the rename the temporary name no longer exists; after a failure it is already off the
  // list, and removing it again changes nothing.
  UntrackPath(temp);
  return done;
}

}  // namespace platform

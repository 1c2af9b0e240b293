// Files without a name: what only this process reads while it works, and an
// output until it is whole. The system frees such a file with its last
// descriptor, so that a process killed outright leaves nothing of it.
#pragma once

#include <string>
#include <utility>

#include "platform/runtime/file.h"

namespace platform {

class TAnonymousFile {
 public:
  TAnonymousFile() = default;
  ~TAnonymousFile();
  TAnonymousFile(TAnonymousFile&& Other) noexcept;
  TAnonymousFile& operator=(TAnonymousFile&& Other) noexcept;
  TAnonymousFile(const TAnonymousFile&) = delete;
  TAnonymousFile& operator=(const TAnonymousFile&) = delete;

  // Readable by its owner only, in the system's temporary folder. Where that
  // folder's file system makes no file without a name, one is made with a
  // name and the name removed at once. Not Valid on failure, with Error (when
  // given) naming the folder and the system's reason.
  static TAnonymousFile Temporary(std::string* Error = nullptr);
  // In Folder, with the permissions of any new file, to be given a name by
  // LinkAs once whole. Not Valid, errno set, where Folder's file system makes
  // no file without a name (EOPNOTSUPP, EISDIR).
  static TAnonymousFile In(const std::u16string& Folder);

  bool Valid() const { return FHandle != kInvalidFileHandle; }
  TFileHandle Handle() const { return FHandle; }
  // Hands the descriptor to the caller, who closes it; the file goes then.
  TFileHandle Release() { return std::exchange(FHandle, kInvalidFileHandle); }
  // A name by which this process, and no other, opens the file again.
  std::u16string Path() const;
  // Gives the file the name Name, in the folder it was made in or another of
  // the same file system, never over an existing file: false with errno
  // EEXIST when Name is taken.
  bool LinkAs(const std::u16string& Name) const;

 private:
  explicit TAnonymousFile(TFileHandle Handle) : FHandle(Handle) {}

  TFileHandle FHandle = kInvalidFileHandle;
};

// Whether Path is the Path of a file of this process without a name: other
// programs cannot open it by that name.
bool IsAnonymousPath(const std::u16string& Path);
// The folder a file without a name was made in, for messages: its Path means
// nothing to a reader. Empty when it cannot be told.
std::u16string AnonymousFileFolder(const std::u16string& Path);

}  // namespace platform

/*
 * Stores many small files back to back in one holder file, with a map from each path to its start
 * and length. Write and Copy both go through Append, which records a part only once its bytes are
 * written. WriteShared adds a lookup by content hash, confirmed by reading the bytes back. Open
 * must succeed before anything can be stored.
 */
#include "app/book_files.h"

#include <functional>

namespace app {

bool TBookFiles::Open(std::string& Error) {
  FParts.clear();
  FShared.clear();
  FEnd = 0;
  // With the permissions of any new file, which the archive records for each
  // of the book's files.
  FHolder = platform::TAnonymousFile::In(platform::TempPath());
  if (!FHolder.Valid()) FHolder = platform::TAnonymousFile::Temporary(&Error);
  FHolderName = FHolder.Valid() ? FHolder.Path() : std::u16string();
  return FHolder.Valid();
}

bool TBookFiles::Write(const std::string& Path, std::string_view Bytes) {
  return Append(Path, [Bytes](platform::TFileHandle Holder) {
    const int64_t size = static_cast<int64_t>(Bytes.size());
    return platform::FileWrite(Holder, Bytes.data(), size) == size;
  });
}

std::string TBookFiles::WriteShared(const std::string& Path, std::string_view Bytes) {
  const size_t hash = std::hash<std::string_view>{}(Bytes);
  const auto [first, last] = FShared.equal_range(hash);
  for (auto shared = first; shared != last; ++shared)
    if (Holds(shared->second, Bytes)) return shared->second;
  if (!Write(Path, Bytes)) return {};
  FShared.emplace(hash, Path);
  return Path;
}

bool TBookFiles::Holds(const std::string& Path, std::string_view Bytes) const {
  // A file removed or written anew since no longer holds what it was shared for.
  const auto part = FParts.find(Path);
  if (part == FParts.end() || part->second.Length != Bytes.size()) return false;
  std::string held(Bytes.size(), '\0');
  const int64_t length = static_cast<int64_t>(held.size());
  // This moves the holder's position, which is harmless because Append seeks to FEnd before
  // writing.
  return platform::FileSeek(FHolder.Handle(), static_cast<int64_t>(part->second.Start),
                            platform::TSeekOrigin::soBeginning) >= 0 &&
         platform::FileRead(FHolder.Handle(), held.data(), length) == length && held == Bytes;
}

bool TBookFiles::Copy(const std::string& Path, const std::u16string& Source) {
  const platform::TFileHandle from = platform::FileOpen(Source, platform::fmOpenRead);
  if (from == platform::kInvalidFileHandle) {
    FParts.erase(Path);
    return false;
  }
  const bool copied = Append(Path, [from](platform::TFileHandle Holder) {
    char buffer[1 << 14];
    for (;;) {
      const int64_t n = platform::FileRead(from, buffer, sizeof buffer);
      if (n <= 0) return n == 0;
      if (platform::FileWrite(Holder, buffer, n) != n) return false;
    }
  });
  platform::FileClose(from);
  return copied;
}

// With FEnd at 100, a Fill that writes 40 bytes yields the part {100, 40} and moves FEnd to 140.
// If Fill fails, FEnd stays at 100 and the next append overwrites the partial bytes, but the
// path's former entry is already gone.
bool TBookFiles::Append(const std::string& Path, const std::function<bool(platform::TFileHandle)>& Fill) {
  FParts.erase(Path);
  // A file written again leaves its old bytes unused: the book is short-lived.
  if (!FHolder.Valid() ||
      platform::FileSeek(FHolder.Handle(), static_cast<int64_t>(FEnd), platform::TSeekOrigin::soBeginning) < 0 ||
      !Fill(FHolder.Handle()))
    return false;
  const int64_t end = platform::FileSeek(FHolder.Handle(), 0, platform::TSeekOrigin::soCurrent);
  // Keeps the unsigned subtraction below from wrapping.
  if (end < static_cast<int64_t>(FEnd)) return false;
  FParts[Path] = {FEnd, static_cast<uint64_t>(end) - FEnd};
  FEnd = static_cast<uint64_t>(end);
  return true;
}

std::vector<std::string> TBookFiles::Paths() const {
  std::vector<std::string> paths;
  for (const auto& [path, part] : FParts) paths.push_back(path);
  return paths;
}

}  // namespace app

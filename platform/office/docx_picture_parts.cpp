/*
 * Looks up earlier pictures by a hash of their bytes, then confirms a match by reading the bytes
 * back from a temporary file that lives as long as the object. A picture that matches none is
 * appended to that file and remembered for later calls; a failed seek, read or write costs only
 * the sharing.
 */
#include "platform/office/docx_picture_parts.h"

#include <functional>
#include <string>

#include "platform/runtime/temp_file.h"

namespace platform {

TDocxPictureParts::TDocxPictureParts() : FFile(CreateUnnamedTempFile()) {}

TDocxPictureParts::~TDocxPictureParts() {
  if (FFile != kInvalidFileHandle) FileClose(FFile);
}

size_t TDocxPictureParts::PartOf(const TWordPicture& Picture, size_t Index) {
  const std::string_view bytes = Picture.Bytes;
  const size_t hash = std::hash<std::string_view>{}(bytes);
  const auto [first, last] = FKept.equal_range(hash);
  for (auto kept = first; kept != last; ++kept)
    if (kept->second.Format == Picture.Format && Holds(kept->second, bytes)) return kept->second.Index;
  // Without its file, each picture keeps a part of its own.
  const int64_t length = static_cast<int64_t>(bytes.size());
  // The seek is needed because Holds moves the file position. FEnd grows only after a complete
  // write, so what a failed one leaves is overwritten by the next picture.
  if (FFile == kInvalidFileHandle || FileSeek(FFile, static_cast<int64_t>(FEnd), TSeekOrigin::soBeginning) < 0 ||
      FileWrite(FFile, bytes.data(), length) != length)
    return Index;
  FKept.emplace(hash, TKept{Index, Picture.Format, FEnd, bytes.size()});
  FEnd += bytes.size();
  return Index;
}

bool TDocxPictureParts::Holds(const TKept& Kept, std::string_view Bytes) const {
  if (Kept.Length != Bytes.size()) return false;
  std::string kept(Bytes.size(), '\0');
  const int64_t length = static_cast<int64_t>(Bytes.size());
  return FileSeek(FFile, static_cast<int64_t>(Kept.Start), TSeekOrigin::soBeginning) >= 0 &&
         FileRead(FFile, kept.data(), length) == length && kept == Bytes;
}

}  // namespace platform

// Which part of a DOCX package holds a picture's bytes: pictures of the same
// bytes share the part of the first of them, so that a picture shown in many
// places (a logo on every page, a mark drawn thousands of times) is stored
// once, however often it is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "platform/office/word_document.h"
#include "platform/runtime/file.h"

namespace platform {

class TDocxPictureParts {
 public:
  TDocxPictureParts();
  ~TDocxPictureParts();
  TDocxPictureParts(const TDocxPictureParts&) = delete;
  TDocxPictureParts& operator=(const TDocxPictureParts&) = delete;

  // The number of the picture whose part is to hold Picture, numbered Index:
  // an earlier one of the same format and bytes, else Index itself, whose
  // bytes later pictures are then compared with.
  size_t PartOf(const TWordPicture& Picture, size_t Index);

 private:
  // The bytes of a picture that has a part of its own, kept in a file
  // without a name rather than in memory: only a hash of them is held.
  struct TKept {
    size_t Index = 0;
    TWordPicture::TFormat Format = TWordPicture::TFormat::pfPNG;
    uint64_t Start = 0;
    uint64_t Length = 0;
  };
  bool Holds(const TKept& Kept, std::string_view Bytes) const;

  TFileHandle FFile = kInvalidFileHandle;
  uint64_t FEnd = 0;
  std::unordered_multimap<size_t, TKept> FKept;
};

}  // namespace platform

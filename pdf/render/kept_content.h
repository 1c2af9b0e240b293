// The content a page's drawing has decoded, kept from one rendering of the
// page to the next. A page drawn in bands runs its content once per band,
// and a stream that inflates to tens of megabytes would be decoded again
// for every one of them. A source is replayed only where decoding it anew
// would give the same bytes: its decode depends on the page's content read
// before it, which the page's bound on content weighs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace pdf {

class TPDFKeptContent {
 public:
  // An indirect object of the document drawn, by its number and generation:
  // its bytes stay the same while the document is open, wherever its parsed
  // form lies in memory. A parsed object may be freed and another take its
  // place, so an address never serves as the key. Number 0 names nothing.
  struct TObjectKey {
    int32_t ObjNum = 0;
    int32_t GenNum = 0;
    bool operator==(const TObjectKey&) const = default;
  };

  // A content source's text as decoded, with what its decoding charged the
  // page's budget: Before bytes of content had been read, the source added
  // Bytes, and Cut tells that one of its streams held more than it was allowed.
  struct TEntry {
    std::shared_ptr<const std::string> Content;
    size_t Before = 0;
    size_t Bytes = 0;
    bool Cut = false;
  };

  // The page whose content is kept; another page drops what was kept, and
  // none (number 0) keeps nothing.
  void KeepFor(TObjectKey Page);
  TObjectKey Page() const { return FPage; }
  // What was kept of Source that a decode with Before bytes of the page's
  // content read would give too; null when nothing was.
  const TEntry* Find(TObjectKey Source, size_t Before) const;
  // Keeps Entry for Source in place of what was kept of it. Content past the
  // page's bound is not kept: no band reads that much, and neither is a
  // source without a number.
  void Keep(TObjectKey Source, TEntry Entry);

 private:
  struct THash {
    size_t operator()(const TObjectKey& Key) const {
      return std::hash<uint64_t>()(uint64_t{static_cast<uint32_t>(Key.ObjNum)} << 32 |
                                   static_cast<uint32_t>(Key.GenNum));
    }
  };

  TObjectKey FPage;
  std::unordered_map<TObjectKey, TEntry, THash> FEntries;
  size_t FBytes = 0;
};

}  // namespace pdf

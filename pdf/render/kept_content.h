// The content a page's drawing has decoded, kept from one rendering of the
// page to the next. A page drawn in bands runs its content once per band,
// and a stream that inflates to tens of megabytes would be decoded again
// for every one of them. A source is replayed only where decoding it anew
// would give the same bytes: its decode depends on the page's content read
// before it, which the page's bound on content weighs.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace pdf {

class TPDFKeptContent {
 public:
  // A content source's text as decoded, with what its decoding charged the
  // page's budget: Before bytes of content had been read, the source added
  // Bytes, and Cut tells that one of its streams held more than it was allowed.
  struct TEntry {
    std::shared_ptr<const std::string> Content;
    size_t Before = 0;
    size_t Bytes = 0;
    bool Cut = false;
  };

  // The page (not owned) whose content is kept; another page drops what was kept.
  void KeepFor(const void* Page);
  const void* Page() const { return FPage; }
  // What was kept of Source that a decode with Before bytes of the page's
  // content read would give too; null when nothing was.
  const TEntry* Find(const void* Source, size_t Before) const;
  // Keeps Entry for Source in place of what was kept of it. Content past the
  // page's bound is not kept: no band reads that much.
  void Keep(const void* Source, TEntry Entry);

 private:
  const void* FPage = nullptr;
  std::unordered_map<const void*, TEntry> FEntries;
  size_t FBytes = 0;
};

}  // namespace pdf

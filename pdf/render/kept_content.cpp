#include "pdf/render/kept_content.h"

#include <algorithm>
#include <utility>

#include "pdf/core/content_limits.h"

namespace pdf {

void TPDFKeptContent::KeepFor(TObjectKey Page) {
  if (Page.ObjNum <= 0) Page = {};
  if (Page == FPage) return;
  FPage = Page;
  FEntries.clear();
  FBytes = 0;
}

const TPDFKeptContent::TEntry* TPDFKeptContent::Find(TObjectKey Source, size_t Before) const {
  const auto it = FEntries.find(Source);
  if (it == FEntries.end()) return nullptr;
  const TEntry& e = it->second;
  // Read after the same bytes, a source decodes to the same; a source read
  // whole decodes whole wherever the page's bound leaves room for it.
  const bool same = e.Before == Before ||
                    (!e.Cut && e.Bytes <= kMaxPageContentSize - std::min(Before, kMaxPageContentSize));
  return same ? &e : nullptr;
}

void TPDFKeptContent::Keep(TObjectKey Source, TEntry Entry) {
  const auto it = FEntries.find(Source);
  if (it != FEntries.end()) {
    FBytes -= it->second.Content->size();
    FEntries.erase(it);
  }
  if (Source.ObjNum <= 0 || FPage.ObjNum <= 0 || Entry.Content == nullptr ||
      FBytes + Entry.Content->size() > kMaxPageContentSize)
    return;
  FBytes += Entry.Content->size();
  FEntries.emplace(Source, std::move(Entry));
}

}  // namespace pdf

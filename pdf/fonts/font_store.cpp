/*
 * Pairs a map of records with a list of their keys in order of use. Each entry holds its key's
 * place in the list, so neither a hit nor an eviction has to search the list.
 */
#include "pdf/fonts/font_store.h"

#include <utility>

#include "pdf/fonts/font_collection.h"

namespace pdf {

TPDFFontStore::~TPDFFontStore() = default;

std::shared_ptr<TPDFFontCollectionData> TPDFFontStore::Find(const TPDFFontStoreKey& Key) {
  const auto it = FEntries.find(Key);
  if (it == FEntries.end()) return nullptr;
  // Splicing moves the node itself, so the iterator kept in Use stays valid.
  FUses.splice(FUses.begin(), FUses, it->second.Use);
  return it->second.Record;
}

void TPDFFontStore::Add(const TPDFFontStoreKey& Key, std::shared_ptr<TPDFFontCollectionData> Record, size_t Bytes) {
  if (Record == nullptr || Bytes > FMaxBytes || FMaxRecords == 0 || FEntries.count(Key) != 0) return;
  // With 90 MiB of 96 taken, a 10 MiB record evicts from the back until at most 86 remain.
  while (!FUses.empty() && (FBytes + Bytes > FMaxBytes || FEntries.size() >= FMaxRecords)) {
    const auto oldest = FEntries.find(FUses.back());
    FBytes -= oldest->second.Bytes;
    FEntries.erase(oldest);
    FUses.pop_back();
  }
  FUses.push_front(Key);
  FEntries.emplace(Key, TEntry{std::move(Record), Bytes, FUses.begin()});
  FBytes += Bytes;
}

}  // namespace pdf

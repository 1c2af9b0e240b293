/*
 * An ID is the mark plus an index into FEntries, and FLive maps each live pointer back to that
 * index. Issue adds to both containers and Release kills the entry and erases the pointer
 * together; otherwise a new object at a reused address would inherit the old ID.
 */
#include "pdf/api/object_ids.h"

namespace pdf {

int32_t TObjectIDTable::Issue(const void* Obj, const std::type_info& Type, const void* Owner) {
  const auto live = FLive.find(Obj);
  if (live != FLive.end()) return IDMark + live->second;
  // Positions beyond the mask would not survive the round trip through an ID.
  if (FEntries.size() > static_cast<size_t>(PositionMask)) return 0;
  const auto position = static_cast<int32_t>(FEntries.size());
  FEntries.push_back({const_cast<void*>(Obj), std::type_index(Type), Owner, true});
  FLive.emplace(Obj, position);
  return IDMark + position;
}

void* TObjectIDTable::Resolve(int32_t ID, const std::type_info& Type, const void* Owner) const {
  // The mark and the position share no bits: position 5 gives 0x58000005, and masking returns 5.
  // An ID of 0 fails here.
  if ((ID & IDMark) != IDMark) return nullptr;
  const auto position = static_cast<size_t>(ID & PositionMask);
  if (position >= FEntries.size()) return nullptr;
  const TEntry& entry = FEntries[position];
  if (!entry.Alive || entry.Type != std::type_index(Type)) return nullptr;
  if (Owner != nullptr && entry.Owner != Owner) return nullptr;
  return entry.Obj;
}

void TObjectIDTable::Release(const void* Owner) {
  for (TEntry& entry : FEntries) {
    // The owner's own entry dies too, whatever owner it was issued under.
    if (!entry.Alive || (entry.Owner != Owner && entry.Obj != Owner)) continue;
    entry.Alive = false;
    FLive.erase(entry.Obj);
  }
}

}  // namespace pdf

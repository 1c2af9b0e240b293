/*
 * Owns objects through unique_ptr and finds them by address, so callers hold plain pointers that
 * stay valid while the object is listed.
 */
#include "pdf/document/object_list.h"

#include <algorithm>

namespace pdf {

TListedObject* TObjectList::Add(std::unique_ptr<TListedObject> Obj) {
  FItems.push_back(std::move(Obj));
  return FItems.back().get();
}

bool TObjectList::Remove(const TListedObject* Obj) {
  const auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& Item) { return Item.get() == Obj; });
  if (Obj == nullptr || it == FItems.end()) return false;
  // Erasing destroys the object, so Obj dangles afterwards and later items move down one index.
  FItems.erase(it);
  return true;
}

bool TObjectList::Contains(const TListedObject* Obj) const {
  return Obj != nullptr &&
         std::any_of(FItems.begin(), FItems.end(), [&](const auto& Item) { return Item.get() == Obj; });
}

}  // namespace pdf

// TObjectList: things a document owns on behalf of its pages (the image
// lists its page operations made), freed with the document or on request.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace pdf {

// The base of every object a TObjectList owns.
class TListedObject {
 public:
  TListedObject() = default;
  TListedObject(const TListedObject&) = delete;
  TListedObject& operator=(const TListedObject&) = delete;
  virtual ~TListedObject() = default;
};

class TObjectList {
 public:
  // Takes Obj over and answers it.
  TListedObject* Add(std::unique_ptr<TListedObject> Obj);
  // Frees Obj when it is listed here; false otherwise.
  bool Remove(const TListedObject* Obj);
  bool Contains(const TListedObject* Obj) const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // The item at 0-based Index, null outside the list.
  TListedObject* Item(int32_t Index) const {
    return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)].get() : nullptr;
  }

 private:
  std::vector<std::unique_ptr<TListedObject>> FItems;
};

}  // namespace pdf

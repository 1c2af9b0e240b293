// TObjectIDTable: the integer IDs the API object hands out for engine
// objects. An ID is IDMark plus the object's position in the table; the table
// only grows, so a position is never given to a second object.
//
// The table owns nothing. Whoever frees objects that may carry IDs tells the
// table first (Release): the entries of those objects die, their IDs resolve
// to nothing from then on, and an object made later at the same address gets
// a position of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace pdf {

class TObjectIDTable {
 public:
  static constexpr int32_t IDMark = 0x58000000;
  static constexpr int32_t PositionMask = 0x07FFFFFF;

  // The ID of Obj under the type T, made on first request; 0 for null. Owner
  // is the object whose release frees Obj (Obj itself for a document).
  template <class T>
  int32_t ObjectToID(T* Obj, const void* Owner) {
    return Obj == nullptr ? 0 : Issue(Obj, typeid(T), Owner);
  }
  // The live object of ID when it was handed out as a T; null otherwise.
  template <class T>
  T* IDToObject(int32_t ID) const {
    return static_cast<T*>(Resolve(ID, typeid(T), nullptr));
  }
  // As IDToObject, and only when Owner owns the object.
  template <class T>
  T* IDToObject(int32_t ID, const void* Owner) const {
    return Owner == nullptr ? nullptr : static_cast<T*>(Resolve(ID, typeid(T), Owner));
  }
  // Every ID of Owner and of the objects it owns resolves to nothing from now on.
  void Release(const void* Owner);
  // Entries made so far, live or not.
  int32_t Count() const { return static_cast<int32_t>(FEntries.size()); }

 private:
  struct TEntry {
    void* Obj;
    std::type_index Type;
    const void* Owner;
    bool Alive;
  };

  int32_t Issue(const void* Obj, const std::type_info& Type, const void* Owner);
  // A null Owner accepts any owner.
  void* Resolve(int32_t ID, const std::type_info& Type, const void* Owner) const;

  std::vector<TEntry> FEntries;
  // Position of the live entry of each object, so that asking again costs no search.
  std::unordered_map<const void*, int32_t> FLive;
};

}  // namespace pdf

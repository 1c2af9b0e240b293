// Containers of object numbers and file offsets: a plain list, an append-only
// list with constant-time membership, sorted offsets searched for the next
// larger one, key/value pairs looked up by key, and a set of integers.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

namespace pdf {

// A plain list of integers. An index outside the list raises std::out_of_range
// "List index out of bounds (N)".
class TZadevOREIntegerList {
 public:
  int32_t Add(int32_t Value);
  void Insert(int32_t Index, int32_t Item);
  void Delete(int32_t Index);
  void Clear() { FItems.clear(); }
  int32_t GetItem(int32_t Index) const;
  int32_t IndexOf(int32_t Value) const;
  bool Find(int32_t Value) const { return IndexOf(Value) >= 0; }
  void SortList();
  void SortListReverse();
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

 private:
  std::vector<int32_t> FItems;
};

// One flag for every 32-bit value, 65536 to a page by the value's upper 16
// bits. A page takes memory only once a flag in it is set.
class TPresencePages {
 public:
  bool Test(int32_t Value) const;
  void Set(int32_t Value);
  void Clear() { FPages.clear(); }

 private:
  using TPage = std::bitset<65536>;
  std::vector<std::unique_ptr<TPage>> FPages;
};

// Values in the order added, with membership answered in constant time.
class TZadevOREIntegerList2 {
 public:
  TZadevOREIntegerList2();
  void Add(int32_t Value);
  bool Contains(int32_t Value) const { return FContains.Test(Value); }
  // 0 outside 0..Count-1.
  int32_t GetValue(int32_t Index) const;
  int32_t Count() const { return static_cast<int32_t>(FValues.size()); }

 private:
  std::vector<int32_t> FValues;
  TPresencePages FContains;
};

// File offsets: added in any order, sorted once, then searched. Sort must
// follow the last Add before GetNextNum is used.
class RADOSortedInt64List {
 public:
  RADOSortedInt64List();
  void Add(int64_t Value);
  void Sort();
  // The smallest stored value greater than Value, else the last stored value;
  // Value itself when the list is empty.
  int64_t GetNextNum(int64_t Value) const;

 private:
  std::vector<int64_t> FValues;
};

// Key/value pairs: added in any order, sorted by key once, then looked up.
// Sort must follow the last Add before GetValue is used.
class RADOIntegerPairList {
 public:
  RADOIntegerPairList();
  void Add(int32_t Key, int32_t Value);
  void Sort();
  // 0 when no pair has Key.
  int32_t GetValue(int32_t Key) const;

 private:
  std::vector<int32_t> FKeys;
  std::vector<int32_t> FValues;
};

// A set of 32-bit integers with test-and-insert.
class RADOSortedUniqueIntegerList {
 public:
  // True when New was absent and is now present.
  bool AddUnique(int32_t New);
  bool Contains(int32_t Number) const { return FList.Test(Number); }
  void Clear() { FList.Clear(); }

 private:
  TPresencePages FList;
};

}  // namespace pdf

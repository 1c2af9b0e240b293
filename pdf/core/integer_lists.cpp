/*
 * Implements integer containers for different needs: a plain list, a list paired with a presence
 * set, sorted number and key-value lists, and a set that refuses duplicates. The sorted lists
 * append without ordering, so Sort must run after the last Add and before a search. The presence
 * set splits a value into a page number and an entry within the page, and creates pages only when
 * a value is set.
 */
#include "pdf/core/integer_lists.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

namespace pdf {

namespace {

constexpr size_t kInitialSlots = 1000;

[[noreturn]] void RaiseListIndexError(int32_t Index) {
  throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
}

// The upper 16 bits pick the page and the lower 16 the entry: 70000 is entry 4464 of page 1. The
// cast keeps negative values usable, with -1 at entry 65535 of page 65535.
uint32_t PageOf(int32_t Value) { return static_cast<uint32_t>(Value) >> 16; }
uint32_t EntryOf(int32_t Value) { return static_cast<uint32_t>(Value) & 0xFFFFu; }

// Each gap is the previous one divided by 2.2, rounded half to even; any gap of
// 2 or more is followed by 1, so the last pass is a plain insertion sort.
int32_t NextGap(int32_t Gap) { return static_cast<int32_t>(std::nearbyint(Gap / 2.2)); }

// Sorts Keys ascending, moving Carried[i] (when given) with Keys[i]. An element
// stops behind an equal one.
template <class Key>
void ShellSort(std::vector<Key>& Keys, std::vector<int32_t>* Carried) {
  const int32_t count = static_cast<int32_t>(Keys.size());
  // Twenty items give the gaps 10, 5, 2 and 1; then 1 / 2.2 rounds to 0 and ends the loop. With
  // fewer than two items the first gap is already 0.
  for (int32_t gap = count / 2; gap > 0; gap = NextGap(gap)) {
    for (int32_t i = gap; i < count; ++i) {
      const Key key = Keys[i];
      const int32_t carried = Carried ? (*Carried)[i] : 0;
      int32_t j = i;
      // Larger keys move up by one gap until the held key fits. Equal keys are not passed here,
      // yet passes with a gap above 1 can still change their order.
      for (; j >= gap && Keys[j - gap] > key; j -= gap) {
        Keys[j] = Keys[j - gap];
        if (Carried) (*Carried)[j] = (*Carried)[j - gap];
      }
      Keys[j] = key;
      if (Carried) (*Carried)[j] = carried;
    }
  }
}

// The first index whose value is >= Value, or the size when there is none.
// Unsorted data gets the same search's answer.
template <class T>
size_t FirstAtLeast(const std::vector<T>& Values, T Value) {
  // In sorted data, values before low are less than Value and those from high on are not; the
  // range shrinks until both meet at the answer.
  size_t low = 0;
  size_t high = Values.size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (Values[middle] < Value) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

}  // namespace

// --- TZadevOREIntegerList ---

int32_t TZadevOREIntegerList::Add(int32_t Value) {
  FItems.push_back(Value);
  return Count() - 1;
}

void TZadevOREIntegerList::Insert(int32_t Index, int32_t Item) {
  // Index may equal Count(), which appends; Delete and GetItem refuse that index.
  if (Index < 0 || Index > Count()) RaiseListIndexError(Index);
  FItems.insert(FItems.begin() + Index, Item);
}

void TZadevOREIntegerList::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
  FItems.erase(FItems.begin() + Index);
}

int32_t TZadevOREIntegerList::GetItem(int32_t Index) const {
  if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

int32_t TZadevOREIntegerList::IndexOf(int32_t Value) const {
  const auto it = std::find(FItems.begin(), FItems.end(), Value);
  return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

void TZadevOREIntegerList::SortList() { std::sort(FItems.begin(), FItems.end()); }

void TZadevOREIntegerList::SortListReverse() { std::sort(FItems.begin(), FItems.end(), std::greater<>()); }

// --- TPresencePages ---

bool TPresencePages::Test(int32_t Value) const {
  const uint32_t page = PageOf(Value);
  return page < FPages.size() && FPages[page] && FPages[page]->test(EntryOf(Value));
}

void TPresencePages::Set(int32_t Value) {
  const uint32_t page = PageOf(Value);
  // Only the table of page pointers grows here. A negative value has page 32768 or higher, so it
  // stretches the table at once.
  if (page >= FPages.size()) FPages.resize(page + 1);
  if (!FPages[page]) FPages[page] = std::make_unique<TPage>();
  FPages[page]->set(EntryOf(Value));
}

// --- TZadevOREIntegerList2 ---

TZadevOREIntegerList2::TZadevOREIntegerList2() { FValues.reserve(kInitialSlots); }

void TZadevOREIntegerList2::Add(int32_t Value) {
  // FValues keeps order and duplicates while FContains knows only presence, so both must be
  // updated together.
  FValues.push_back(Value);
  FContains.Set(Value);
}

int32_t TZadevOREIntegerList2::GetValue(int32_t Index) const {
  // An index out of range gives 0 instead of throwing as GetItem does, so a caller cannot tell it
  // from a stored 0.
  return Index >= 0 && Index < Count() ? FValues[static_cast<size_t>(Index)] : 0;
}

// --- RADOSortedInt64List ---

RADOSortedInt64List::RADOSortedInt64List() { FValues.reserve(kInitialSlots); }

void RADOSortedInt64List::Add(int64_t Value) { FValues.push_back(Value); }

void RADOSortedInt64List::Sort() { ShellSort(FValues, nullptr); }

int64_t RADOSortedInt64List::GetNextNum(int64_t Value) const {
  // With nothing stored there is no larger value to give.
  if (FValues.empty()) return Value;
  const size_t last = FValues.size() - 1;
  // With 10, 20, 20, 30 stored, 20 starts at index 1 and steps past its equals to 30, while 15
  // gives 20. From the last element on, the last value is returned, even when it is not larger
  // than Value.
  size_t i = FirstAtLeast(FValues, Value);
  if (i >= last) return FValues[last];
  while (i < last && FValues[i] == Value) ++i;
  return FValues[i];
}

// --- RADOIntegerPairList ---

RADOIntegerPairList::RADOIntegerPairList() {
  FKeys.reserve(kInitialSlots);
  FValues.reserve(kInitialSlots);
}

void RADOIntegerPairList::Add(int32_t Key, int32_t Value) {
  FKeys.push_back(Key);
  FValues.push_back(Value);
}

// Values travel with their keys, since GetValue relies on both vectors sharing one index.
void RADOIntegerPairList::Sort() { ShellSort(FKeys, &FValues); }

int32_t RADOIntegerPairList::GetValue(int32_t Key) const {
  const size_t i = FirstAtLeast(FKeys, Key);
  // The search may stop at a larger key, hence the equality test. A missing key gives 0, just like
  // a stored 0, and among equal keys the first after sorting answers.
  return i < FKeys.size() && FKeys[i] == Key ? FValues[i] : 0;
}

// --- RADOSortedUniqueIntegerList ---

bool RADOSortedUniqueIntegerList::AddUnique(int32_t New) {
  // Only the first call with a given value returns true; the set records presence, not order.
  if (FList.Test(New)) return false;
  FList.Set(New);
  return true;
}

}  // namespace pdf

/*
 * Keeps string and object pairs in one array whose first FCount of FCapacity slots are in use.
 * Additions and insertions end in InsertItem, which makes room through Grow and SetCapacity. While
 * FSorted is set, AddObject asks Find for the position and IndexOf searches by halving, so both
 * rely on the items being in Compare order. Text and SetText convert between the list and
 * line-separated text.
 */
#include "pdf/core/string_list.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "pdf/core/compare_text.h"
#include "pdf/core/wide_file_stream.h"

namespace pdf {

namespace {

// GetString returns a reference, so a bad index needs an empty string that outlives the call.
const std::string kNoString;

bool IsLineEnd(char c) { return c == '\r' || c == '\n' || c == '\0'; }

}  // namespace

TZadevOREStringList::TZadevOREStringList() : TZadevOREStringList(false) {}

TZadevOREStringList::TZadevOREStringList(bool CaseSensitive) : FCaseSensitive(CaseSensitive) {}

TZadevOREStringList::~TZadevOREStringList() = default;

// The moved-from list must have its count and capacity zeroed along with its array; it is then an
// empty list that can be filled again.
TZadevOREStringList::TZadevOREStringList(TZadevOREStringList&& other) noexcept
    : FList(std::move(other.FList)),
      FCount(std::exchange(other.FCount, 0)),
      FCapacity(std::exchange(other.FCapacity, 0)),
      FSorted(other.FSorted),
      FCaseSensitive(other.FCaseSensitive),
      FDuplicates(other.FDuplicates) {}

TZadevOREStringList& TZadevOREStringList::operator=(TZadevOREStringList&& other) noexcept {
  if (this != &other) {
    FList = std::move(other.FList);
    FCount = std::exchange(other.FCount, 0);
    FCapacity = std::exchange(other.FCapacity, 0);
    FSorted = other.FSorted;
    FCaseSensitive = other.FCaseSensitive;
    FDuplicates = other.FDuplicates;
  }
  return *this;
}

// Sorting and searching share this ordering; Find gives right answers only on items arranged by
// it.
int TZadevOREStringList::Compare(std::string_view S1, std::string_view S2) const {
  return FCaseSensitive ? CompareStrA(S1, S2) : CompareTextA(S1, S2);
}

int32_t TZadevOREStringList::Add(const std::string& S) { return AddObject(S, nullptr); }

int32_t TZadevOREStringList::AddObject(const std::string& S, void* AObject) {
  int32_t index = FCount;
  // An unsorted list skips Find and appends at FCount. With dupIgnore, an equal string already
  // present wins: its index is returned and AObject is not attached.
  if (FSorted && Find(S, index) && FDuplicates == TDuplicates::dupIgnore) return index;
  InsertItem(index, S, AObject);
  return index;
}

void TZadevOREStringList::AddStrings(const TZadevOREStringList& Strings) {
  if (&Strings == this) {
    // Adding to itself would move the items being read; work from a snapshot.
    std::vector<TZadevOREStringItem> items(FList.get(), FList.get() + FCount);
    for (const TZadevOREStringItem& item : items) AddObject(item.FString, item.FObject);
    return;
  }
  for (int32_t i = 0; i < Strings.FCount; ++i) AddObject(Strings.FList[i].FString, Strings.FList[i].FObject);
}

void TZadevOREStringList::Insert(int32_t Index, const std::string& S) { InsertObject(Index, S, nullptr); }

void TZadevOREStringList::InsertObject(int32_t Index, const std::string& S, void* AObject) {
  // Index may equal FCount, which appends; anything outside 0..FCount is ignored.
  if (Index < 0 || Index > FCount) return;
  InsertItem(Index, S, AObject);
}

// From empty, the capacity runs 4, 8, 12, 28, 44, 60, 76, 95: small lists stay small, while large
// ones grow by a quarter so that copying stays rare.
void TZadevOREStringList::Grow() {
  int32_t delta = 4;
  if (FCapacity > 64) {
    delta = FCapacity / 4;
  } else if (FCapacity > 8) {
    delta = 16;
  }
  SetCapacity(FCapacity + delta);
}

void TZadevOREStringList::InsertItem(int32_t Index, std::string S, void* AObject) {
  if (FCount == FCapacity) Grow();
  // Fetched after Grow, which may have replaced the array.
  TZadevOREStringItem* items = FList.get();
  // The ranges overlap, so the tail is moved starting from its last item.
  std::move_backward(items + Index, items + FCount, items + FCount + 1);
  items[Index].FString = std::move(S);
  items[Index].FObject = AObject;
  ++FCount;
}

void TZadevOREStringList::Delete(int32_t Index) {
  if (!InRange(Index)) return;
  TZadevOREStringItem* items = FList.get();
  std::move(items + Index + 1, items + FCount, items + Index);
  --FCount;
  // The vacated last slot is reset so that it keeps neither string storage nor an old object
  // pointer.
  items[FCount] = TZadevOREStringItem{};
}

void TZadevOREStringList::Clear() {
  // A list without items returns here and keeps any capacity reserved for it.
  if (FCount == 0) return;
  FList.reset();
  FCount = 0;
  FCapacity = 0;
}

// Halves the range until low passes high, leaving Index at the match or at the place where S would
// keep the order. In a, c, e a search for d tests c, then e, and gives false with Index 2; an
// empty list gives 0.
bool TZadevOREStringList::Find(const std::string& S, int32_t& Index) const {
  bool found = false;
  int32_t low = 0;
  int32_t high = FCount - 1;
  while (low <= high) {
    const int32_t middle = static_cast<int32_t>(static_cast<uint32_t>(low + high) >> 1);
    const int order = Compare(FList[middle].FString, S);
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (order == 0) {
        found = true;
        // Setting low to middle ends the loop at this match. With dupAccept the search goes on to
        // the left instead and ends at the first of several equal items.
        if (FDuplicates != TDuplicates::dupAccept) low = middle;
      }
    }
  }
  Index = low;
  return found;
}

int32_t TZadevOREStringList::IndexOf(const std::string& S) const {
  if (FSorted) {
    int32_t index = -1;
    // Find sets index on a miss too, so its result decides.
    return Find(S, index) ? index : -1;
  }
  // The comparison is the expensive step; in a case-sensitive list a different
  // first byte already rules an item out.
  const bool byFirstByte = FCaseSensitive && !S.empty();
  for (int32_t i = 0; i < FCount; ++i) {
    const std::string& item = FList[i].FString;
    if (byFirstByte && !item.empty() && item[0] != S[0]) continue;
    if (Compare(item, S) == 0) return i;
  }
  return -1;
}

int32_t TZadevOREStringList::IndexOfName(const std::string& Name) const {
  for (int32_t i = 0; i < FCount; ++i) {
    const std::string& item = FList[i].FString;
    const size_t eq = item.find('=');
    // Only the part before the first '=' is compared; items without '=' cannot match.
    if (eq != std::string::npos && Compare(std::string_view(item).substr(0, eq), Name) == 0) return i;
  }
  return -1;
}

int32_t TZadevOREStringList::IndexOfObject(const void* AObject) const {
  for (int32_t i = 0; i < FCount; ++i) {
    if (FList[i].FObject == AObject) return i;
  }
  return -1;
}

const std::string& TZadevOREStringList::GetString(int32_t Index) const {
  return InRange(Index) ? FList[Index].FString : kNoString;
}

void TZadevOREStringList::SetString(int32_t Index, const std::string& S) {
  if (InRange(Index)) FList[Index].FString = S;
}

void* TZadevOREStringList::GetObject(int32_t Index) const { return InRange(Index) ? FList[Index].FObject : nullptr; }

void TZadevOREStringList::SetObject(int32_t Index, void* AObject) {
  if (InRange(Index)) FList[Index].FObject = AObject;
}

std::string TZadevOREStringList::GetValue(const std::string& Name) const {
  const int32_t index = IndexOfName(Name);
  if (index < 0) return {};
  const std::string& item = FList[index].FString;
  // Skips the name and its '='. For name a, the item a=b=c gives b=c, while a= gives an empty
  // string, the same as a missing name.
  const size_t start = Name.size() + 1;
  return start < item.size() ? item.substr(start) : std::string();
}

void TZadevOREStringList::Sort() {
  if (FCount > 1) QuickSort(0, FCount - 1);
}

void TZadevOREStringList::QuickSort(int32_t L, int32_t R) {
  TZadevOREStringItem* items = FList.get();
  while (L < R) {
    int32_t i = L;
    int32_t j = R;
    int32_t pivot = static_cast<int32_t>(static_cast<uint32_t>(L + R) >> 1);
    do {
      while (Compare(items[i].FString, items[pivot].FString) < 0) ++i;
      while (Compare(items[j].FString, items[pivot].FString) > 0) --j;
      if (i <= j) {
        if (i != j) std::swap(items[i], items[j]);
        // The pivot is tracked by index, so it must follow its item through a swap. Sorting b, c,
        // a starts with pivot 1 (c); swapping slots 1 and 2 gives b, a, c and moves pivot to 2.
        if (pivot == i) {
          pivot = j;
        } else if (pivot == j) {
          pivot = i;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    // The two parts are independent; recursing into the smaller one only keeps
    // the stack depth logarithmic whatever the input order.
    if (j - L < R - i) {
      if (L < j) QuickSort(L, j);
      L = i;
    } else {
      if (i < R) QuickSort(i, R);
      R = j;
    }
  }
}

void TZadevOREStringList::SaveToStream(platform::TStream& Stream) const {
  // One write: a file stream would otherwise make two system calls per item.
  Stream.WriteString(Text());
}

void TZadevOREStringList::SaveToFile(const std::u16string& FileName) const {
  TZadevOREWideFileStream stream(FileName, 0xFF00);
  SaveToStream(stream);
}

void TZadevOREStringList::SetCapacity(int32_t Value) {
  // Never drop items in use.
  Value = std::max(Value, FCount);
  // Any other value reallocates and moves the items, ending references from GetString.
  if (Value == FCapacity) return;
  std::unique_ptr<TZadevOREStringItem[]> list;
  if (Value > 0) {
    list = std::make_unique<TZadevOREStringItem[]>(static_cast<size_t>(Value));
    std::move(FList.get(), FList.get() + FCount, list.get());
  }
  FList = std::move(list);
  FCapacity = Value;
}

std::string TZadevOREStringList::Text() const {
  size_t size = 0;
  // The 2 is the line end that follows each item, the last one included.
  for (int32_t i = 0; i < FCount; ++i) size += FList[i].FString.size() + 2;
  std::string text;
  text.reserve(size);
  for (int32_t i = 0; i < FCount; ++i) {
    text += FList[i].FString;
    text += "\r\n";
  }
  return text;
}

void TZadevOREStringList::SetText(const std::string& Value) {
  Clear();
  // Empty text becomes one empty item, not an empty list.
  if (Value.empty()) {
    Add(std::string());
    return;
  }
  const size_t n = Value.size();
  size_t p = 0;
  while (p < n) {
    const size_t start = p;
    while (p < n && !IsLineEnd(Value[p])) ++p;
    Add(Value.substr(start, p - start));
    // A NUL ends its line on its own and the text goes on after it.
    if (p < n && Value[p] == '\0') {
      ++p;
      continue;
    }
    // CR, LF and CR LF each end one line, and a line end closing the text adds no item:
    // "a\r\n\r\nb\r\n" gives a, an empty string and b.
    if (p < n && Value[p] == '\r') ++p;
    if (p < n && Value[p] == '\n') ++p;
  }
}

void TZadevOREStringList::SetSorted(bool Value) {
  if (Value == FSorted) return;
  // Sorting comes before the flag is set, since Find needs ordered items; clearing the flag leaves
  // the order as it is.
  if (Value) Sort();
  FSorted = Value;
}

}  // namespace pdf

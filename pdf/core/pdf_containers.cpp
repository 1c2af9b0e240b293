// Arrays and dictionaries.
//
// A container holds its children while it asks the owner to remove them, and
// the owner never frees a held object. The removals that Delete, Replace,
// Clear and PurgeKey would ask for therefore never succeed: the children stay
// registered until the structure is cleared, and these operations only let go.
#include <algorithm>

#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_objects.h"
#include "pdf/core/structure.h"

namespace pdf {

// Null can mean an index outside the array or a slot that stores null.
TPDFObject* TPDFArray::GetItem(int32_t Index) const {
  return ValidIndex(Index) ? Items[static_cast<size_t>(Index)] : nullptr;
}

// Hold is called once per slot, so an object added twice is also let go twice. A slot may be null,
// which the walks below allow for.
void TPDFArray::Add(TPDFObject* Value) {
  Items.push_back(Value);
  Hold(Value);
}

// An Index equal to Count() appends; anything further out is ignored.
void TPDFArray::Insert(int32_t Index, TPDFObject* Value) {
  if (Index < 0 || Index > Count()) return;
  Items.insert(Items.begin() + Index, Value);
  Hold(Value);
}

// The caller must have checked Index. The new object is held before the old one is let go, so
// storing an object back into its own slot never leaves it unheld in between.
void TPDFArray::Store(int32_t Index, TPDFObject* Obj) {
  TPDFObject*& slot = Items[static_cast<size_t>(Index)];
  Hold(Obj);
  Unhold(slot);
  slot = Obj;
}

void TPDFArray::Replace(int32_t Index, TPDFObject* Obj) {
  if (ValidIndex(Index)) Store(Index, Obj);
}

// Takes the same path as Replace: the old item is let go but stays with the owner.
void TPDFArray::ReplaceNoKill(int32_t Index, TPDFObject* Obj) {
  if (ValidIndex(Index)) Store(Index, Obj);
}

void TPDFArray::Delete(int32_t Index) {
  if (!ValidIndex(Index)) return;
  Unhold(Items[static_cast<size_t>(Index)]);
  Items.erase(Items.begin() + Index);
}

// Removes the first match only. Without ByOutput that is the very same object; with it, the first
// item whose written text equals that of Obj, which may be a different object.
void TPDFArray::DeleteObj(TPDFObject* Obj, bool ByOutput) {
  if (Obj == nullptr) return;
  if (!ByOutput) {
    auto it = std::find(Items.begin(), Items.end(), Obj);
    if (it != Items.end()) Delete(static_cast<int32_t>(it - Items.begin()));
    return;
  }
  Delete(ItemIndexMatch(Obj));
}

// The items between the two positions shift by one: in a b c d, moving 1 to 3 gives a c d b, and
// moving 3 to 1 gives a d b c. Holds are untouched, as no item enters or leaves.
void TPDFArray::Move(int32_t Index, int32_t NewPos) {
  if (!ValidIndex(Index) || !ValidIndex(NewPos)) return;
  auto from = Items.begin() + Index;
  auto to = Items.begin() + NewPos;
  if (Index < NewPos) {
    std::rotate(from, from + 1, to + 1);
  } else {
    std::rotate(to, from, from + 1);
  }
}

void TPDFArray::Clear() {
  for (TPDFObject* item : Items) Unhold(item);
  // Swapping with an empty vector also gives back the memory, which clear() would keep.
  std::vector<TPDFObject*>().swap(Items);
}

void TPDFArray::ReserveItems(int32_t Count) {
  if (Count > Reserved()) Items.reserve(Items.size() + static_cast<size_t>(Count));
}

// Compares written text, not identity. A null slot writes nothing and so matches an empty Test.
bool TPDFArray::HasMatchingChild(const std::string& Test) const {
  std::string text;
  for (const TPDFObject* item : Items) {
    text.clear();
    if (item != nullptr) item->Output(text);
    if (text == Test) return true;
  }
  return false;
}

// Writes out items until one matches, so the cost grows with the size of their contents. A null
// AObject has empty text and finds the first slot that writes nothing.
int32_t TPDFArray::ItemIndexMatch(const TPDFObject* AObject) const {
  std::string wanted;
  if (AObject != nullptr) AObject->Output(wanted);
  std::string text;
  for (size_t i = 0; i < Items.size(); ++i) {
    text.clear();
    if (Items[i] != nullptr) Items[i]->Output(text);
    if (text == wanted) return static_cast<int32_t>(i);
  }
  return -1;
}

// True for an empty array. A null slot or a reference makes it false, since references are not
// followed here.
bool TPDFArray::AllItemsNumeric() const {
  return std::all_of(Items.begin(), Items.end(), [](const TPDFObject* item) { return NumericOf(item) != nullptr; });
}

void TPDFArray::ShiftIndRef(int32_t Offset) {
  if (!EnterWalk()) return;
  for (TPDFObject* item : Items) {
    if (item != nullptr) item->ShiftIndRef(Offset);
  }
  // Pairs with an EnterWalk that returned true; a new early return inside the walk would have to
  // call it too.
  LeaveWalk();
}

// Looks for the same pointer among the direct items only, without descending into them.
bool TPDFArray::HasChild(const TPDFObject* AObject) const {
  return std::find(Items.begin(), Items.end(), AObject) != Items.end();
}

// Leaves the pointers in Items, so a later Clear would let go of each item a second time.
void TPDFArray::ReleaseChildren() {
  for (TPDFObject* item : Items) Unhold(item);
}

TPDFEntry TPDFDictionary::GetEntry(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return {};
  return Entries[static_cast<size_t>(Index)];
}

// A linear search in entry order that skips null keys; if a name occurs twice, the first entry
// wins.
int32_t TPDFDictionary::FindIndexByKeyName(const std::string& Key) const {
  for (size_t i = 0; i < Entries.size(); ++i) {
    if (Entries[i].Key != nullptr && Entries[i].Key->Name() == Key) return static_cast<int32_t>(i);
  }
  return -1;
}

// Null covers a missing key, a stored null and, with FollowRef, a reference that yields no object.
TPDFObject* TPDFDictionary::FindValueByKeyName(const std::string& Key, bool FollowRef) const {
  const int32_t index = FindIndexByKeyName(Key);
  if (index < 0) return nullptr;
  TPDFObject* value = Entries[static_cast<size_t>(index)].Value;
  return FollowRef ? Resolved(value) : value;
}

// Does not look for an existing key; callers that need unique names must search first, as SetEntry
// does.
void TPDFDictionary::Append(TPDFName* Key, TPDFObject* Value) {
  Entries.push_back({Key, Value});
  Hold(Key);
  Hold(Value);
}

void TPDFDictionary::ReplaceAt(int32_t Index, TPDFName* Key, TPDFObject* Value) {
  TPDFEntry& entry = Entries[static_cast<size_t>(Index)];
  // Both new objects are held before the old pair is let go, since either may be the one already
  // in the entry.
  Hold(Key);
  Hold(Value);
  Unhold(entry.Key);
  Unhold(entry.Value);
  entry = {Key, Value};
}

void TPDFDictionary::EraseAt(int32_t Index) {
  // Accepts the -1 of a failed key search, so deleting an absent key does nothing.
  if (Index < 0 || Index >= Count()) return;
  Unhold(Entries[static_cast<size_t>(Index)].Key);
  Unhold(Entries[static_cast<size_t>(Index)].Value);
  Entries.erase(Entries.begin() + Index);
}

void TPDFDictionary::Add(const std::string& KeyName, TPDFObject* Value) {
  // A dictionary directly inside itself would have no finite written form.
  if (Value == this) return;
  SetEntry(Owner()->NewCommonName(KeyName), Value);
}

// An existing entry keeps its position but takes the new key object along with the value.
void TPDFDictionary::SetEntry(TPDFName* Key, TPDFObject* Value) {
  if (Key == nullptr) return;
  const int32_t index = FindIndexByKeyName(Key->Name());
  if (index >= 0) {
    ReplaceAt(index, Key, Value);
  } else {
    Append(Key, Value);
  }
}

// A Type given through a reference is not followed and yields an empty string.
std::string TPDFDictionary::DictType() const {
  const TPDFName* value = NameOf(FindValueByKeyName("Type", false));
  return value != nullptr ? value->Name() : std::string();
}

// Default also stands in for a value that is present but not numeric.
int32_t TPDFDictionary::IntValue(const std::string& Key, int32_t Default) const {
  const TPDFNumeric* value = NumericOf(FindValueByKeyName(Key, true));
  return value != nullptr ? value->AsInteger() : Default;
}

// Follows a reference first. Numbers, dictionaries and other kinds not listed give an empty
// string, the same as a missing key.
std::string TPDFDictionary::StringValue(const std::string& Key) const {
  const TPDFObject* value = FindValueByKeyName(Key, true);
  if (value == nullptr) return {};
  switch (value->SpyType()) {
    case 'N': return static_cast<const TPDFName*>(value)->Name();
    case 's': return static_cast<const TPDFString*>(value)->AsString();
    case 'A': {
      std::string text;
      value->Output(text);
      return text;
    }
    default: return {};
  }
}

void TPDFDictionary::DeleteEntryByKeyName(const std::string& Key) { EraseAt(FindIndexByKeyName(Key)); }

void TPDFDictionary::RemoveKeys() {
  ReleaseChildren();
  std::vector<TPDFEntry>().swap(Entries);
}

void TPDFDictionary::PurgeKey(const std::string& Key) { EraseAt(FindIndexByKeyName(Key)); }

// Rewrites the name object in place, so the entry keeps its position, its value and its holds.
void TPDFDictionary::RenameKey(const std::string& OldName, const std::string& NewName) {
  for (TPDFEntry& entry : Entries) {
    if (entry.Key != nullptr && entry.Key->Name() == OldName) entry.Key->SetTo(NewName);
  }
}

void TPDFDictionary::Clear() { RemoveKeys(); }

// With Replace the entries of Dict take the place of all present ones. Without it only missing
// keys are added: {A 1, B 2} sharing {B 3, C 4} becomes {A 1, B 2, C 4}.
void TPDFDictionary::Share(const TPDFDictionary* Dict, bool Replace) {
  if (Dict == nullptr || Dict == this) return;
  if (Dict->Owner() != Owner()) {
    // Objects never cross structures: the dictionary is copied through its text.
    std::string text;
    Dict->Output(text);
    // The decoded copy comes from this owner, so its objects can be stored here. Text that does
    // not decode to a dictionary leaves the entries unchanged.
    Dict = DictionaryOf(Owner()->Decode(text));
    if (Dict == nullptr) return;
  }
  if (Replace) {
    // The old entries are let go only after the new ones are held, so an object found in both
    // stays held throughout.
    const std::vector<TPDFEntry> previous = Entries;
    Entries.clear();
    // Keys and values are taken over by pointer, so both dictionaries then refer to the same
    // objects.
    for (const TPDFEntry& entry : Dict->Entries) Append(entry.Key, entry.Value);
    for (const TPDFEntry& entry : previous) {
      Unhold(entry.Key);
      Unhold(entry.Value);
    }
    return;
  }
  for (const TPDFEntry& entry : Dict->Entries) {
    if (entry.Key != nullptr && FindIndexByKeyName(entry.Key->Name()) < 0) Append(entry.Key, entry.Value);
  }
}

void TPDFDictionary::Assign(const TPDFDictionary* Dict) { Share(Dict, true); }

void TPDFDictionary::AddDict(const TPDFDictionary* Dict) { Share(Dict, false); }

// Only values are walked, as keys are names and carry no references.
void TPDFDictionary::ShiftIndRef(int32_t Offset) {
  if (!EnterWalk()) return;
  for (const TPDFEntry& entry : Entries) {
    if (entry.Value != nullptr) entry.Value->ShiftIndRef(Offset);
  }
  LeaveWalk();
}

// Matches key objects as well as values, by pointer and one level deep.
bool TPDFDictionary::HasChild(const TPDFObject* AObject) const {
  return std::any_of(Entries.begin(), Entries.end(),
                     [AObject](const TPDFEntry& e) { return e.Key == AObject || e.Value == AObject; });
}

void TPDFDictionary::ReleaseChildren() {
  for (const TPDFEntry& entry : Entries) {
    Unhold(entry.Key);
    Unhold(entry.Value);
  }
}

}  // namespace pdf

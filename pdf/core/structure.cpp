/*
 * Keeps the PDF objects of one document in a table of owning pointers and builds new ones through
 * factory methods that hand each object to that table. Each object stores its own slot number, so
 * checking and removing one takes constant time, while lookup by index first closes the gaps that
 * removals left. Adding, removing and compacting must therefore keep the slot numbers, the count
 * of live objects and the count of null slots in step. Common key names are shared through a cache
 * of plain pointers, which depends on removal refusing names marked common.
 */
#include "pdf/core/structure.h"

#include <algorithm>

#include "pdf/core/common_names.h"
#include "pdf/core/object_cast.h"

namespace pdf {

namespace {

// Registration keeps at least this many free slots, growing the table by at
// least kGrowBy (or by its own size, so that growth stays geometric).
constexpr size_t kMinFree = 100;
constexpr size_t kGrowBy = 1000;

}  // namespace

TPDFStructure::TPDFStructure() { Clear(); }

TPDFStructure::~TPDFStructure() = default;

void TPDFStructure::Clear() {
  // Objects never touch one another while they end, so any order is safe.
  std::vector<std::unique_ptr<TPDFObject>>().swap(FObjects);
  FRemoved = 0;
  FObjectCount = 0;
  // The cached pointers dangle once the table is gone, so the cache has to be emptied together
  // with it.
  FCommonNames.clear();
  PDFPrecision = "0.0000";
  PDFPrecNum = 4;
  OldFormat = true;
}

int32_t TPDFStructure::Reserved() const {
  return static_cast<int32_t>(FObjects.capacity() - static_cast<size_t>(FObjectCount));
}

// Moves the live pointers down in one pass and renumbers them, so the slots A, null, B become A, B
// and B changes from slot 2 to slot 1. It is const, on mutable members, because GetObject needs
// it.
void TPDFStructure::Compact() const {
  if (FRemoved == 0) return;
  size_t to = 0;
  for (auto& obj : FObjects) {
    if (!obj) continue;
    // The slot is written before the move, which leaves obj null. Ahead of the first gap source
    // and target are the same element; unique_ptr assignment releases before it resets, so the
    // object survives that.
    obj->FSlot = static_cast<int32_t>(to);
    FObjects[to++] = std::move(obj);
  }
  FObjects.resize(to);
  FRemoved = 0;
}

void TPDFStructure::Grow(size_t FreeSlots) {
  // Reuses the slots of removed objects first when they are a fair share of the table.
  if (FRemoved > 0 && FRemoved >= FObjects.size() / 4) Compact();
  // Measured again here, since a compaction may already have freed enough room.
  if (FObjects.capacity() - FObjects.size() < FreeSlots) FObjects.reserve(FObjects.size() + FreeSlots);
}

void TPDFStructure::ReserveObjects(int32_t Count) {
  if (Count > Reserved()) Grow(static_cast<size_t>(Count));
}

void TPDFStructure::AddObject(std::unique_ptr<TPDFObject> Obj) {
  if (!Obj) return;
  // With 200 objects this asks for 1000 more slots, with 5000 for another 5000.
  if (FObjects.capacity() - FObjects.size() < kMinFree) Grow(std::max(kGrowBy, FObjects.size()));
  // Taken after Grow, because a compaction there shrinks the table and so changes the next slot
  // number.
  Obj->FSlot = static_cast<int32_t>(FObjects.size());
  FObjects.push_back(std::move(Obj));
  ++FObjectCount;
}

// The slot number alone proves nothing, as an object of another structure can carry the same one;
// the pointer stored there must be Obj itself. Obj must not be null.
bool TPDFStructure::IsRegistered(const TPDFObject* Obj) const {
  return Obj->FSlot >= 0 && static_cast<size_t>(Obj->FSlot) < FObjects.size() &&
         FObjects[static_cast<size_t>(Obj->FSlot)].get() == Obj;
}

void TPDFStructure::RemoveObject(TPDFObject* Obj) {
  if (Obj == nullptr || !IsRegistered(Obj)) return;
  if (const TPDFName* name = NameOf(Obj); name != nullptr && name->FCommon) return;
  if (Obj->FHolders > 0) return;
  // Destructors leave other objects alone, so the children have to be released before the object
  // is freed.
  Obj->ReleaseChildren();
  FObjects[static_cast<size_t>(Obj->FSlot)].reset();
  --FObjectCount;
  ++FRemoved;
  // Null slots at the end are dropped at once. Removing C from A, null, C raises FRemoved to 2,
  // then the loop pops both slots and brings it back to 0.
  while (!FObjects.empty() && !FObjects.back()) {
    FObjects.pop_back();
    --FRemoved;
  }
}

TPDFObject* TPDFStructure::GetObject(int32_t Index) const {
  // The bound is the live count, which equals the table size once Compact has run.
  if (Index < 0 || Index >= FObjectCount) return nullptr;
  Compact();
  return FObjects[static_cast<size_t>(Index)].get();
}

TPDFName* TPDFStructure::FindName(const std::string& Name) const {
  for (const auto& obj : FObjects) {
    TPDFName* name = NameOf(obj.get());
    if (name != nullptr && name->FValue == Name) return name;
  }
  return nullptr;
}

// Walks the table rather than the object tree, so a registered reference is shifted once, however
// many containers hold it.
void TPDFStructure::ShiftIndRef(int32_t Offset, bool ZeroGen) {
  for (const auto& obj : FObjects) {
    if (TPDFIndRef* ref = IndRefOf(obj.get())) {
      ref->ShiftIndRef(Offset);
      if (ZeroGen) ref->GenNum = 0;
    }
  }
}

TPDFNull* TPDFStructure::NewNull() { return Register<TPDFNull>(); }

TPDFBoolean* TPDFStructure::NewBoolean(bool Value) {
  auto* obj = Register<TPDFBoolean>();
  obj->SetTo(Value);
  return obj;
}

TPDFNumeric* TPDFStructure::NewNumeric(double Value) {
  auto* obj = Register<TPDFNumeric>();
  obj->SetTo(Value);
  return obj;
}

TPDFIndRef* TPDFStructure::NewIndirectRef(int32_t ObjNum, int32_t GenNum) {
  auto* obj = Register<TPDFIndRef>();
  obj->ObjNum = ObjNum;
  obj->GenNum = GenNum;
  return obj;
}

TPDFDictionary* TPDFStructure::NewDictionary() { return Register<TPDFDictionary>(); }

TPDFArray* TPDFStructure::NewArray() { return Register<TPDFArray>(); }

TPDFArray* TPDFStructure::NewArray(const std::vector<TPDFObject*>& Items) {
  auto array = std::make_unique<TPDFArray>(this);
  array->ReserveItems(static_cast<int32_t>(Items.size()));
  for (TPDFObject* item : Items) array->Add(item);
  TPDFArray* raw = array.get();
  AddObject(std::move(array));
  return raw;
}

// The numbers are registered first and the array last, so two values occupy the two slots before
// their array.
TPDFArray* TPDFStructure::NewIntArray(const std::vector<int32_t>& Values) {
  std::vector<TPDFObject*> items;
  items.reserve(Values.size());
  for (int32_t v : Values) items.push_back(NewNumeric(v));
  return NewArray(items);
}

TPDFArray* TPDFStructure::NewDoubleArray(const std::vector<double>& Values) {
  std::vector<TPDFObject*> items;
  items.reserve(Values.size());
  for (double v : Values) items.push_back(NewNumeric(v));
  return NewArray(items);
}

TPDFName* TPDFStructure::NewName(std::string Value) {
  auto* obj = Register<TPDFName>();
  obj->SetTo(std::move(Value));
  return obj;
}

// A listed name comes from the cache, then from a search of the table, and is created when both
// fail. A name that is not listed gets a new object at each call.
TPDFName* TPDFStructure::NewCommonName(const std::string& Value) {
  TPDFName* name = nullptr;
  const bool listed = IsCommonName(Value);
  if (listed) {
    // Names handed out here are never freed before Clear, so the cache only
    // has to check that the name was not renamed since.
    auto it = FCommonNames.find(Value);
    if (it != FCommonNames.end() && it->second->FValue == Value) {
      name = it->second;
    } else {
      name = FindName(Value);
    }
  }
  if (name == nullptr) name = NewName(Value);
  // The mark also pins the object: a name that FindName returned can no longer be removed from
  // here on.
  name->FCommon = true;
  // Overwrites an entry whose name was renamed, so the next call finds the current object without
  // a search.
  if (listed) FCommonNames[Value] = name;
  return name;
}

TPDFString* TPDFStructure::NewString(std::string Value, TPDFStringMode Mode) {
  auto* obj = Register<TPDFString>();
  obj->SetTo(std::move(Value));
  obj->StringMode = Mode;
  return obj;
}

TPDFString* TPDFStructure::NewTextString(const std::u16string& Value) {
  auto* obj = Register<TPDFString>();
  obj->SetToTextString(Value);
  return obj;
}

TPDFStream* TPDFStructure::NewStream(const std::string& Value, bool Compress) {
  auto* obj = Register<TPDFStream>();
  obj->SetTo(Value, Compress);
  return obj;
}

TPDFStream* TPDFStructure::NewStream(const std::vector<uint8_t>& Value, bool Compress) {
  return NewStream(std::string(Value.begin(), Value.end()), Compress);
}

TPDFStream* TPDFStructure::NewTextStream(const std::u16string& Value, bool Compress) {
  auto* obj = Register<TPDFStream>();
  obj->SetToTextString(Value, Compress);
  return obj;
}

TPDFStream* TPDFStructure::NewStreamWithDict(std::string Value, TPDFDictionary* StreamDict) {
  return Register<TPDFStream>(std::move(Value), StreamDict);
}

TPDFObject* TPDFStructure::Decode(std::string_view Source) {
  int32_t length = 0;
  return DecodeWithLength(Source, length);
}

}  // namespace pdf

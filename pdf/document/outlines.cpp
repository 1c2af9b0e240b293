#include "pdf/document/outlines.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "pdf/document/document.h"

namespace pdf {

namespace {

// The dictionary an item stands for, null for a null reference or a non-dictionary.
TPDFDictionary* ItemDict(TPDFIndRef* Ref) { return Ref != nullptr ? DictionaryOf(Ref->Obj()) : nullptr; }

// Visits Root and every item after it in pre-order until Visit answers true
// or Stop is requested.
void WalkOutline(TPDFIndRef* Root, const std::stop_token& Stop, const std::function<bool(TPDFIndRef*)>& Visit) {
  if (Root == nullptr) return;
  std::unordered_set<int64_t> visited;
  std::vector<std::pair<TPDFIndRef*, int32_t>> pending = {{Root, 0}};
  while (!pending.empty() && !Stop.stop_requested()) {
    const auto [item, depth] = pending.back();
    pending.pop_back();
    if (!visited.insert(RefKey(item)).second) continue;
    if (Visit(item)) return;
    const TPDFDictionary* dict = ItemDict(item);
    if (dict == nullptr) continue;
    // Next goes below First on the stack: the children come before the siblings.
    if (TPDFIndRef* next = IndRefOf(dict->FindValueByKeyName("Next", false))) pending.emplace_back(next, depth);
    TPDFIndRef* first = IndRefOf(dict->FindValueByKeyName("First", false));
    if (first != nullptr && depth < MaxOutlineDepth) pending.emplace_back(first, depth + 1);
  }
}

// Whether a dictionary can stand as the outline root, after an "Outline" type is renamed.
bool AcceptRoot(TPDFDictionary* Dict) {
  const std::string type = Dict->DictType();
  if (type == "Outline") Dict->Add("Type", Dict->Owner()->NewName("Outlines"));
  return Dict->FindIndexByKeyName("Type") < 0 || Dict->DictType() == "Outlines";
}

}  // namespace

TPDFIndRef* GetOutlinesRoot(TPDFDocument& Doc) {
  TPDFDictionary* catalog = Doc.RootDict();
  TPDFObject* outlines = catalog->FindValueByKeyName("Outlines", false);
  if (TPDFIndRef* ref = IndRefOf(outlines)) {
    TPDFDictionary* dict = DictionaryOf(ref->Obj());
    if (dict == nullptr || AcceptRoot(dict)) return ref;
  }
  TPDFDictionary* root = DictionaryOf(outlines);
  // A root held directly keeps its items instead of being replaced by an empty one.
  if (root == nullptr || !AcceptRoot(root)) root = Doc.Structure()->NewDictionary();
  TPDFIndRef* ref = Doc.NewObjRef(root);
  catalog->Add("Outlines", ref);
  return ref;
}

int32_t CountOutlineItems(TPDFIndRef* Ref, const std::stop_token& Stop) {
  int32_t count = 0;
  WalkOutline(Ref, Stop, [&count](TPDFIndRef*) {
    ++count;
    return false;
  });
  return count;
}

TPDFIndRef* FindOutlineItem(TPDFIndRef* Root, int32_t Target) {
  if (Target < 0) return nullptr;
  int32_t counter = -1;
  TPDFIndRef* found = nullptr;
  WalkOutline(Root, {}, [&](TPDFIndRef* Item) {
    if (++counter != Target) return false;
    found = Item;
    return true;
  });
  return found;
}

int32_t OutlineCount(TPDFDocument& Doc, const std::stop_token& Stop) {
  return std::max(CountOutlineItems(GetOutlinesRoot(Doc), Stop) - 1, 0);
}

TPDFIndRef* GetOutlineFromIndex(TPDFDocument& Doc, int32_t Index) {
  return Index < 1 ? nullptr : FindOutlineItem(GetOutlinesRoot(Doc), Index);
}

std::vector<TPDFIndRef*> GetOutlineItems(TPDFDocument& Doc, size_t MaxItems, const std::stop_token& Stop) {
  std::vector<TPDFIndRef*> items;
  if (MaxItems == 0) return items;
  bool root = true;
  WalkOutline(GetOutlinesRoot(Doc), Stop, [&](TPDFIndRef* Item) {
    if (!std::exchange(root, false)) items.push_back(Item);
    return items.size() >= MaxItems;
  });
  return items;
}

std::u16string OutlineTitle(TPDFIndRef* OutlineRef) {
  const TPDFDictionary* item = ItemDict(OutlineRef);
  const TPDFString* title = item != nullptr ? StringOf(item->FindValueByKeyName("Title", true)) : nullptr;
  return title != nullptr ? title->AsTextString() : std::u16string();
}

TPDFObject* GetOutlineDest(TPDFIndRef* OutlineRef) {
  const TPDFDictionary* item = ItemDict(OutlineRef);
  return item != nullptr ? item->FindValueByKeyName("Dest", true) : nullptr;
}

TPDFDictionary* GetOutlineAction(TPDFIndRef* OutlineRef) {
  const TPDFDictionary* item = ItemDict(OutlineRef);
  return item != nullptr ? DictionaryOf(item->FindValueByKeyName("A", true)) : nullptr;
}

}  // namespace pdf

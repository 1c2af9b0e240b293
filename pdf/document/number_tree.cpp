#include "pdf/document/number_tree.h"

#include <unordered_set>

#include "pdf/core/object_cast.h"
#include "pdf/document/name_tree.h"

namespace pdf {

namespace {

using TVisitedNodes = std::unordered_set<const TPDFDictionary*>;

// Every number of a leaf's Nums with the item that follows it; a number in a
// value's place is read as a key too, so a pair with its value missing does
// not shift the rest.
void AppendLeaf(TPDFArray* Nums, TPDFNumTreeList& List) {
  for (int32_t i = 0; i + 1 < Nums->Count(); ++i) {
    const TPDFNumeric* key = NumericOf(Nums->GetItem(i));
    if (key != nullptr) List.push_back({key->AsInteger(), Nums->GetItem(i + 1)});
  }
}

void Flatten(TPDFDictionary* Node, TPDFNumTreeList& List, TVisitedNodes& Visited, int32_t Depth) {
  if (Depth > MaxNameTreeDepth || !Visited.insert(Node).second) return;
  if (TPDFArray* kids = ArrayOf(Node->FindValueByKeyName("Kids", true))) {
    for (int32_t i = 0; i < kids->Count(); ++i) {
      TPDFIndRef* ref = IndRefOf(kids->GetItem(i));
      TPDFDictionary* kid = ref != nullptr ? DictionaryOf(ref->Obj()) : nullptr;
      if (kid != nullptr) Flatten(kid, List, Visited, Depth + 1);
    }
    return;
  }
  TPDFArray* nums = ArrayOf(Node->FindValueByKeyName("Nums", true));
  if (nums != nullptr && nums->Count() >= 2) AppendLeaf(nums, List);
}

}  // namespace

void FlattenNumberTree(TPDFDictionary* Node, TPDFNumTreeList& List) {
  if (Node == nullptr) return;
  TVisitedNodes visited;
  Flatten(Node, List, visited, 0);
}

}  // namespace pdf

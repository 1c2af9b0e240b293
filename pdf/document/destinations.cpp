#include "pdf/document/destinations.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "pdf/core/object_cast.h"
#include "pdf/core/structure.h"
#include "pdf/document/document.h"
#include "pdf/document/name_tree.h"
#include "pdf/document/outlines.h"
#include "pdf/document/page_tree.h"

namespace pdf {

namespace {

// The pages before the page Ref, climbing the Parent chain up to the root;
// -1 when Ref is not a kid of a Pages node, when a node is not among its
// parent's kids, or when the chain loops or climbs too high.
int64_t PagesBefore(TPDFDocument& Doc, TPDFIndRef* Ref) {
  TPDFPageTree& tree = *Doc.PageTree();
  std::unordered_set<int64_t> visited;
  int64_t total = 0;
  TPDFIndRef* node = Ref;
  for (int32_t depth = 0; node != nullptr && depth <= MaxParentChain; ++depth) {
    if (!visited.insert(RefKey(node)).second) return -1;
    const TPDFDictionary* dict = DictionaryOf(node->Obj());
    if (dict == nullptr) return -1;
    TPDFIndRef* parentRef = IndRefOf(dict->FindValueByKeyName("Parent", false));
    const TPDFDictionary* parent = parentRef != nullptr ? DictionaryOf(parentRef->Obj()) : nullptr;
    TPDFArray* kids = parent != nullptr ? ArrayOf(parent->FindValueByKeyName("Kids", true)) : nullptr;
    // A node above the page without a parent is the root.
    if (kids == nullptr) return depth > 0 ? total : -1;
    const int64_t before = Doc.KidOffsets().PagesBefore(tree, Doc.ObjCount(), kids, node);
    if (before < 0) return -1;
    total += before;
    node = parentRef;
  }
  return -1;
}

int32_t ClampedPage(int64_t Page) {
  return static_cast<int32_t>(std::min<int64_t>(Page, std::numeric_limits<int32_t>::max()));
}

// The destination array of a named destination's value.
TPDFArray* NamedDestArray(TPDFObject* Value) {
  if (TPDFArray* array = ArrayOf(Value)) return array;
  TPDFDictionary* dict = DictionaryOf(Value);
  return dict != nullptr ? ArrayOf(dict->FindValueByKeyName("D", true)) : nullptr;
}

}  // namespace

TPDFObject* GetNamedDestination(TPDFDocument& Doc, const std::string& DestName) {
  TPDFDictionary* dests = DictionaryOf(Doc.RootDict()->FindValueByKeyName("Dests", true));
  if (dests != nullptr && dests->FindIndexByKeyName(DestName) >= 0) return dests->FindValueByKeyName(DestName, true);
  TPDFDictionary* tree = GetNamesTreeRoot(Doc, "Dests");
  return tree != nullptr ? Resolved(NameTreeLookup(tree, DestName)) : nullptr;
}

int32_t GetPageFromRef(TPDFDocument& Doc, TPDFIndRef* Ref) {
  const int64_t before = Ref != nullptr ? PagesBefore(Doc, Ref) : -1;
  return before < 0 ? 0 : ClampedPage(before);
}

TPDFArray* ResolveDestArray(TPDFDocument& Doc, TPDFObject* Dest) {
  TPDFObject* dest = Resolved(Dest);
  if (TPDFArray* array = ArrayOf(dest)) return array;
  if (TPDFDictionary* dict = DictionaryOf(dest)) return ArrayOf(dict->FindValueByKeyName("D", true));
  if (const TPDFString* text = StringOf(dest)) return NamedDestArray(GetNamedDestination(Doc, text->AsString()));
  if (const TPDFName* name = NameOf(dest)) return NamedDestArray(GetNamedDestination(Doc, name->Name()));
  return nullptr;
}

int32_t GetDestPage(TPDFDocument& Doc, TPDFObject* Dest) {
  TPDFArray* dest = ResolveDestArray(Doc, Dest);
  if (dest == nullptr || dest->Count() == 0) return 0;
  // A page given by number: kept only when the document has that page.
  int32_t numbered = 0;
  if (const TPDFNumeric* number = NumericOf(dest->GetItem(0))) {
    const int64_t page = static_cast<int64_t>(number->AsInteger()) + 1;
    const TPDFIndRef* pageRef = page >= 1 && page <= Doc.PageCount()
                                    ? Doc.PageTree()->GetPageRef(static_cast<int32_t>(page))
                                    : nullptr;
    if (pageRef == nullptr) return 0;
    numbered = static_cast<int32_t>(page);
    dest->Replace(0, Doc.Structure()->NewIndirectRef(pageRef->ObjNum, pageRef->GenNum));
  }
  TPDFIndRef* ref = IndRefOf(dest->GetItem(0));
  if (ref == nullptr) return 0;
  const int64_t before = PagesBefore(Doc, ref);
  // The tree found the numbered page even where its Parent links are broken.
  if (before < 0) return numbered;
  return ClampedPage(before + 1);
}

TPDFObject* GetActionDest(TPDFDictionary* Action) {
  return Action != nullptr ? Action->FindValueByKeyName("D", true) : nullptr;
}

int32_t GetOutlinePage(TPDFDocument& Doc, TPDFIndRef* OutlineRef) {
  if (OutlineRef == nullptr) return 0;
  if (TPDFObject* dest = GetOutlineDest(OutlineRef)) return GetDestPage(Doc, dest);
  TPDFDictionary* action = GetOutlineAction(OutlineRef);
  return action != nullptr ? GetDestPage(Doc, GetActionDest(action)) : 0;
}

}  // namespace pdf

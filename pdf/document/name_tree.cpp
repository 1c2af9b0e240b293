/*
 * Finds the value of a name by following a single path from the root of a name tree to a leaf,
 * without backtracking. GetNamesTreeRoot gives the node to start from, and NameTreeLookup replaces
 * that node with a chosen kid until it reaches one with names. No state is kept between calls, so
 * each look-up reads the dictionaries again.
 */
#include "pdf/document/name_tree.h"

#include <unordered_set>

#include "pdf/core/object_cast.h"
#include "pdf/document/document.h"

namespace pdf {

namespace {

// The value of Name among the key/value pairs of a leaf, null without one.
TPDFObject* LeafValue(TPDFArray* Names, const std::string& Name) {
  TPDFObject* result = nullptr;
  // A last key without a value is never read: with five items, i takes 0 and 2, and item 4 is left
  // out.
  for (int32_t i = 0; i + 1 < Names->Count(); i += 2) {
    const TPDFString* key = StringOf(Names->GetItem(i));
    if (key != nullptr && key->AsString() == Name) result = Names->GetItem(i + 1);
  }
  return result;
}

// Whether the kid's Limits are two strings with low <= Name <= high (byte-wise).
bool LimitsHold(TPDFDictionary* Kid, const std::string& Name) {
  TPDFArray* limits = ArrayOf(Kid->FindValueByKeyName("Limits", true));
  if (limits == nullptr || limits->Count() != 2) return false;
  const TPDFString* low = StringOf(limits->GetItem(0));
  const TPDFString* high = StringOf(limits->GetItem(1));
  // Both ends are inclusive: limits "a" and "bz" hold "b" and "bz" but not "c".
  return low != nullptr && high != nullptr && low->AsString() <= Name && Name <= high->AsString();
}

// The first kid (a reference to a dictionary) whose Limits hold Name.
TPDFDictionary* ChosenKid(TPDFArray* Kids, const std::string& Name) {
  for (int32_t i = 0; i < Kids->Count(); ++i) {
    TPDFIndRef* ref = IndRefOf(Kids->GetItem(i));
    TPDFDictionary* kid = ref != nullptr ? DictionaryOf(ref->Obj()) : nullptr;
    if (kid != nullptr && LimitsHold(kid, Name)) return kid;
  }
  return nullptr;
}

}  // namespace

TPDFDictionary* GetNamesTreeRoot(TPDFDocument& Doc, const std::string& Key) {
  TPDFDictionary* names = DictionaryOf(Doc.RootDict()->FindValueByKeyName("Names", true));
  return names != nullptr ? DictionaryOf(names->FindValueByKeyName(Key, true)) : nullptr;
}

TPDFObject* NameTreeLookup(TPDFDictionary* Node, const std::string& Name) {
  std::unordered_set<const TPDFDictionary*> visited;
  // The root is depth 0, so at most 65 nodes are entered. The root's own Limits are not tested,
  // only those of its kids.
  for (int32_t depth = 0; Node != nullptr && depth <= MaxNameTreeDepth; ++depth) {
    if (!visited.insert(Node).second) return nullptr;
    const bool hasKids = Node->FindIndexByKeyName("Kids") >= 0;
    const bool hasNames = Node->FindIndexByKeyName("Names") >= 0;
    // A node must have exactly one of the two keys; with both or neither it is no usable node and
    // the look-up ends.
    if (hasKids == hasNames) return nullptr;
    if (hasNames) {
      TPDFArray* names = ArrayOf(Node->FindValueByKeyName("Names", true));
      return names != nullptr && names->Count() >= 2 ? LeafValue(names, Name) : nullptr;
    }
    TPDFArray* kids = ArrayOf(Node->FindValueByKeyName("Kids", true));
    Node = kids != nullptr ? ChosenKid(kids, Name) : nullptr;
  }
  return nullptr;
}

}  // namespace pdf

/*
 * Reads the optional-content groups and works out which are shown, straight from the catalog at
 * each call with nothing cached. The document overloads pass their root dictionary on to helpers
 * that take a bare catalog, so both forms of GetViewOCGList share one path. Every visibility
 * answer comes from Visible, which picks the ON or OFF array of the default configuration and lets
 * Lists search it.
 */
#include "pdf/document/optional_content.h"

#include "pdf/core/object_cast.h"
#include "pdf/document/document.h"

namespace pdf {

namespace {

TPDFDictionary* OCProperties(TPDFDictionary* Root) {
  return Root != nullptr ? DictionaryOf(Root->FindValueByKeyName("OCProperties", true)) : nullptr;
}

TPDFArray* OCGsArray(TPDFDictionary* Root) {
  TPDFDictionary* properties = OCProperties(Root);
  return properties != nullptr ? ArrayOf(properties->FindValueByKeyName("OCGs", true)) : nullptr;
}

TPDFArray* OCGsArray(TPDFDocument& Doc) { return OCGsArray(Doc.RootDict()); }

// Declared ahead because GetOCGVisible calls it before its definition, which lies in the same
// unnamed namespace reopened below.
bool Visible(TPDFDictionary* Root, TPDFIndRef* OCGRef);

// Whether the array Key of Config lists a reference to the group.
bool Lists(const TPDFDictionary* Config, const std::string& Key, const TPDFIndRef* Group) {
  const TPDFArray* list = ArrayOf(Config->FindValueByKeyName(Key, true));
  // A missing array counts as an empty one, so without ON nothing is listed as shown, and without
  // OFF nothing as hidden.
  for (int32_t i = 0; list != nullptr && i < list->Count(); ++i) {
    if (SameRef(IndRefOf(list->GetItem(i)), Group)) return true;
  }
  return false;
}

}  // namespace

int32_t OCGCount(TPDFDocument& Doc) {
  const TPDFArray* ocgs = OCGsArray(Doc);
  return ocgs != nullptr ? ocgs->Count() : 0;
}

TPDFIndRef* OCGRef(TPDFDocument& Doc, int32_t Index) {
  TPDFArray* ocgs = OCGsArray(Doc);
  return ocgs != nullptr ? IndRefOf(ocgs->GetItem(Index - 1)) : nullptr;
}

std::u16string OCGName(TPDFIndRef* OCGRef) {
  const TPDFDictionary* group = OCGRef != nullptr ? DictionaryOf(OCGRef->Obj()) : nullptr;
  const TPDFString* name = group != nullptr ? StringOf(group->FindValueByKeyName("Name", true)) : nullptr;
  return name != nullptr ? name->AsTextString() : std::u16string();
}

bool GetOCGVisible(TPDFDocument& Doc, TPDFIndRef* OCGRef) { return Visible(Doc.RootDict(), OCGRef); }

namespace {

bool Visible(TPDFDictionary* Root, TPDFIndRef* OCGRef) {
  const TPDFDictionary* properties = OCProperties(Root);
  const TPDFDictionary* config = properties != nullptr ? DictionaryOf(properties->FindValueByKeyName("D", true))
                                                       : nullptr;
  if (config == nullptr || OCGRef == nullptr) return false;
  const TPDFName* baseState = NameOf(config->FindValueByKeyName("BaseState", true));
  // Only one array is consulted: with base state OFF, a group in both ON and OFF is shown, while
  // with any other or no base state the same group is hidden.
  if (baseState != nullptr && baseState->Name() == "OFF") return Lists(config, "ON", OCGRef);
  return !Lists(config, "OFF", OCGRef);
}

}  // namespace

bool GetOCGPrintable(TPDFIndRef* /*OCGRef*/) { return false; }

TPDFOCGStateList GetViewOCGList(TPDFDocument& Doc) { return GetViewOCGList(Doc.RootDict()); }

TPDFOCGStateList GetViewOCGList(TPDFDictionary* Root) {
  TPDFOCGStateList list;
  TPDFArray* ocgs = OCGsArray(Root);
  const int32_t count = ocgs != nullptr ? ocgs->Count() : 0;
  list.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TPDFIndRef* ref = IndRefOf(ocgs->GetItem(i));
    // An item that is no reference still gets an entry, null and not shown, so entry i stays in
    // step with item i of the array.
    list.push_back({ref, Visible(Root, ref)});
  }
  return list;
}

}  // namespace pdf

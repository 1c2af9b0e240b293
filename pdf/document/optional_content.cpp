#include "pdf/document/optional_content.h"

#include "pdf/core/object_cast.h"
#include "pdf/document/document.h"

namespace pdf {

namespace {

TPDFDictionary* OCProperties(TPDFDocument& Doc) {
  return DictionaryOf(Doc.RootDict()->FindValueByKeyName("OCProperties", true));
}

TPDFArray* OCGsArray(TPDFDocument& Doc) {
  TPDFDictionary* properties = OCProperties(Doc);
  return properties != nullptr ? ArrayOf(properties->FindValueByKeyName("OCGs", true)) : nullptr;
}

// Whether the array Key of Config lists a reference to the group.
bool Lists(const TPDFDictionary* Config, const std::string& Key, const TPDFIndRef* Group) {
  const TPDFArray* list = ArrayOf(Config->FindValueByKeyName(Key, true));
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

bool GetOCGVisible(TPDFDocument& Doc, TPDFIndRef* OCGRef) {
  const TPDFDictionary* properties = OCProperties(Doc);
  const TPDFDictionary* config = properties != nullptr ? DictionaryOf(properties->FindValueByKeyName("D", true))
                                                       : nullptr;
  if (config == nullptr || OCGRef == nullptr) return false;
  const TPDFName* baseState = NameOf(config->FindValueByKeyName("BaseState", true));
  if (baseState != nullptr && baseState->Name() == "OFF") return Lists(config, "ON", OCGRef);
  return !Lists(config, "OFF", OCGRef);
}

bool GetOCGPrintable(TPDFIndRef* /*OCGRef*/) { return false; }

TPDFOCGStateList GetViewOCGList(TPDFDocument& Doc) {
  TPDFOCGStateList list;
  const int32_t count = OCGCount(Doc);
  list.reserve(static_cast<size_t>(count));
  for (int32_t i = 1; i <= count; ++i) {
    TPDFIndRef* ref = OCGRef(Doc, i);
    list.push_back({ref, GetOCGVisible(Doc, ref)});
  }
  return list;
}

}  // namespace pdf

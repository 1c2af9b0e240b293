/*
 * Keeps a flat list of pointers to one page's annotation dictionaries, filled by Attach, and
 * answers queries on it by index. Subtype and LinkPage both go through Annot, so its range check
 * makes a bad index end as an empty name or page 0.
 */
#include "pdf/document/annots.h"

#include "pdf/core/object_cast.h"

namespace pdf {

void TPDFAnnots::Attach(TPDFArray* Annots) {
  FItems.clear();
  if (Annots == nullptr) return;
  for (int32_t i = 0; i < Annots->Count(); ++i) {
    if (TPDFDictionary* annot = DictionaryOf(Resolved(Annots->GetItem(i)))) FItems.push_back(annot);
  }
}

TPDFDictionary* TPDFAnnots::Annot(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)] : nullptr;
}

std::string TPDFAnnots::Subtype(int32_t Index) const {
  const TPDFDictionary* annot = Annot(Index);
  const TPDFName* name = annot != nullptr ? NameOf(annot->FindValueByKeyName("Subtype", true)) : nullptr;
  return name != nullptr ? name->Name() : std::string();
}

int32_t TPDFAnnots::LinkPage(int32_t Index) const {
  // A bad index has an empty Subtype, so past this test annot is not null.
  if (Subtype(Index) != "Link" || !FOnFindPage) return 0;
  const TPDFDictionary* annot = Annot(Index);
  TPDFObject* dest = annot->FindValueByKeyName("Dest", true);
  if (dest == nullptr) {
    const TPDFDictionary* action = DictionaryOf(annot->FindValueByKeyName("A", true));
    const TPDFName* kind = action != nullptr ? NameOf(action->FindValueByKeyName("S", true)) : nullptr;
    if (kind != nullptr && kind->Name() == "GoTo") dest = action->FindValueByKeyName("D", true);
  }
  const TPDFArray* array = ArrayOf(dest);
  // A destination given by name, or an array starting with a page number, yields no reference here
  // and so 0.
  TPDFIndRef* page = array != nullptr && array->Count() > 0 ? IndRefOf(array->GetItem(0)) : nullptr;
  return page != nullptr ? FOnFindPage(page) : 0;
}

}  // namespace pdf

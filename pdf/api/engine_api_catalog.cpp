// The document-level queries of the API object: information entries, the
// language, outlines, destinations and page labels of the selected document.
#include "pdf/api/engine_api.h"

#include <algorithm>

#include "pdf/core/object_cast.h"
#include "pdf/document/destinations.h"
#include "pdf/document/document_info.h"
#include "pdf/document/outlines.h"
#include "pdf/document/page_labels.h"

namespace pdf {

// Resolves an ID against the selected document. The callers below test the result for null and
// answer 0 or an empty string, so a stale or foreign ID must not be dereferenced before that test.
TPDFObject* TZadevORE::PDFObjectFromID(int32_t ID) const { return FIntCasts.IDToObject<TPDFObject>(ID, FSelDoc); }

std::u16string TZadevORE::GetInformation(int32_t Key) {
  FLastErrorCode = 0;
  return pdf::GetInformation(*FSelDoc, Key);
}

int32_t TZadevORE::SetInformation(int32_t Key, const std::u16string& NewValue) {
  return pdf::SetInformation(*FSelDoc, Key, NewValue) ? 1 : 0;
}

std::u16string TZadevORE::GetLanguage() { return pdf::GetLanguage(*FSelDoc); }

int32_t TZadevORE::OutlineCount() { return pdf::OutlineCount(*FSelDoc, FStop); }

int32_t TZadevORE::GetOutlineID(int32_t Index) { return PDFObjectToID(GetOutlineFromIndex(*FSelDoc, Index)); }

std::vector<int32_t> TZadevORE::GetOutlineIDs(int32_t MaxCount) {
  std::vector<int32_t> ids;
  // A negative MaxCount is raised to 0 before the cast; cast directly, -1 would become the largest
  // size_t.
  for (TPDFIndRef* item : GetOutlineItems(*FSelDoc, static_cast<size_t>(std::max(MaxCount, 0)), FStop))
    ids.push_back(PDFObjectToID(item));
  return ids;
}

std::u16string TZadevORE::OutlineTitle(int32_t OutlineID) {
  // Outline items are handled as indirect references, so the object behind the ID is narrowed to
  // one first.
  TPDFIndRef* item = IndRefOf(PDFObjectFromID(OutlineID));
  return item != nullptr ? pdf::OutlineTitle(item) : std::u16string();
}

int32_t TZadevORE::GetOutlinePage(int32_t OutlineID) {
  TPDFIndRef* item = IndRefOf(PDFObjectFromID(OutlineID));
  return item != nullptr ? pdf::GetOutlinePage(*FSelDoc, item) : 0;
}

int32_t TZadevORE::GetDestPage(int32_t DestID) {
  // Unlike the outline queries, no object kind is required here; whatever the ID resolves to goes
  // on to pdf::GetDestPage.
  TPDFObject* dest = PDFObjectFromID(DestID);
  return dest != nullptr ? pdf::GetDestPage(*FSelDoc, dest) : 0;
}

// The destination found in the action dictionary is given an ID of its own, which the caller can
// hand to GetDestPage.
int32_t TZadevORE::GetActionDest(int32_t ActionID) {
  TPDFDictionary* action = DictionaryOf(PDFObjectFromID(ActionID));
  return action != nullptr ? PDFObjectToID(pdf::GetActionDest(action)) : 0;
}

std::u16string TZadevORE::GetPageLabel(int32_t Page) { return pdf::GetPageLabel(*FSelDoc, Page); }

}  // namespace pdf

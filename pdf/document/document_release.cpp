// Giving back the memory of parsed objects a long read no longer needs.
#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pdf/core/object_cast.h"
#include "pdf/document/document.h"
#include "pdf/document/ind_obj.h"

namespace pdf {

namespace {

// Root and every object under it once, each container before what it holds,
// so that removing them in this order lets each go once nothing holds it. The
// common key names are shared; the structure keeps those.
std::vector<TPDFObject*> ParsedTree(TPDFObject* Root) {
  std::vector<TPDFObject*> order;
  std::unordered_set<const TPDFObject*> seen;
  std::vector<TPDFObject*> pending = {Root};
  while (!pending.empty()) {
    TPDFObject* obj = pending.back();
    pending.pop_back();
    if (obj == nullptr || !seen.insert(obj).second) continue;
    order.push_back(obj);
    if (const TPDFStream* stream = StreamOf(obj)) {
      pending.push_back(stream->Dictionary());
    } else if (const TPDFDictionary* dict = DictionaryOf(obj)) {
      for (int32_t i = 0; i < dict->Count(); ++i) {
        const TPDFEntry entry = dict->GetEntry(i);
        pending.push_back(entry.Key);
        pending.push_back(entry.Value);
      }
    } else if (const TPDFArray* array = ArrayOf(obj)) {
      for (int32_t i = 0; i < array->Count(); ++i) pending.push_back(array->GetItem(i));
    }
  }
  return order;
}

bool IsImageStream(const TPDFObject* Obj) {
  const TPDFStream* stream = StreamOf(Obj);
  if (stream == nullptr || stream->Dictionary() == nullptr) return false;
  const TPDFName* subtype = NameOf(stream->Dictionary()->FindValueByKeyName("Subtype", false));
  return subtype != nullptr && subtype->Name() == "Image";
}

}  // namespace

int32_t TPDFDocument::HeldParsedObjCount() const {
  int32_t held = 0;
  for (const auto& indObj : FIndObjList) {
    if (indObj->FDecoded && indObj->FObj != nullptr && indObj->FPosition > 0) ++held;
  }
  return held;
}

bool TPDFDocument::ReleasableParsed(const TPDFIndObj* IndObj) {
  // Only a stream parsed from the file as it stands can be parsed again.
  return IndObj != nullptr && IndObj->FDecoded && !IndObj->FRecoded && !IndObj->FCompact && IndObj->FPosition > 0 &&
         StreamOf(IndObj->FObj) != nullptr;
}

int32_t TPDFDocument::ReleaseDonePages() {
  if (FImages.Count() > 0) return 0;
  // The content streams come from the page tree, which keeps those of the
  // selected page for a later call; of what was parsed since the last call
  // only the images are done with. Everything else parsed leaves the list
  // for good (fonts, forms, profiles stay parsed), so that a page's release
  // costs what that page parsed, not what the pages before it did.
  std::vector<int32_t> done = FPageTree != nullptr ? FPageTree->TakeLayersLeft() : std::vector<int32_t>{};
  for (const int32_t num : FReleaseCandidates) {
    const TPDFIndObj* o = FindObj(num);
    if (ReleasableParsed(o) && IsImageStream(o->FObj)) done.push_back(num);
  }
  FReleaseCandidates.clear();
  std::sort(done.begin(), done.end());
  done.erase(std::unique(done.begin(), done.end()), done.end());
  int32_t released = 0;
  for (const int32_t num : done) {
    TPDFIndObj* o = FindObj(num);
    // One parsed again comes back as a candidate.
    if (!ReleasableParsed(o)) continue;
    for (TPDFObject* obj : ParsedTree(o->FObj)) FStructure.RemoveObject(obj);
    o->FObj = nullptr;
    o->FDecoded = false;
    o->FDecrypted = false;
    ++released;
  }
  return released;
}

}  // namespace pdf

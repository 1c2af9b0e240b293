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

int32_t TPDFDocument::ReleaseDonePages() {
  if (FImages.Count() > 0) return 0;
  std::vector<int32_t> layers = FPageTree != nullptr ? FPageTree->TakeLayersLeft() : std::vector<int32_t>{};
  std::sort(layers.begin(), layers.end());
  const auto done = [&](const TPDFIndObj& O) {
    return IsImageStream(O.FObj) ||
           (StreamOf(O.FObj) != nullptr && std::binary_search(layers.begin(), layers.end(), O.FObjNum));
  };
  std::sort(FReleaseCandidates.begin(), FReleaseCandidates.end());
  FReleaseCandidates.erase(std::unique(FReleaseCandidates.begin(), FReleaseCandidates.end()), FReleaseCandidates.end());
  int32_t released = 0;
  std::vector<int32_t> kept;
  for (const int32_t num : FReleaseCandidates) {
    TPDFIndObj* o = FindObj(num);
    // Only a stream can be done with; one parsed again comes back as a candidate.
    if (o == nullptr || !o->FDecoded || o->FRecoded || o->FCompact || o->FPosition <= 0 || StreamOf(o->FObj) == nullptr)
      continue;
    if (!done(*o)) {
      kept.push_back(num);
      continue;
    }
    for (TPDFObject* obj : ParsedTree(o->FObj)) FStructure.RemoveObject(obj);
    o->FObj = nullptr;
    o->FDecoded = false;
    o->FDecrypted = false;
    ++released;
  }
  FReleaseCandidates = std::move(kept);
  return released;
}

}  // namespace pdf

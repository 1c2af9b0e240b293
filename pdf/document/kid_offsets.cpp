#include "pdf/document/kid_offsets.h"

#include <string>

#include "pdf/core/object_cast.h"
#include "pdf/document/page_tree.h"

namespace pdf {

namespace {

// The pages a kid of a Pages node holds: for a Pages node those the page tree
// lists under it (its /Count may claim any number), 1 for a page.
int64_t KidPages(TPDFPageTree& Tree, TPDFIndRef* Kid) {
  TPDFDictionary* dict = Kid != nullptr ? DictionaryOf(Kid->Obj()) : nullptr;
  if (dict == nullptr) return 0;
  const std::string type = dict->DictType();
  if (type == "Page") return 1;
  return type == "Pages" ? Tree.NodePageCount(dict) : 0;
}

}  // namespace

int64_t TPDFKidOffsets::PagesBefore(TPDFPageTree& Tree, int32_t ObjCount, TPDFArray* Kids, const TPDFIndRef* Ref) {
  if (Kids == nullptr || Ref == nullptr) return -1;
  Refresh(Tree, ObjCount);
  TKidsRead& read = FArrays[Kids];
  auto restart = [&] {
    read = TKidsRead();
    read.Count = Kids->Count();
  };
  // An array edited in place since it was read is read again.
  if (read.Count != Kids->Count()) restart();
  const TKidPlace* place = ReadUpTo(Tree, read, Kids, Ref);
  if (place != nullptr && !SameRef(IndRefOf(Kids->GetItem(place->Index)), Ref)) {
    restart();
    place = ReadUpTo(Tree, read, Kids, Ref);
  }
  return place != nullptr ? place->Before : -1;
}

void TPDFKidOffsets::Refresh(TPDFPageTree& Tree, int32_t ObjCount) {
  const int32_t pageCount = Tree.PageCount();
  if (&Tree == FTree && pageCount == FPageCount && ObjCount == FObjCount) return;
  FArrays.clear();
  FTree = &Tree;
  FPageCount = pageCount;
  FObjCount = ObjCount;
}

const TPDFKidOffsets::TKidPlace* TPDFKidOffsets::ReadUpTo(TPDFPageTree& Tree, TKidsRead& Read, TPDFArray* Kids,
                                                          const TPDFIndRef* Ref) {
  const int64_t key = RefKey(Ref);
  if (auto found = Read.Places.find(key); found != Read.Places.end()) return &found->second;
  while (Read.Next < Read.Count) {
    const int32_t index = Read.Next++;
    TPDFIndRef* kid = IndRefOf(Kids->GetItem(index));
    if (kid == nullptr) continue;
    const auto [place, added] = Read.Places.try_emplace(RefKey(kid), TKidPlace{index, Read.Total});
    Read.Total += KidPages(Tree, kid);
    if (added && place->first == key) return &place->second;
  }
  return nullptr;
}

}  // namespace pdf

// TPDFKidOffsets: how many pages come before each kid of the Kids arrays that
// the look-ups of a destination's page climb through. Finding one page by
// counting its parent's kids costs the length of that array, so the entries
// of a long outline, each to a page of one flat array of many thousand
// pages, would cost their product; read once per array, each further look-up
// costs a hash look-up per level of the tree.
//
// An array is read only as far as a look-up needs and never again while the
// document stays as it is: the counts hold for one page tree, one listing of
// its pages and one set of indirect objects (a kid the tree repairs becomes a
// new object), and are read anew when any of these changes; an array whose
// length changed, or no longer holds the kid where it was read, is read
// again. What is kept is bounded by the kids of the arrays read, so by the
// size of the file.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "pdf/core/pdf_objects.h"

namespace pdf {

class TPDFPageTree;

class TPDFKidOffsets {
 public:
  // The pages before the first kid of Kids that is Ref (its object and
  // generation numbers), -1 when none is: for each earlier kid, 1 for a page
  // and for a Pages node the pages Tree lists under it. ObjCount is the
  // number of indirect objects the document holds.
  int64_t PagesBefore(TPDFPageTree& Tree, int32_t ObjCount, TPDFArray* Kids, const TPDFIndRef* Ref);

 private:
  // Where a kid was first met in its array and the pages before it.
  struct TKidPlace {
    int32_t Index;
    int64_t Before;
  };
  // One array read up to Next, which has Total pages before it.
  struct TKidsRead {
    int32_t Count = 0;
    int32_t Next = 0;
    int64_t Total = 0;
    std::unordered_map<int64_t, TKidPlace> Places;
  };

  // Drops what was read when the document is no longer as it was read.
  void Refresh(TPDFPageTree& Tree, int32_t ObjCount);
  // Reads Kids on until Ref's first place; null when Ref is not there.
  const TKidPlace* ReadUpTo(TPDFPageTree& Tree, TKidsRead& Read, TPDFArray* Kids, const TPDFIndRef* Ref);

  const TPDFPageTree* FTree = nullptr;
  int32_t FPageCount = -1;
  int32_t FObjCount = -1;
  std::unordered_map<const TPDFArray*, TKidsRead> FArrays;
};

}  // namespace pdf

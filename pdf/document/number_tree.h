// Number trees (page labels and the like) read into one flat list.
#pragma once

#include <cstdint>
#include <vector>

#include "pdf/core/pdf_objects.h"

namespace pdf {

struct TPDFNumTreeItem {
  int32_t Num = 0;
  // The value as stored.
  TPDFObject* Obj = nullptr;
};

using TPDFNumTreeList = std::vector<TPDFNumTreeItem>;

// Appends the entries below Node in tree order: the kids (references to
// dictionaries) of a node with a Kids array, else every number of its Nums
// array with the item after it. Nodes met again and nodes deeper than
// MaxNameTreeDepth are skipped.
void FlattenNumberTree(TPDFDictionary* Node, TPDFNumTreeList& List);

}  // namespace pdf

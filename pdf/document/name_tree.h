// Look-ups in the name trees of the catalog's Names dictionary.
//
// A lookup descends through Kids by their Limits, one node per level, and
// stops at a node seen before or below a depth limit, so a tree whose kids
// loop or nest without end gives no result instead of hanging.
#pragma once

#include <cstdint>
#include <string>

#include "pdf/core/pdf_objects.h"

namespace pdf {

class TPDFDocument;

// Levels below the root that a name-tree or number-tree walk descends.
inline constexpr int32_t MaxNameTreeDepth = 64;

// The root of the name tree Key of the catalog's Names dictionary, null when
// there is none.
TPDFDictionary* GetNamesTreeRoot(TPDFDocument& Doc, const std::string& Key);

// The value (as stored) of Name (bytes compared exactly) in the tree below
// Node; null when the tree does not hold it. A leaf holding the name more
// than once gives its last value; the first kid whose Limits hold the name is
// the only one searched.
TPDFObject* NameTreeLookup(TPDFDictionary* Node, const std::string& Name);

}  // namespace pdf

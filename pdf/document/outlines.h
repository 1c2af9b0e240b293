// The document outline (bookmarks): the root in the catalog, items numbered
// in pre-order (an item, its children, then its following siblings), titles,
// destinations and actions.
//
// Items are linked by First and Next references. A walk takes each item
// once (an item reached again, as in a loop of links, is not counted again)
// and goes at most MaxOutlineDepth levels down, and it keeps its own stack,
// so neither loops nor long sibling chains can hang it or exhaust the stack.
// A walk given a stop request ends with what it found once the request is
// made, as an outline may hold as many items as its file holds objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "pdf/core/pdf_objects.h"

namespace pdf {

class TPDFDocument;

// Levels of First links a walk follows below the root.
inline constexpr int32_t MaxOutlineDepth = 256;

// The reference to the outline root. An Outlines dictionary typed "Outline"
// is renamed "Outlines"; one held directly in the catalog is made an indirect
// object; a missing entry, or one that is not an outline root, is replaced by
// a reference to a new empty dictionary.
TPDFIndRef* GetOutlinesRoot(TPDFDocument& Doc);
// Ref and the items below and after it (First and Next held as references);
// an object that is not a dictionary counts as one item without links.
int32_t CountOutlineItems(TPDFIndRef* Ref, const std::stop_token& Stop = {});
// The item numbered Target when Root is item 0, null when there is none.
TPDFIndRef* FindOutlineItem(TPDFIndRef* Root, int32_t Target);

// Number of outline items at all levels.
int32_t OutlineCount(TPDFDocument& Doc, const std::stop_token& Stop = {});
// The Index-th item (1-based, pre-order), null outside 1..OutlineCount.
// Each call walks the outline up to the item: GetOutlineItems serves a
// caller that wants them all.
TPDFIndRef* GetOutlineFromIndex(TPDFDocument& Doc, int32_t Index);
// Items 1 to MaxItems (all when there are fewer) in their order, as
// GetOutlineFromIndex numbers them, from one walk.
std::vector<TPDFIndRef*> GetOutlineItems(TPDFDocument& Doc, size_t MaxItems, const std::stop_token& Stop = {});
// The item's Title read as a PDF text string; empty when it has none.
std::u16string OutlineTitle(TPDFIndRef* OutlineRef);
// The item's Dest (a reference followed), null when none.
TPDFObject* GetOutlineDest(TPDFIndRef* OutlineRef);
// The item's action A when it is a dictionary, else null.
TPDFDictionary* GetOutlineAction(TPDFIndRef* OutlineRef);

}  // namespace pdf

// Destinations: named destinations (the catalog's Dests dictionary and the
// Dests name tree), destination arrays behind names and actions, and the
// page a destination or an outline item leads to.
#pragma once

#include <cstdint>
#include <string>

#include "pdf/core/pdf_objects.h"

namespace pdf {

class TPDFDocument;

// The destination named DestName (bytes compared exactly): the catalog's
// Dests dictionary first, then the Dests name tree; a reference is followed.
// Null when neither holds the name.
TPDFObject* GetNamedDestination(TPDFDocument& Doc, const std::string& DestName);

// 0-based index of the page Ref stands for, counted through the Kids of its
// Parent chain with the pages Doc's page tree lists under each node; 0 when
// Ref does not lead to a page of a tree.
int32_t GetPageFromRef(TPDFDocument& Doc, TPDFIndRef* Ref);

// The destination array of Dest: an array, a dictionary's D array, or the
// array (or dictionary with a D array) a string or name is the name of; a
// reference is followed first. Null for anything else.
TPDFArray* ResolveDestArray(TPDFDocument& Doc, TPDFObject* Dest);
// The 1-based page a destination leads to, 0 when none. A page given by its
// 0-based number is replaced in the array by a reference to the page.
int32_t GetDestPage(TPDFDocument& Doc, TPDFObject* Dest);
// The D entry of an action dictionary (a reference followed), null when none.
TPDFObject* GetActionDest(TPDFDictionary* Action);
// The page of an outline item's Dest, else of its action's D; 0 when none.
int32_t GetOutlinePage(TPDFDocument& Doc, TPDFIndRef* OutlineRef);

}  // namespace pdf

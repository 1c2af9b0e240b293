// Optional content: the groups the catalog's OCProperties list and whether
// each is shown when the document is viewed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/core/pdf_objects.h"

namespace pdf {

class TPDFDocument;

// One optional-content group and whether it is shown; the renderer hides
// content marked with groups whose Show is false.
struct TPDFOCGState {
  TPDFIndRef* OCGIndRef = nullptr;
  bool Show = false;
};

using TPDFOCGStateList = std::vector<TPDFOCGState>;

// Number of items of OCProperties' OCGs array; 0 when either is missing.
int32_t OCGCount(TPDFDocument& Doc);
// Item Index (1-based) of the OCGs array when it is a reference, else null.
TPDFIndRef* OCGRef(TPDFDocument& Doc, int32_t Index);
// The group's Name read as a PDF text string; empty when it has none.
std::u16string OCGName(TPDFIndRef* OCGRef);
// The group's state in the default configuration D: with BaseState /OFF it is
// shown only when listed in ON, otherwise it is shown unless listed in OFF.
// False without OCProperties or D. The usage applications (AS) do not change
// it: they act only on the groups they list, through their usage dictionaries.
bool GetOCGVisible(TPDFDocument& Doc, TPDFIndRef* OCGRef);
// Printing is not a concern of the engine: always false.
bool GetOCGPrintable(TPDFIndRef* OCGRef);
// (OCGRef (i), GetOCGVisible (OCGRef (i))) for i = 1 .. OCGCount.
TPDFOCGStateList GetViewOCGList(TPDFDocument& Doc);
// The same for the catalog Root of a file that no document holds; empty for null.
TPDFOCGStateList GetViewOCGList(TPDFDictionary* Root);

}  // namespace pdf

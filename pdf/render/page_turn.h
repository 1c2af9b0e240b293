// The quarter turn a viewer shows a page with (its /Rotate), and the map
// from the page's default user space onto the turned page.
#pragma once

#include <cstdint>

#include "pdf/core/pdf_objects.h"
#include "pdf/graphics/matrix.h"

namespace pdf {

// /Rotate as a quarter turn 0, 90, 180 or 270: any multiple of 90, negative
// ones too; anything else is no turn.
int32_t QuarterTurn(TPDFObject* Rotate);
// The quarter turn of Page's own or inherited /Rotate; 0 without a page.
int32_t PageQuarterTurn(TPDFDictionary* Page);
// Maps the page turned by R (0, 90, 180 or 270) back onto the upright
// surface of width W and height H (the turned page's size), y growing
// upwards on both.
TPDFXForm RotationMatrix(int32_t R, double W, double H);

}  // namespace pdf

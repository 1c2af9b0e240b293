// Pixel work of the drawing layer: image attributes and mask bounds.
#pragma once

#include "platform/drawing/gdiplus_objects.h"

namespace platform {

// A copy of Source with the colour key and colour matrix of Attributes
// applied (key first).
SurfacePtr AdjustedPixels(cairo_surface_t* Source, const GdiPlusImageAttributes& Attributes);
// The bounding box of the non-zero pixels of an A8 mask; all 0 when empty.
void MaskBounds(cairo_surface_t* Mask, double& X0, double& Y0, double& X1, double& Y1);

}  // namespace platform

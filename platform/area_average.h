// Shrinking a bitmap by averaging areas: each pixel of the smaller bitmap is
// the mean of the part of the larger one it covers, every source pixel
// weighted by how much of it lies inside. Integer sums only, so a page
// shrunk by a fraction such as 3.5 keeps its thin strokes as grey rather
// than losing them between samples, and costs one pass over its pixels.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "platform/bitmap.h"

namespace platform {

// Source shrunk to Width x Height, 24 bits a pixel, without resolution.
// False, Target untouched, when Source is not 24 bits or either side would
// grow or vanish.
bool ShrinkByAreaAverage(const Bitmap& Source, int32_t Width, int32_t Height, Bitmap& Target);
// The same from an opaque image surface of 32 bits a pixel, read in place:
// a page drawn at a high resolution is never copied whole.
bool ShrinkByAreaAverage(cairo_surface_t* Source, int32_t Width, int32_t Height, Bitmap& Target);

}  // namespace platform

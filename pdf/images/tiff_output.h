// A rendered page bitmap written as a TIFF file, in colour or as a one-bit
// CCITT Group 4 image, through the drawing layer's encoders.
#pragma once

#include <string>

#include "pdf/graphics/picasso.h"
#include "platform/codecs/bitmap.h"
#include "platform/runtime/stream.h"

namespace pdf {

// Bitmap as a BMP file whose resolution fields hold DPI in pixels per metre
// (cut towards zero); a DPI of 0 or below leaves them as the bitmap has them.
std::string BMPWithResolution(const platform::Bitmap& Bitmap, double DPI);
// The same of a page drawn on Surface, as the renderer's 24-bit bitmap of it
// would give, written from the surface's rows.
std::string BMPWithResolution(cairo_surface_t* Surface, double DPI);

// The encoder for "image/tiff"; false, with nothing written, when there is none.
bool RenderBitmapToTiff(const platform::Bitmap& Bitmap, platform::TStream& OutputStream,
                        const TGDIPlusSettings& Settings, double DPI);
// With Settings.MonoThreshold above 0, every 24-bit pixel whose red + green +
// blue is below three times the threshold is made black first; the encoder
// binarises the rest.
bool RenderBitmapToTiffG4(const platform::Bitmap& Bitmap, platform::TStream& OutputStream,
                          const TGDIPlusSettings& Settings, double DPI);

}  // namespace pdf

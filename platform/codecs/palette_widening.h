#pragma once

#include "platform/codecs/bitmap.h"

namespace platform {

// A scanned page is millions of pixels of one bit or one byte: held as its
// palette indexes it is a twenty-fourth or a third of its colour bytes. Such
// a bitmap stands for the colour bitmap it widens to wherever bytes of a
// colour bitmap are asked for.

// Whether Source holds palette indexes of 1 or 8 bits a pixel.
bool HoldsPaletteIndexes(const Bitmap& Source);

// Source's colours as B, G, R bytes, row padding zero, resolution and
// transparency kept; an index past the palette's end reads as black. False
// when the bitmap could not be made.
bool WidenTo24(const Bitmap& Source, Bitmap& Out);

// The BMP file of the 24-bit bitmap Source widens to, or Source's own for
// any other bitmap.
std::string SaveToColourBMP(const Bitmap& Source);

}  // namespace platform

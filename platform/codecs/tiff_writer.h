// TIFF encoding of bitmaps into memory.
#pragma once

#include <string>

#include "platform/codecs/bitmap.h"

namespace platform {

enum class TIFFWriteCompression { None, LZW, CCITT3, CCITT4, PackBits };

// One page. 1-bit bitmaps are written bilevel (black where the palette colour
// is dark, 0 = white); the fax compressions require them. 24- and 32-bit
// bitmaps are written as RGB and RGBA. The resolution is written in dots per
// inch when the bitmap has one.
bool EncodeTIFF(const Bitmap& Source, TIFFWriteCompression Compression, std::string& Out, std::string& Error);

}  // namespace platform

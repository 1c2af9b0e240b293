// GIF encoding of bitmaps into memory.
#pragma once

#include <string>

#include "platform/codecs/bitmap.h"

namespace platform {

// One opaque frame. Bitmaps of at most 256 colours keep them exactly; others
// are reduced to a fixed palette of 8 reds, 8 greens and 4 blues.
bool EncodeGIF(const Bitmap& Source, std::string& Out, std::string& Error);

}  // namespace platform

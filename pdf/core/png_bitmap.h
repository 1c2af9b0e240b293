// PNG data the engine reads back into a bitmap (the PNG pictures its image
// decoders keep), through the PNG reader: the reader's samples, unfiltered
// and unpacked, in the pixel formats the platform's PNG decoding gives.
#pragma once

#include <string>
#include <string_view>

#include "platform/codecs/bitmap.h"

namespace pdf {

// Grey and palette images without transparency become 8 bits with their
// palette (grey as a ramp, samples scaled to 8 bits), RGB becomes 24 bits,
// anything with alpha or a transparency chunk 32 bits; 16-bit samples keep
// their high bytes. False with Error when the data holds no image of a known
// colour type, or one beyond the bitmap cap.
bool ReadPNGBitmap(std::string_view Data, platform::Bitmap& Out, std::string& Error);

}  // namespace pdf

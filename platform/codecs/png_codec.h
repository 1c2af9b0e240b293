// PNG decoding to bitmaps and lossless encoding of bitmaps.
#pragma once

#include <string>
#include <string_view>

#include "platform/codecs/bitmap.h"

namespace platform {

// Grey and palette images without transparency become 8 bits with their
// palette (grey as a ramp), RGB becomes 24 bits, anything with alpha or a
// transparent colour becomes 32 bits; 16-bit samples are cut to 8 bits. The
// pHYs resolution is kept when its unit is the metre.
bool DecodePNG(std::string_view Data, Bitmap& Out, std::string& Error);
// 1 and 8 bits are written as palette images, 24 bits as RGB, 32 bits as RGBA;
// the resolution goes into pHYs when set.
bool EncodePNG(const Bitmap& Source, std::string& Out, std::string& Error);

}  // namespace platform

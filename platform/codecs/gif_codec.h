// GIF decoding of the first frame.
#pragma once

#include <string>
#include <string_view>

#include "platform/codecs/bitmap.h"

namespace platform {

// Reads the logical screen size without decoding.
bool ReadGIFSize(std::string_view Data, int32_t& Width, int32_t& Height, std::string& Error);
// Decodes the first frame into an 8-bit bitmap of the logical screen's size
// with the frame's colour table (its own, else the global one); pixels outside
// the frame take the background index. Interlaced frames come out in order.
bool DecodeGIF(std::string_view Data, Bitmap& Out, std::string& Error);

}  // namespace platform

// Enhanced metafiles as pictures of the engine: a bitmap wrapped in a
// metafile that draws it at its own size, one logical unit per screen pixel.
#pragma once

#include <string>

#include "platform/codecs/bitmap.h"

namespace de {

// The enhanced metafile file that draws Bitmap at (0, 0) in its pixel size.
std::string BitmapToEMF(const platform::Bitmap& Bitmap);

}  // namespace de

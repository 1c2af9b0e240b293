// TIFF decoding from memory, one page (directory) at a time.
#pragma once

#include <string>
#include <string_view>

#include "platform/codecs/bitmap.h"

namespace platform {

// Number of pages; 0 when the data is not a readable TIFF.
int TIFFPageCount(std::string_view Data);
// Reads the size of page Page (0-based) without decoding it.
bool ReadTIFFSize(std::string_view Data, int Page, int32_t& Width, int32_t& Height, std::string& Error);
// Decodes page Page (0-based). One-bit single-sample pages in strips (CCITT G3
// and G4 fax among them) become 1-bit bitmaps whose palette follows the
// photometric interpretation; every other page becomes 32 bits. The
// resolution is kept when its unit is the inch or the centimetre.
bool DecodeTIFF(std::string_view Data, int Page, Bitmap& Out, std::string& Error);

}  // namespace platform

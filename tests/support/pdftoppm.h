// pdftoppm as an independent renderer of the PDF files tests make.
#pragma once

#include <string>

#include "platform/codecs/bitmap.h"

namespace testsupport {

// True when the pdftoppm program is on the path.
bool HavePdftoppm();
// pdftoppm's picture of page 1 of PDF at DPI as a 24-bit bitmap; false when
// it made none.
bool RenderWithPdftoppm(const std::string& PDF, int DPI, platform::Bitmap& Out);
// A binary 8-bit PPM (P6) as a 24-bit bitmap.
bool ReadPPM(const std::string& Data, platform::Bitmap& Out);

}  // namespace testsupport

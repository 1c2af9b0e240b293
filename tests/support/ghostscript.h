// Ghostscript as an independent reader of the EPS documents tests make.
#pragma once

#include <string>

#include "platform/codecs/bitmap.h"

namespace testsupport {

// True when the gs program is on the path.
bool HaveGhostscript();
// Ghostscript's picture of EPS, cropped to its bounding box and
// anti-aliased, at DPI, as a 24-bit bitmap; false when gs made none.
bool RenderEPS(const std::string& EPS, double DPI, platform::Bitmap& Out);
// The mean absolute difference of the grey levels (0-255) of two bitmaps of
// one size; 255 when their sizes differ.
double MeanGreyDifference(const platform::Bitmap& A, const platform::Bitmap& B);

}  // namespace testsupport

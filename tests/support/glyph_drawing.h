// Drawing one glyph of a font rasterizer onto a recording canvas.
#pragma once

#include <string>

#include "pdf/fonts/font_rasterizer.h"
#include "tests/support/recording_canvas.h"

namespace testsupport {

// Draws CharName through the identity with the origin at (RX, 0); Drawn,
// when given, takes what the rasterizer returned.
RecordingCanvas DrawGlyph(pdf::TPDFFontRasterizer& R, const std::string& CharName, bool* Drawn = nullptr,
                          double RX = 0);

}  // namespace testsupport

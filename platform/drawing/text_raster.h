// Text drawn into a bitmap with the glyphs of the font MatchFont chooses, laid
// out as TextExtent measures it, at any angle.
#pragma once

#include <string>

#include "platform/codecs/bitmap.h"
#include "platform/runtime/graphics_types.h"

namespace platform {

// Draws Text in Font (in Font.Color) onto Target: the top-left corner of the
// text's cell lies at (X, Y) and the text is turned by Angle degrees
// counterclockwise around it. Glyph edges blend with the pixels below; parts
// outside Target are cut off. Nothing is drawn when no font is installed for
// the request.
void DrawRotatedText(Bitmap& Target, const TFont& Font, const std::u16string& Text, double X, double Y, double Angle);

}  // namespace platform

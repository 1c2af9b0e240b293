// The compressed font resources built into the program (zlib streams, made at
// build time by resources/font_data_gen.cpp).
#pragma once

#include <string_view>

namespace pdf {

// The Adobe Glyph List in its packed look-up form (see glyph_list.h).
std::string_view GlyphListResource();
// The ZapfDingbats glyph names (a1 ... a191) in the same form.
std::string_view DingbatsGlyphListResource();
// Glyph names, codes and metrics of the standard 14 fonts (see standard_font_tables.cpp).
std::string_view StandardFontTablesResource();
// Six pages of HeiseiKakuGo-W5 widths: a high byte, then 256 big-endian widths.
std::string_view HeiseiKakuGoW5WidthsResource();

}  // namespace pdf

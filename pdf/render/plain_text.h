// Plain text: the text of content in reading order, read by the
// interpreter into the plain text sink.
#pragma once

#include <string>
#include <vector>

#include "pdf/core/pdf_objects.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/text/plain_text_layout.h"

namespace pdf {

// Content bytes of a page's layers read in all.
inline constexpr size_t kMaxPlainContentBytes = size_t{256} << 20;

// The glyphs Content shows, in content order. Resources name its fonts and
// forms (null: it has none); Fonts analyses the fonts and resolves
// references through its OnFindObject, decoding form streams between its
// crypt hooks.
std::vector<TPDFPlainGlyph> ReadPlainGlyphs(const std::string& Content, TPDFDictionary* Resources,
                                            TPDFFontCollection& Fonts);

// The text of Content in reading order (see LayOutPlainText).
std::u16string ExtractPlainText(TPDFDictionary* Resources, TPDFFontCollection& Fonts, const std::string& Content);

}  // namespace pdf

// The plain text extractor: the text of a page read straight from its
// content, without the text funnel. It follows what places text (the text
// state and matrices, the current transformation, form XObjects) and leaves
// out everything that only paints; the glyphs it finds come out in reading
// order (plain_text_layout.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/pdf_objects.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/text/plain_text_layout.h"

namespace pdf {

// Bounds that keep hostile content cheap: what lies beyond them is left
// unread, and the text found so far is the result. A page of small print
// shows some ten thousand glyphs.
inline constexpr size_t kOldPlainGlyphs = size_t{1} << 20;
// Content bytes read in all, forms counted at every use.
inline constexpr size_t kOldPlainContentBytes = size_t{256} << 20;
inline constexpr int32_t kOldPlainFormDepth = 32;
inline constexpr size_t kOldPlainStateDepth = 1024;
// Items of one TJ array kept; the rest are read over.
inline constexpr size_t kOldPlainArrayItems = size_t{1} << 20;

// The glyphs Content shows, in content order. Resources name its fonts and
// forms (null: it has none); Fonts analyses the fonts and resolves
// references through its OnFindObject, decoding form streams between its
// crypt hooks.
std::vector<TPDFPlainGlyph> ReadPlainGlyphsByOwnLoop(std::string_view Content, TPDFDictionary* Resources,
                                            TPDFFontCollection& Fonts);

// The text of Content in reading order (see LayOutPlainText).
std::u16string ExtractPlainTextByOwnLoop(TPDFDictionary* Resources, TPDFFontCollection& Fonts, std::string_view Content);

}  // namespace pdf

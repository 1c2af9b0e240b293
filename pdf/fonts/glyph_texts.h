// What each glyph of a TrueType program reads as, told by the program
// itself: the character its Unicode map reaches the glyph from, else the
// text its post name stands for. A font whose PDF dictionary gives its codes
// no characters (a symbolic font, or Identity codes of a collection without
// characters, and no ToUnicode map) still shows glyphs whose characters the
// program knows; the text of a code is then its glyph's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/fonts/truetype_parser.h"

namespace pdf {

class TPDFGlyphTexts {
 public:
  TPDFGlyphTexts() = default;
  explicit TPDFGlyphTexts(const TPDFTrueTypeParser& Font);

  // The text of glyph Glyph; empty when the program tells none (glyph 0,
  // the missing glyph, included).
  std::u16string Text(uint32_t Glyph) const;
  // No glyph has a text.
  bool Empty() const { return FEnds.empty(); }
  // What the texts cost to keep.
  size_t Bytes() const { return FUnits.size() * sizeof(char16_t) + FEnds.size() * sizeof(uint32_t); }

 private:
  // The texts one after another; glyph g's ends at FEnds[g] and starts where
  // glyph g - 1's ends.
  std::u16string FUnits;
  std::vector<uint32_t> FEnds;
};

}  // namespace pdf

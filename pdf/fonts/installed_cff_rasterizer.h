// Draws glyphs of an installed font program with CFF outlines: the dingbats
// font that stands for the standard font ZapfDingbats, and any installed
// font with CFF outlines chosen in place of a font the document does not
// embed.
//
// A plain glyph name is the glyph's own name when the font has such a glyph;
// otherwise a standard Latin name stands for its StandardEncoding code (the
// names of a font without /Encoding), which the font's built-in encoding
// turns into a glyph: for the dingbats font "exclam" (code 33) draws "a1"
// and "quoteright" (code 39) "a119", as the codes of ZapfDingbats do. A "U+"
// name is the glyph name of that Unicode value, a "PS:" name the name after
// the prefix.
#pragma once

#include <string>
#include <unordered_set>

#include "pdf/fonts/type1_decoder.h"

namespace pdf {

class TPDFInstalledCFFRasterizer : public TPDFType1Decoder {
 public:
  // Reads an OpenType file with a CFF table, or a bare CFF program.
  void LoadProgram(const std::string& Data);
  // Reads the installed dingbats font (GetDingbatsFontData); false when it
  // is missing or holds no glyphs.
  bool LoadDingbats();

  bool RenderToCanvas(double& RX, double& RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                      const std::string& CharName) override;

  // The name of the glyph CharName stands for in this font.
  std::string FontGlyphName(const std::string& CharName) const;

 private:
  TPDFCharsetNames FBuiltIn;
  std::unordered_set<std::string> FGlyphNames;
};

}  // namespace pdf

// Draws glyphs of TrueType outline data: an embedded font program, the
// built-in dingbats font, or an installed font's file. A glyph name (see
// ParseGlyphName) is resolved to a glyph through the font's character maps
// and post names, its quadratic outline is recorded once as a shape in glyph
// space of 1000 units per em, and every later use of the same name replays
// that shape.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "pdf/core/font_const.h"
#include "pdf/fonts/font_rasterizer.h"
#include "pdf/fonts/installed_font_cache.h"
#include "pdf/fonts/truetype_parser.h"
#include "pdf/graphics/generic_shape.h"
#include "platform/runtime/fonts.h"

namespace pdf {

class TPDFTrueTypeRasterizer2 : public TPDFFontRasterizer {
 public:
  TPDFTrueTypeRasterizer2() = default;

  // False, drawing nothing, when the font holds no glyphs. A name that
  // resolves to no glyph draws glyph 0; an empty glyph draws nothing but
  // still answers true.
  bool RenderToCanvas(double& RX, double& RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                      const std::string& CharName) override;
  double FontMatrixScaling() override { return 1.0; }

  // Takes the installed font Font() names (see ReadInstalledFont), from
  // Cache when one is given; Font() becomes the font actually read. Its
  // bytes are in FontData() only when the font has CFF outlines, for the CFF
  // decoder.
  void LoadFromFont(TPDFInstalledFontCache* Cache = nullptr);
  // Symbolic := bit value 4 of the font descriptor's Flags.
  void SetFlags(int32_t Flags) { FSymbolic = (Flags & 4) != 0; }
  // For each code whose glyph name is a post name of the font, Widths of the
  // code := that glyph's advance (1/1000 em); other codes keep their width.
  void GetWidths(const TPDFCharsetNames& CharSet, TPDFCharsetWidths& Widths) const;

  // The tables of an embedded program; the font analysis loads it through
  // this parser.
  TPDFTrueTypeParser& Parser() { return FParser; }
  // The font's tables: the installed font's once LoadFromFont ran.
  const TPDFTrueTypeParser& Tables() const { return FInstalled ? FInstalled->Parser : FParser; }
  bool Symbolic() const { return FSymbolic; }
  // The installed font LoadFromFont reads, named and styled by the caller.
  platform::Font& Font() { return FFont; }
  bool HasCFFTable() const { return FInstalled && FInstalled->HasCFFTable; }
  const std::string& FontData() const;
  // The glyph number CharName stands for; 0 when no look-up finds one.
  int32_t FindGlyph(const std::string& CharName) const;

 private:
  // The glyph's outline in glyph space of 1000 units per em.
  std::unique_ptr<TPDFGenericShape> ConvertGlyph(int32_t Glyph) const;

  bool FSymbolic = false;
  TPDFTrueTypeParser FParser;
  platform::Font FFont;
  // Shared with the cache and the other rasterizers of the same font.
  std::shared_ptr<const TPDFInstalledFont> FInstalled;
  // Glyph name -> its outline; null for an empty glyph.
  std::unordered_map<std::string, std::unique_ptr<TPDFGenericShape>> FCharShapes;
  int64_t FCachedCommands = 0;
};

}  // namespace pdf

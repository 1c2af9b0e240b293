// The glyph drawer every font kind provides, and the glyph names it is given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/core/pdf_objects.h"
#include "pdf/graphics/generic_canvas.h"
#include "pdf/graphics/matrix.h"

namespace pdf {

// Glyph names handed to the rasterizers are plain PostScript names or one of
// the prefixed forms below.
enum class TPDFGlyphNameKind {
  gnPlain,    // a PostScript glyph name, e.g. "eacute"
  gnUnicode,  // "U+" and four hex digits: a Unicode value
  gnCode,     // "CID:" and a decimal number: the character code itself
  gnGlyph,    // "GID:" and a decimal number: a glyph number
  gnPost,     // "PS:" and a post table name
};

struct TPDFGlyphName {
  TPDFGlyphNameKind Kind = TPDFGlyphNameKind::gnPlain;
  uint32_t Value = 0;     // the number of the U+, CID: and GID: forms
  std::string_view Name;  // the plain name, or the post name after "PS:"
};

// Tells the form of a glyph name. A prefix whose number is not valid text
// (empty, not decimal or hex as the form needs, or beyond 32 bits) makes the
// whole name a plain one, which no font will find under a prefixed name.
TPDFGlyphName ParseGlyphName(std::string_view CharName);

class TPDFFontRasterizer {
 public:
  virtual ~TPDFFontRasterizer() = default;

  // Draws the glyph CharName with its origin at (RX, RY) in glyph space of
  // 1000 units per em, through Mat (glyph space to device) on Canvas.
  // True when a glyph was drawn.
  virtual bool RenderToCanvas(double& RX, double& RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                              const std::string& CharName) = 0;
  // Factor from the program's glyph units to 1/1000 em.
  virtual double FontMatrixScaling() = 0;

  TPDFFindObjectEvent OnFindObject;
  TPDFCryptStreamEvent OnDecrypt;
  TPDFCryptStreamEvent OnEncrypt;
  int32_t RenderingMode = 0;  // written by the renderer before it draws
};

}  // namespace pdf

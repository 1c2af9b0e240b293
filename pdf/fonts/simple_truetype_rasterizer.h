// Draws characters of an installed font from the outlines the system gives,
// for fonts the document does not embed (CJK fonts without a font program).
// The glyph names it understands are "CID:" and "GID:" forms whose number is
// the character (a Unicode value); any other name is character 0.
#pragma once

#include <cstdint>
#include <string>

#include "pdf/fonts/font_rasterizer.h"
#include "platform/runtime/fonts.h"

namespace pdf {

class TPDFSimpleTrueTypeRasterizer : public TPDFFontRasterizer {
 public:
  // True when the name gave a character above 0, whether or not the font has
  // an outline for it.
  bool RenderToCanvas(double& RX, double& RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                      const std::string& CharName) override;
  double FontMatrixScaling() override { return 1.0; }

  // The installed font to draw: its name, style and character set count; the
  // size is chosen per glyph so that one em is 1000 units.
  platform::Font& Font() { return FFont; }

 private:
  platform::Font FFont;
  int32_t FScreenDPI = platform::ScreenPixelsPerInch;
};

}  // namespace pdf

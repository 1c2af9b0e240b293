// The installed font that draws a font the document names but does not
// embed, when the text does not depend on it: text extraction never draws a
// glyph, and such a font's widths come from the document or the standard
// metrics, never from the font drawn in its place. So the installed font is
// chosen (which starts the system's font configuration, milliseconds in a
// process) and read only when a glyph is first drawn. Until then, and
// after, the stand-in counts 1000 units per em, as the widths it is given do.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pdf/fonts/font_rasterizer.h"
#include "pdf/fonts/installed_font_cache.h"
#include "platform/runtime/fonts.h"

namespace pdf {

// The rasterizer of the installed font chosen for the document's font name
// Name with descriptor Flags: a TrueType rasterizer, or the CFF decoder when
// the font has CFF outlines. Chosen gets the font actually read. The font is
// read through Cache when one is given.
std::unique_ptr<TPDFFontRasterizer> MakeInstalledFontRasterizer(const std::string& Name, int32_t Flags,
                                                                TPDFInstalledFontCache* Cache, platform::Font& Chosen);

class TPDFStandInRasterizer final : public TPDFFontRasterizer {
 public:
  // Makes the rasterizer of the installed font, which it names in Chosen.
  using TChoice = std::function<std::unique_ptr<TPDFFontRasterizer>(platform::Font& Chosen)>;

  explicit TPDFStandInRasterizer(TChoice Choice) : FChoice(std::move(Choice)) {}
  // The installed font MakeInstalledFontRasterizer chooses; Cache, when
  // given, must outlive this rasterizer.
  TPDFStandInRasterizer(std::string Name, int32_t Flags, TPDFInstalledFontCache* Cache);

  bool RenderToCanvas(double& RX, double& RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                      const std::string& CharName) override;
  double FontMatrixScaling() override { return 1.0; }

  // The installed font that draws the glyphs, and its rasterizer, chosen
  // now if not yet.
  const platform::Font& SystemFont();
  TPDFFontRasterizer& Installed();
  bool Chosen() const { return FLoaded != nullptr; }

 private:
  TChoice FChoice;
  platform::Font FFont;
  std::unique_ptr<TPDFFontRasterizer> FLoaded;
};

}  // namespace pdf

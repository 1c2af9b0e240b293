/*
 * Puts off choosing and reading an installed font until a glyph is drawn or the font is asked for.
 * Drawing and SystemFont both go through Installed, which runs the stored choice once and keeps
 * its rasterizer.
 */
#include "pdf/fonts/stand_in_rasterizer.h"

#include "pdf/fonts/font_names.h"
#include "pdf/fonts/installed_cff_rasterizer.h"
#include "pdf/fonts/truetype_rasterizer.h"

namespace pdf {

std::unique_ptr<TPDFFontRasterizer> MakeInstalledFontRasterizer(const std::string& Name, int32_t Flags,
                                                                TPDFInstalledFontCache* Cache, platform::Font& Chosen) {
  auto trueType = std::make_unique<TPDFTrueTypeRasterizer2>();
  NormalizeBaseFontName(Name, Flags, trueType->Font());
  trueType->LoadFromFont(Cache);
  // Taken after loading, so that it names the font actually read.
  Chosen = trueType->Font();
  if (!trueType->HasCFFTable()) return trueType;
  auto cff = std::make_unique<TPDFInstalledCFFRasterizer>();
  // The TrueType rasterizer served only to choose and read the file, and is dropped on return.
  cff->LoadProgram(trueType->FontData());
  return cff;
}

TPDFStandInRasterizer::TPDFStandInRasterizer(std::string Name, int32_t Flags, TPDFInstalledFontCache* Cache)
    : FChoice([name = std::move(Name), Flags, Cache](platform::Font& Chosen) {
        // Runs at the first draw, so the lambda owns the name but holds Cache as a bare pointer.
        return MakeInstalledFontRasterizer(name, Flags, Cache, Chosen);
      }) {}

TPDFFontRasterizer& TPDFStandInRasterizer::Installed() {
  if (FLoaded == nullptr) FLoaded = FChoice(FFont);
  return *FLoaded;
}

bool TPDFStandInRasterizer::RenderToCanvas(double& RX, double& RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                                           const std::string& CharName) {
  TPDFFontRasterizer& font = Installed();
  // Copied at every draw, as the renderer sets the mode on this object only.
  font.RenderingMode = RenderingMode;
  return font.RenderToCanvas(RX, RY, Canvas, Mat, CharName);
}

const platform::Font& TPDFStandInRasterizer::SystemFont() {
  // FFont is blank until the choice has filled it.
  Installed();
  return FFont;
}

}  // namespace pdf

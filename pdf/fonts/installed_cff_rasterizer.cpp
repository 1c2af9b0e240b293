/*
 * Loads a CFF program into the inherited Type 1 decoder and translates each requested glyph name
 * into one this font has before the decoder draws it. Loading also gathers the built-in encoding
 * and the glyph names, which the translation depends on, so a program must be loaded before
 * drawing.
 */
#include "pdf/fonts/installed_cff_rasterizer.h"

#include "pdf/core/font_const.h"
#include "platform/runtime/stream.h"

namespace pdf {

void TPDFInstalledCFFRasterizer::LoadProgram(const std::string& Data) {
  platform::TMemoryStream stream;
  stream.LoadFromString(Data);
  stream.SetPosition(0);
  LoadCFFFromStream(stream);
  FBuiltIn = GetEncoding();
  // A second load must not leave names of the earlier font behind.
  FGlyphNames.clear();
  for (int32_t i = 0; i < CharStringCount(); ++i) FGlyphNames.insert(GetCharStringName(i));
}

bool TPDFInstalledCFFRasterizer::LoadDingbats() {
  std::string data;
  GetDingbatsFontData(data);
  if (data.empty()) return false;
  LoadProgram(data);
  return CharStringCount() > 0;
}

std::string TPDFInstalledCFFRasterizer::FontGlyphName(const std::string& CharName) const {
  const TPDFGlyphName glyph = ParseGlyphName(CharName);
  switch (glyph.Kind) {
    case TPDFGlyphNameKind::gnUnicode: return UnicodeToGlyphName(static_cast<char16_t>(glyph.Value));
    case TPDFGlyphNameKind::gnPost: return std::string(glyph.Name);
    case TPDFGlyphNameKind::gnPlain: break;
    // CID and GID names pass through whole, prefix included.
    default: return CharName;
  }
  if (FGlyphNames.contains(CharName)) return CharName;
  const int32_t code = StandardGlyph(StandardGlyphIndex(CharName)).Code(TPDFLatinCodeColumn::lcStandard);
  // Keeps names without a one-byte standard code from indexing the encoding.
  if (code >= 0 && code <= 255) {
    const std::string& builtIn = FBuiltIn[static_cast<size_t>(code)];
    // A code the encoding leaves at ".notdef" would otherwise draw the missing glyph.
    if (builtIn != ".notdef" && FGlyphNames.contains(builtIn)) return builtIn;
  }
  return CharName;
}

bool TPDFInstalledCFFRasterizer::RenderToCanvas(double& RX, double& RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                                                const std::string& CharName) {
  // The qualified call reaches the base decoder; an unqualified one would recurse into this
  // override.
  return TPDFType1Decoder::RenderToCanvas(RX, RY, Canvas, Mat, FontGlyphName(CharName));
}

}  // namespace pdf

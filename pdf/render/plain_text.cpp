/*
 * Interprets content into a sink that gathers glyphs, then lays them out as text in reading order.
 */
#include "pdf/render/plain_text.h"

#include "pdf/render/plain_text_sink.h"
#include "pdf/render/renderer.h"

namespace pdf {

std::vector<TPDFPlainGlyph> ReadPlainGlyphs(const std::string& Content, TPDFDictionary* Resources,
                                            TPDFFontCollection& Fonts) {
  TPDFPlainTextSink sink;
  TPDFRenderer renderer(&Fonts);
  // The renderer takes over the collection's hooks, so both resolve references and decrypt alike.
  renderer.OnFindObject = Fonts.OnFindObject;
  renderer.OnDecrypt = Fonts.OnDecrypt;
  renderer.OnEncrypt = Fonts.OnEncrypt;
  // An empty cut means Content fits and is passed on uncopied; only longer content is shortened.
  const std::string cut = Content.size() > kMaxPlainContentBytes ? Content.substr(0, kMaxPlainContentBytes) : "";
  renderer.InterpretText(sink, cut.empty() ? Content : cut, Resources);
  return std::move(sink.Glyphs());
}

std::u16string ExtractPlainText(TPDFDictionary* Resources, TPDFFontCollection& Fonts, const std::string& Content) {
  return LayOutPlainText(ReadPlainGlyphs(Content, Resources, Fonts));
}

}  // namespace pdf

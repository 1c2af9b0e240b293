// Every font of the corpus gets a record whose services answer for every
// code, and its rasterizer draws the glyphs of a few codes.
#include <gtest/gtest.h>

#include <string>

#include "pdf/document/document.h"
#include "pdf/fonts/font_collection.h"
#include "platform/runtime/file.h"
#include "tests/support/corpus.h"
#include "tests/support/corpus_fonts.h"
#include "tests/support/counting_canvas.h"

using namespace pdf;

namespace {

// The glyph names the renderer would hand over for the codes 32..126.
void DrawSomeGlyphs(const TPDFFontCollectionData& Data) {
  if (Data.Rasterizer == nullptr) return;
  testsupport::CountingCanvas canvas;
  const TPDFXForm matrix{0.012, 0, 0, 0.012, 72, 700};
  for (int32_t code = 32; code < 127; ++code) {
    std::string name = Data.Encoding[static_cast<size_t>(code)];
    if (Data.IsComposite) {
      // The map holds two bytes per CID, high byte first; the casts to uint8_t keep bytes above
      // 0x7F from going negative. A code past the end of the map, or a font with no map, stands
      // for its own glyph number.
      const size_t at = 2 * static_cast<size_t>(code);
      const int32_t glyph = at + 1 < Data.CIDToGIDMap.size() ? (static_cast<uint8_t>(Data.CIDToGIDMap[at]) << 8) |
                                                                   static_cast<uint8_t>(Data.CIDToGIDMap[at + 1])
                                                             : code;
      name = "GID:" + std::to_string(glyph);
    }
    double x = 0, y = 0;
    Data.Rasterizer->RenderToCanvas(x, y, canvas, matrix, name);
  }
}

}  // namespace

// Nothing here compares drawings: the codes and glyphs are run to see that they are answered, and
// the totals at the end make sure the corpus really held enough fonts for that to mean something.
TEST(FontCollectionCorpus, EveryFontGetsARecord) {
  DOCOVIA_CORPUS_OR_SKIP();
  int32_t fonts = 0, composite = 0, drawn = 0;
  for (const testsupport::ManifestEntry& row : testsupport::CorpusManifest()) {
    SCOPED_TRACE(row.File);
    TPDFDocument document;
    const RADOLoadResult result = document.LoadFromFile(
        platform::Utf8ToUtf16((testsupport::CorpusDir() / row.File).string()), platform::Utf8ToUtf16(row.Password()));
    ASSERT_EQ(result, RADOLoadResult::lrOkay);
    TPDFFontCollection collection;
    collection.InstallFonts = true;
    for (const int32_t number : testsupport::FontObjectNumbers(document)) {
      SCOPED_TRACE(number);
      collection.GetFontData(document.Structure()->NewIndirectRef(number, 0));
      const TPDFFontCollectionData* data = collection.FoundFontData();
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(data->ObjNum, number);
      ++fonts;
      if (data->IsComposite) {
        ++composite;
        EXPECT_NE(data->CIDWidths, nullptr);
      }
      // Simple fonts are asked for every number up to 65535, well past their 256 codes; for
      // composite fonts a step of 97 keeps it to 676 codes.
      for (int32_t code = 0; code < 65536; code += data->IsComposite ? 97 : 1) collection.GetWideMap(code);
      TZadevORECodeList codes;
      collection.GetCodeList(std::string("\x00\x41\x82\xA0\xFF", 5), codes);
      // Each code takes at least one byte, so five bytes cannot give more than five codes,
      // whatever the font's encoding.
      EXPECT_LE(codes.size(), 5u);
      DrawSomeGlyphs(*data);
      if (data->Rasterizer != nullptr) ++drawn;
    }
  }
  EXPECT_GT(fonts, 100);
  EXPECT_GT(composite, 10);
  EXPECT_GT(drawn, fonts / 2);
}

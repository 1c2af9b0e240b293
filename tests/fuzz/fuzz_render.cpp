// Paints arbitrary bytes as the content stream of a small fixed page on the
// raster canvas and then on an EPS page, at a low resolution so that each
// run stays quick; every painting, clipping, pattern, shading and image path
// meets hostile operands on both kinds of surface.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/render/page_drawing.h"
#include "pdf/render/renderer.h"
#include "tests/fuzz/fixed_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static fuzzing::FixedPage page;
  page.Content->SetStream(std::string(reinterpret_cast<const char*>(Data), Size));
  pdf::TPDFFontCollection fonts;
  pdf::TPDFRenderer renderer(&fonts);
  renderer.SetDPI(12);
  renderer.SetPageDict(page.Page);
  pdf::TPDFPageDrawing bitmap(renderer, pdf::TPDFRenderDest::rdBitmap);
  bitmap.Render();
  pdf::TPDFPageDrawing eps(renderer, pdf::TPDFRenderDest::rdEPS);
  eps.Render();
  return 0;
}

// Reads the input as a TrueType font program and draws every glyph, and a few
// glyph names of each form, onto a canvas that only counts what it receives
// and stops the run on a coordinate that is not a finite number.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/fonts/truetype_rasterizer.h"
#include "tests/support/counting_canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string font(reinterpret_cast<const char*>(Data), Size);
  pdf::TPDFTrueTypeRasterizer2 rasterizer;
  rasterizer.Parser().LoadFromString(font);
  rasterizer.SetFlags(Size % 2 == 0 ? 4 : 0);
  testsupport::CountingCanvas canvas;
  const pdf::TPDFXForm mat{0.012, 0, 0, 0.012, 10, 700};
  double x = 0, y = 0;
  // A mutated maxp may claim 65,535 glyphs; drawing a few hundred reaches the
  // same code and leaves the fuzzer time to explore.
  const int32_t glyphs = std::min<int32_t>(rasterizer.Parser().GlyphCount(), 512);
  for (int32_t g = 0; g < glyphs; ++g) rasterizer.RenderToCanvas(x, y, canvas, mat, "GID:" + std::to_string(g));
  for (const char* name : {"A", "eacute", "CID:65", "U+00E9", "PS:space", ".notdef", ""})
    rasterizer.RenderToCanvas(x, y, canvas, mat, name);

  pdf::TPDFCharsetNames names;
  names[65] = "A";
  pdf::TPDFCharsetWidths widths{};
  rasterizer.GetWidths(names, widths);
  rasterizer.Parser().ReadNameTable();
  rasterizer.Parser().GetCFFData();
  std::string shifted = font;
  pdf::TPDFTrueTypeParser().ShiftTableOffsets(shifted, 16);
  return 0;
}

// Decoding and drawing every glyph of the corpus's embedded TrueType programs:
// each iteration loads every program into a new rasterizer and draws each of
// its glyphs once through a page-like matrix onto a canvas that only counts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/fonts/truetype_rasterizer.h"
#include "tests/support/corpus_fonts.h"
#include "tests/support/counting_canvas.h"

namespace {

using testsupport::CountingCanvas;

struct Font {
  std::string Program;
  std::vector<std::string> Names;  // "GID:n" of every glyph
  int64_t Outlined = 0;            // glyphs that are not empty
};

const std::vector<Font>& CorpusFonts() {
  static const std::vector<Font> fonts = [] {
    std::vector<Font> result;
    for (auto& font : testsupport::CorpusTrueTypeFonts()) {
      pdf::TPDFTrueTypeParser parser;
      parser.LoadFromString(font.Program);
      Font f{std::move(font.Program), {}};
      for (int32_t g = 0; g < parser.GlyphCount(); ++g) {
        f.Names.push_back("GID:" + std::to_string(g));
        const pdf::TPDFTTglyfTable data = parser.GetGlyphData(g);
        if (!data.Points.empty() || !data.Composites.empty()) ++f.Outlined;
      }
      result.push_back(std::move(f));
    }
    return result;
  }();
  return fonts;
}

void BM_DrawCorpusTrueTypeGlyphs(benchmark::State& state) {
  const auto& fonts = CorpusFonts();
  if (fonts.empty()) {
    state.SkipWithError("corpus not found (set DOCOVIA_CORPUS)");
    return;
  }
  const pdf::TPDFXForm mat{0.012, 0, 0, 0.012, 72, 700};
  int64_t glyphs = 0, outlined = 0;
  CountingCanvas canvas;
  for (auto _ : state) {
    for (const Font& font : fonts) {
      pdf::TPDFTrueTypeRasterizer2 rasterizer;
      rasterizer.Parser().LoadFromString(font.Program);
      for (const std::string& name : font.Names) {
        double x = 0, y = 0;
        rasterizer.RenderToCanvas(x, y, canvas, mat, name);
      }
      glyphs += static_cast<int64_t>(font.Names.size());
      outlined += font.Outlined;
    }
  }
  benchmark::DoNotOptimize(canvas.Points);
  state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
  // Subset programs keep many empty glyph slots; these are the glyphs with an outline.
  state.counters["outlined/s"] = benchmark::Counter(static_cast<double>(outlined), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawCorpusTrueTypeGlyphs)->Unit(benchmark::kMillisecond);

// The same glyphs replayed from the shape cache: what every later use costs.
void BM_ReplayCachedGlyphs(benchmark::State& state) {
  const auto& fonts = CorpusFonts();
  if (fonts.empty()) {
    state.SkipWithError("corpus not found (set DOCOVIA_CORPUS)");
    return;
  }
  std::vector<pdf::TPDFTrueTypeRasterizer2> rasterizers(fonts.size());
  for (size_t i = 0; i < fonts.size(); ++i) rasterizers[i].Parser().LoadFromString(fonts[i].Program);
  const pdf::TPDFXForm mat{0.012, 0, 0, 0.012, 72, 700};
  int64_t glyphs = 0;
  CountingCanvas canvas;
  for (auto _ : state) {
    for (size_t i = 0; i < fonts.size(); ++i) {
      for (const std::string& name : fonts[i].Names) {
        double x = 0, y = 0;
        rasterizers[i].RenderToCanvas(x, y, canvas, mat, name);
      }
      glyphs += static_cast<int64_t>(fonts[i].Names.size());
    }
  }
  benchmark::DoNotOptimize(canvas.Points);
  state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayCachedGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace

// Decoding and drawing every glyph of the Type 1 (FontFile) and CFF
// (FontFile3) programs embedded in the corpus, in glyphs per second: once
// from the font program, and once more from the decoder's shape cache.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/fonts/type1_decoder.h"
#include "pdf/graphics/generic_canvas.h"
#include "tests/support/corpus_fonts.h"
#include "tests/support/counting_canvas.h"

namespace {

using testsupport::CorpusFont;
using testsupport::CountingCanvas;
using testsupport::LoadDecoder;

// The static list is filled on the first call and then shared by both benchmarks. Each calls this
// before its timed loop, so finding and reading the corpus is not counted.
const std::vector<CorpusFont>& EmbeddedFonts() {
  static const std::vector<CorpusFont> fonts = testsupport::CorpusFontPrograms(
      {testsupport::FontFileKind::fkType1, testsupport::FontFileKind::fkCFF});
  return fonts;
}

// Draws by name, walking the indexes from 0 to CharStringCount() - 1, and returns that count so
// that callers can add it to their glyph totals.
long DrawAll(pdf::TPDFType1Decoder& Decoder, CountingCanvas& Canvas) {
  const pdf::TPDFXForm identity{1, 0, 0, 1, 0, 0};
  double x = 0, y = 0;
  for (int32_t i = 0; i < Decoder.CharStringCount(); ++i)
    Decoder.RenderToCanvas(x, y, Canvas, identity, Decoder.GetCharStringName(i));
  return Decoder.CharStringCount();
}

void BM_DecodeAndDrawEveryGlyph(benchmark::State& state) {
  const std::vector<CorpusFont>& fonts = EmbeddedFonts();
  if (fonts.empty()) {
    state.SkipWithError("corpus not found or without embedded Type 1 and CFF programs");
    return;
  }
  long glyphs = 0;
  CountingCanvas canvas;
  for (auto _ : state) {
    for (const CorpusFont& font : fonts) {
      // A new decoder for each font in each iteration starts without shapes kept from an earlier
      // pass, so loading the program is part of the measured time.
      const auto decoder = LoadDecoder(font);
      glyphs += DrawAll(*decoder, canvas);
    }
  }
  benchmark::DoNotOptimize(canvas.Points);
  state.counters["fonts"] = static_cast<double>(fonts.size());
  // kIsRate divides the total by the measured time: 5,000 glyphs in 2 seconds are reported as
  // 2,500.
  state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}

void BM_RedrawCachedGlyphs(benchmark::State& state) {
  const std::vector<CorpusFont>& fonts = EmbeddedFonts();
  if (fonts.empty()) {
    state.SkipWithError("corpus not found or without embedded Type 1 and CFF programs");
    return;
  }
  // The decoders outlive the timed loop because the shapes to be redrawn belong to them.
  std::vector<std::unique_ptr<pdf::TPDFType1Decoder>> decoders;
  CountingCanvas canvas;
  for (const CorpusFont& font : fonts) {
    decoders.push_back(LoadDecoder(font));
    // This untimed pass draws every glyph once, so the timed loop meets shapes already decoded.
    // Without it the first iteration would include decoding.
    DrawAll(*decoders.back(), canvas);
  }
  long glyphs = 0;
  for (auto _ : state)
    for (const auto& decoder : decoders) glyphs += DrawAll(*decoder, canvas);
  benchmark::DoNotOptimize(canvas.Points);
  state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_DecodeAndDrawEveryGlyph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawCachedGlyphs)->Unit(benchmark::kMillisecond);

#include <benchmark/benchmark.h>

#include "platform/runtime/font_data.h"
#include "platform/runtime/font_outline.h"
#include "platform/runtime/fonts.h"

namespace {

platform::Font Request(const char* Name) {
  platform::Font font;
  font.Name = Name;
  font.Size = 750;
  return font;
}

// What the system-font rasterizer pays per glyph it draws.
void BM_GlyphOutlineLatin(benchmark::State& state) {
  const platform::Font font = Request("Arial");
  for (auto _ : state) benchmark::DoNotOptimize(platform::GetGlyphOutline(font, 'S'));
}
BENCHMARK(BM_GlyphOutlineLatin);

void BM_GlyphOutlineCJK(benchmark::State& state) {
  const platform::Font font = Request("MS Mincho");
  for (auto _ : state) benchmark::DoNotOptimize(platform::GetGlyphOutline(font, 0x4E2D));
}
BENCHMARK(BM_GlyphOutlineCJK);

// A font record reads its installed font's data once.
void BM_FontDataWhole(benchmark::State& state) {
  const platform::Font font = Request("Arial");
  for (auto _ : state) benchmark::DoNotOptimize(platform::GetFontData(font));
}
BENCHMARK(BM_FontDataWhole);

}  // namespace

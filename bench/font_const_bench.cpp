#include <benchmark/benchmark.h>

#include <string>

#include "pdf/core/font_const.h"

namespace {

// Every WinAnsi glyph name through the packed glyph list, as font analysis
// does for each simple font.
void BM_GlyphNameToUnicode(benchmark::State& state) {
  pdf::TPDFCharsetNames names;
  pdf::GetCharsetNames(pdf::TPDFEncodingVector::peWinAnsi, names);
  for (auto _ : state)
    for (const std::string& name : names) benchmark::DoNotOptimize(pdf::GlyphNameToUnicode(name));
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_GlyphNameToUnicode);

// The names, widths and WinAnsi codes of one standard font.
void BM_StandardFontSetUp(benchmark::State& state) {
  pdf::TPDFCharsetNames names;
  pdf::TPDFCharsetWidths widths;
  for (auto _ : state) {
    pdf::GetCharsetNames(pdf::TPDFEncodingVector::peWinAnsi, names);
    pdf::GetStandardFontWidths(9, names, widths);
    benchmark::DoNotOptimize(pdf::CharsetNamesToWinAnsiCodes(names));
  }
}
BENCHMARK(BM_StandardFontSetUp)->Unit(benchmark::kMicrosecond);

}  // namespace

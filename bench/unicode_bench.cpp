/*
 * Measures UTF-16 to UTF-8, UTF-8 to UTF-16, and a short title turned into a PDF text string and
 * back. Inputs are built before the timed loops, so only the conversions count.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "pdf/core/pdf_text_string.h"
#include "pdf/core/unicode_transcoders.h"

namespace {

// About one mebibyte of UTF-16: Latin text with accents, CJK and emoji.
std::u16string MixedText() {
  // The piece has 27 code units and mixes characters of one to four UTF-8 bytes. Whole copies are
  // appended, so no surrogate pair is split: 19,419 copies give 524,313 units.
  const std::u16string piece = u"Le caf\u00E9 \u4E2D\u6587 r\u00E9sum\u00E9 \U0001F600 text; ";
  std::u16string text;
  while (text.size() < (1u << 19)) text += piece;
  return text;
}

void BM_WideToUTF8(benchmark::State& state) {
  const std::u16string text = MixedText();
  for (auto _ : state) benchmark::DoNotOptimize(pdf::WideToUTF8(text));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_WideToUTF8);

void BM_UTF8ToWide(benchmark::State& state) {
  const std::string utf8 = pdf::WideToUTF8(MixedText());
  for (auto _ : state) benchmark::DoNotOptimize(pdf::UTF8ToWide(utf8));
  state.SetBytesProcessed(state.iterations() * utf8.size());
}
BENCHMARK(BM_UTF8ToWide);

void BM_PDFTextStringRoundTrip(benchmark::State& state) {
  const std::u16string title = u"Quarterly report \u2013 r\u00E9sum\u00E9 \u4E2D\u6587";
  for (auto _ : state) {
    benchmark::DoNotOptimize(pdf::PDFTextStringToUnicode(pdf::UnicodeToPDFTextString(title)));
  }
}
BENCHMARK(BM_PDFTextStringRoundTrip);

}  // namespace

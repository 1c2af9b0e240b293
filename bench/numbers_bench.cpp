// The engine's number text in both directions, on the kind of values a page
// produces: coordinates, font sizes, matrix entries, small fractions.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "pdf/core/numbers.h"

namespace {

// The fixed seed makes every run use the same 4096 values, in rotation by i % 4: coordinate,
// signed fraction, font size, whole number.
std::vector<double> PageValues() {
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> coordinate(0, 842), fraction(-1, 1), size(4, 72);
  std::vector<double> values;
  for (int i = 0; i < 4096; ++i) {
    switch (i % 4) {
      case 0: values.push_back(coordinate(random)); break;
      case 1: values.push_back(fraction(random)); break;
      case 2: values.push_back(size(random)); break;
      // The cast drops the fraction, so 417.9 becomes 417 and numbers without decimals are timed
      // too.
      default: values.push_back(static_cast<int>(coordinate(random))); break;
    }
  }
  return values;
}

void BM_PDFFloatToStr(benchmark::State& state) {
  const std::vector<double> values = PageValues();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pdf::PDFFloatToStr(values[i], 4));
    // The mask wraps the index because the list length is a power of two: 4095 + 1 gives 0.
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PDFFloatToStr);

void BM_PDFStrToFloat(benchmark::State& state) {
  std::vector<std::string> texts;
  for (const double v : PageValues()) texts.push_back(pdf::PDFFloatToStr(v, 4));
  // Two forms replace the first texts: no digit before the point, and ten decimals where the
  // others were written with a precision of 4.
  texts[0] = "-.5";
  texts[1] = "1.1234567899";
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pdf::PDFStrToFloat(texts[i]));
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PDFStrToFloat);

}  // namespace

// The text funnel on a page of running text (words shown one run per word, joined into lines) and
// on hostile pages of runs that never join.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "pdf/text/text_funnel.h"

namespace {

const pdf::TPDFXForm kIdentity{1, 0, 0, 1, 0, 0};

void AddWord(pdf::TPDFTextFunnel& Funnel, const std::u16string& Word, double X, double Y, const std::string& Color) {
  std::vector<double> dx;
  for (size_t k = 0; k < Word.size(); ++k) dx.push_back(X + 5.0 * static_cast<double>(k));
  Funnel.AddText(kIdentity, Word, Color, "Helvetica", 10, X, Y, 5.0 * static_cast<double>(Word.size()), 10, dx);
}

// 60 lines of 14 words, one run per word and a blank's width between them.
void BM_RunningTextPage(benchmark::State& state) {
  for (auto _ : state) {
    pdf::TPDFTextFunnel funnel;
    funnel.SetPageHeight(792);
    for (int line = 0; line < 60; ++line)
      for (int word = 0; word < 14; ++word) AddWord(funnel, u"lorem", 36 + word * 28.0, 750 - line * 12.0, "#000000");
    benchmark::DoNotOptimize(funnel.GetCSV());
  }
}
BENCHMARK(BM_RunningTextPage);

// Runs on one baseline in alternating colours: none joins, every run meets the whole line.
void BM_OneBaselineNoJoins(benchmark::State& state) {
  const int runs = static_cast<int>(state.range(0));
  for (auto _ : state) {
    pdf::TPDFTextFunnel funnel;
    funnel.SetIgnoreOverlaps(true);
    for (int i = 0; i < runs; ++i) AddWord(funnel, u"ab", i * 13.0, 0, i % 2 ? "#000000" : "#FFFFFF");
    benchmark::DoNotOptimize(funnel.BlockCount());
  }
  state.SetItemsProcessed(state.iterations() * runs);
}
BENCHMARK(BM_OneBaselineNoJoins)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Runs each on a row of its own.
void BM_RowsNoJoins(benchmark::State& state) {
  const int runs = static_cast<int>(state.range(0));
  for (auto _ : state) {
    pdf::TPDFTextFunnel funnel;
    for (int i = 0; i < runs; ++i) AddWord(funnel, u"ab", 0, i * 20.0, "#000000");
    benchmark::DoNotOptimize(funnel.BlockCount());
  }
  state.SetItemsProcessed(state.iterations() * runs);
}
BENCHMARK(BM_RowsNoJoins)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

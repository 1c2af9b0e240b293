/*
 * Times the string list in three uses: adding while sorted, adding first and sorting afterwards,
 * and looking strings up in a sorted list. All three draw on the same seeded random strings, made
 * outside the timing. The first two build a new list per iteration, while the lookups share one
 * list prepared beforehand.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "pdf/core/string_list.h"

namespace {

// Lengths run from 4 to 15 and characters from 'A' to 'z' (65 + 57 = 122), including the six signs
// between 'Z' and 'a'.
std::vector<std::string> RandomStrings(size_t count) {
  std::mt19937 random(1);
  std::vector<std::string> strings(count);
  for (std::string& s : strings) {
    s.resize(4 + random() % 12);
    for (char& c : s) c = static_cast<char>('A' + random() % 58);
  }
  return strings;
}

void BM_SortedAdd(benchmark::State& state) {
  const std::vector<std::string> strings = RandomStrings(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    pdf::TZadevOREStringList list;
    list.SetSorted(true);
    for (const std::string& s : strings) list.Add(s);
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortedAdd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AddThenSort(benchmark::State& state) {
  const std::vector<std::string> strings = RandomStrings(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    pdf::TZadevOREStringList list;
    for (const std::string& s : strings) list.Add(s);
    list.Sort();
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddThenSort)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortedIndexOf(benchmark::State& state) {
  const std::vector<std::string> strings = RandomStrings(100000);
  pdf::TZadevOREStringList list;
  for (const std::string& s : strings) list.Add(s);
  list.SetSorted(true);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.IndexOf(strings[i]));
    // 7919 shares no factor with 100000, so every string is looked up once before any index
    // repeats; after 95028 comes 102947 - 100000 = 2947.
    i = (i + 7919) % strings.size();
  }
}
BENCHMARK(BM_SortedIndexOf);

}  // namespace

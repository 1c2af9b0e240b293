// Analysing every font of the corpus: each iteration makes a new collection
// per document (installed fonts on, as for rendering) and analyses each of
// its font dictionaries once. The documents are opened and their font
// objects parsed before the timing starts.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "pdf/document/document.h"
#include "pdf/fonts/font_collection.h"
#include "platform/runtime/file.h"
#include "tests/support/corpus.h"
#include "tests/support/corpus_fonts.h"

namespace {

struct CorpusDocument {
  std::unique_ptr<pdf::TPDFDocument> Document;
  std::vector<int32_t> Fonts;
};

std::vector<CorpusDocument>& CorpusDocuments() {
  static std::vector<CorpusDocument> documents = [] {
    std::vector<CorpusDocument> result;
    for (const testsupport::ManifestEntry& row : testsupport::CorpusManifest()) {
      auto document = std::make_unique<pdf::TPDFDocument>();
      const auto path = (testsupport::CorpusDir() / row.File).string();
      if (document->LoadFromFile(platform::Utf8ToUtf16(path), platform::Utf8ToUtf16(row.Password())) !=
          pdf::RADOLoadResult::lrOkay)
        continue;
      std::vector<int32_t> fonts = testsupport::FontObjectNumbers(*document);
      result.push_back({std::move(document), std::move(fonts)});
    }
    return result;
  }();
  return documents;
}

void Analyse(benchmark::State& state, bool InstallFonts) {
  auto& documents = CorpusDocuments();
  if (documents.empty()) {
    state.SkipWithError("corpus not found (set DOCOVIA_CORPUS)");
    return;
  }
  int64_t fonts = 0;
  for (auto _ : state) {
    for (CorpusDocument& d : documents) {
      pdf::TPDFFontCollection collection;
      collection.InstallFonts = InstallFonts;
      for (const int32_t number : d.Fonts) {
        collection.GetFontData(d.Document->Structure()->NewIndirectRef(number, 0));
        benchmark::DoNotOptimize(collection.FoundFontData());
      }
      fonts += static_cast<int64_t>(d.Fonts.size());
    }
  }
  state.counters["fonts"] = benchmark::Counter(static_cast<double>(fonts) / static_cast<double>(state.iterations()));
  state.counters["fonts_per_second"] = benchmark::Counter(static_cast<double>(fonts), benchmark::Counter::kIsRate);
}

// With rasterizers: embedded programs are loaded and installed fonts read.
void BM_AnalyseCorpusFonts(benchmark::State& state) { Analyse(state, true); }
// Text extraction's view: codes, widths and Unicode only.
void BM_AnalyseCorpusFontsWithoutRasterizers(benchmark::State& state) { Analyse(state, false); }

}  // namespace

BENCHMARK(BM_AnalyseCorpusFonts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseCorpusFontsWithoutRasterizers)->Unit(benchmark::kMillisecond);

// The page image list over every page of the corpus: each round lists the
// images of every page of the corpus documents (opened once, before timing)
// and reports images per second and pages per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "pdf/api/engine_api.h"
#include "platform/runtime/file.h"
#include "tests/support/corpus.h"

namespace {

void BM_CorpusImageLists(benchmark::State& state) {
  if (testsupport::CorpusDir().empty()) {
    state.SkipWithError("corpus not found (set DOCOVIA_CORPUS)");
    return;
  }
  pdf::TZadevORE api;
  std::vector<int32_t> documents;
  for (const testsupport::ManifestEntry& row : testsupport::CorpusManifest()) {
    const auto path = platform::Utf8ToUtf16((testsupport::CorpusDir() / row.File).string());
    if (api.LoadFromFile(path, platform::Utf8ToUtf16(row.Password())) == 1) documents.push_back(api.SelectedDocument());
  }
  int64_t images = 0;
  int64_t pages = 0;
  for (auto _ : state) {
    for (const int32_t document : documents) {
      api.SelectDocument(document);
      for (int32_t page = 1; page <= api.PageCount(); ++page, ++pages) {
        api.SelectPage(page);
        const int32_t list = api.GetPageImageList(0);
        images += api.GetImageListCount(list);
        api.ReleaseImageList(list);
      }
    }
  }
  state.counters["images/s"] = benchmark::Counter(static_cast<double>(images), benchmark::Counter::kIsRate);
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CorpusImageLists)->Unit(benchmark::kMillisecond);

}  // namespace

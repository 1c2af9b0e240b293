// Cross-reference reading and the repair scan over a file of 100,000 small
// objects (about 6 MB): a classic table, and a cross-reference stream without
// /Index placed before the objects, so its dictionary is followed by megabytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pdf/document/raw_analyser.h"
#include "pdf/document/xref_reader.h"
#include "platform/runtime/stream.h"

namespace {

// The table's entry count, both /Size values, the stream's data length and the repair check derive
// from this number, so they change together.
constexpr int kObjects = 100000;

void Objects(std::string& file, std::vector<int64_t>& offsets) {
  for (int n = 1; n <= kObjects; ++n) {
    // The offset is taken before the object is appended, so it points at the object number, which
    // is where a cross-reference entry must point.
    offsets.push_back(static_cast<int64_t>(file.size()));
    file += std::to_string(n) + " 0 obj\n<< /Type /Annot /Rect [0 0 10 10] /N " + std::to_string(n) + " >>\nendobj\n";
  }
}

std::string ClassicFile() {
  std::string file = "%PDF-1.4\n";
  std::vector<int64_t> offsets;
  Objects(file, offsets);
  const auto xref = static_cast<int64_t>(file.size());
  // The section has one entry more than there are objects, because object 0 heads the free list
  // with generation 65535.
  file += "xref\n0 " + std::to_string(kObjects + 1) + "\n0000000000 65535 f\r\n";
  char line[32];
  for (const int64_t offset : offsets) {
    // Each entry must be exactly 20 bytes: 10 digits, a blank, 5 digits, a blank, the letter and
    // CR LF. The first object follows a 9-byte header, so its line starts with 0000000009.
    std::snprintf(line, sizeof line, "%010lld 00000 n\r\n", static_cast<long long>(offset));
    file += line;
  }
  file += "trailer\n<< /Size " + std::to_string(kObjects + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
          "\n%%EOF\n";
  return file;
}

// The stream's entries give offsets of 0; only the reading of the section is measured.
std::string StreamFile() {
  // /W [1 2 1] makes an entry 1 + 2 + 1 = 4 bytes, so 100,000 entries take 400,000 bytes. A
  // different /W needs a different factor here.
  std::string data(static_cast<size_t>(kObjects) * 4, '\0');
  const std::string head = "%PDF-1.5\n";
  std::string file = head + "1 0 obj\n<< /Type /XRef /Size " + std::to_string(kObjects) + " /W [1 2 1] /Length " +
                     std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
  std::vector<int64_t> offsets;
  Objects(file, offsets);
  // The stream object directly follows the header, so the header's length, 9, is its offset.
  file += "startxref\n" + std::to_string(head.size()) + "\n%%EOF\n";
  return file;
}

void ReadXRef(benchmark::State& state, const std::string& file) {
  platform::TMemoryStream stream;
  stream.LoadFromString(file);
  for (auto _ : state) {
    // A new reader in each iteration keeps nothing from the previous one; the file itself is
    // loaded once, outside the timing.
    pdf::TPDFXRefReader reader(stream);
    int64_t count = 0;
    reader.OnXRefItem = [&](int32_t, int64_t, int32_t, char) { ++count; };
    if (!reader.ReadXRef(reader.FindXRefPos())) state.SkipWithError("reading failed");
    benchmark::DoNotOptimize(count);
  }
  // The rate counts the whole file, objects included, and not just the cross-reference section.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

void BM_ReadClassicTable(benchmark::State& state) { ReadXRef(state, ClassicFile()); }
void BM_ReadStreamWithoutIndex(benchmark::State& state) { ReadXRef(state, StreamFile()); }

void BM_RepairScan(benchmark::State& state) {
  platform::TMemoryStream stream;
  stream.LoadFromString(ClassicFile());
  for (auto _ : state) {
    pdf::RADORawAnalyser analyser;
    analyser.LoadFromStream(stream);
    // The classic file holds the numbers 1 to kObjects once each, so a full scan must find exactly
    // that many.
    if (analyser.ObjectCount() != kObjects) state.SkipWithError("objects missed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stream.GetSize());
}

}  // namespace

BENCHMARK(BM_ReadClassicTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStreamWithoutIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairScan)->Unit(benchmark::kMillisecond);

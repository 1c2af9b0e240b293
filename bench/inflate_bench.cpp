// Inflating a large content stream through FlateDecodeString, next to a bare
// zlib loop into a buffer allocated once outside the timing.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "pdf/core/flate.h"

namespace {

constexpr size_t kDecodedSize = size_t{100} << 20;

// Page-description text in the shape of real content streams: text objects,
// paths and graphics state with varying numbers and words.
std::string ContentStreamText(size_t size) {
  static const char* const kWords[] = {"the",    "of",    "stream", "page",    "value",
                                       "report", "total", "and",    "section", "2024"};
  std::string s;
  s.reserve(size + 256);
  uint32_t seed = 2463534242u;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  };
  while (s.size() < size) {
    const uint32_t r = next();
    s += "BT /F" + std::to_string(r % 4 + 1) + " " + std::to_string(8 + r % 5) + " Tf ";
    s += std::to_string(50 + next() % 500) + "." + std::to_string(next() % 100) + " ";
    s += std::to_string(next() % 800) + "." + std::to_string(next() % 100) + " Td (";
    for (uint32_t w = 0, n = 2 + next() % 8; w < n; ++w) s += std::string(kWords[next() % 10]) + " ";
    s += ") Tj ET\n";
    if (r % 7 == 0) s += "q 0.5 0 0 RG " + std::to_string(next() % 600) + " 100 200 0.75 re S Q\n";
  }
  s.resize(size);
  return s;
}

const std::string& Compressed() {
  static const std::string data = pdf::FlateEncodeString(ContentStreamText(kDecodedSize));
  return data;
}

void BM_FlateDecodeString(benchmark::State& state) {
  const std::string& input = Compressed();
  for (auto _ : state) {
    std::string out = pdf::FlateDecodeString(input);
    if (out.size() != kDecodedSize) throw std::runtime_error("wrong size");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDecodedSize));
  state.counters["compressed_MB"] = double(input.size()) / (1 << 20);
}

void BareInflate(const std::string& input, char* out) {
  z_stream z{};
  inflateInit(&z);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = reinterpret_cast<Bytef*>(out);
  z.avail_out = static_cast<uInt>(kDecodedSize);
  while (inflate(&z, Z_NO_FLUSH) == Z_OK) {
  }
  if (z.total_out != kDecodedSize) throw std::runtime_error("wrong size");
  inflateEnd(&z);
  benchmark::DoNotOptimize(out);
}

// The buffer is allocated and touched once, outside the timing.
void BM_BareInflateWarmBuffer(benchmark::State& state) {
  const std::string& input = Compressed();
  std::string out(kDecodedSize, '\0');
  for (auto _ : state) BareInflate(input, out.data());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDecodedSize));
}

// A buffer of the exact size allocated per run, as a decoder that knew the
// output size would do; its pages are first touched by inflate.
void BM_BareInflateFreshBuffer(benchmark::State& state) {
  const std::string& input = Compressed();
  for (auto _ : state) {
    const std::unique_ptr<char[]> out = std::make_unique_for_overwrite<char[]>(kDecodedSize);
    BareInflate(input, out.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDecodedSize));
}

BENCHMARK(BM_FlateDecodeString)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BareInflateWarmBuffer)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BareInflateFreshBuffer)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

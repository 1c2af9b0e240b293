// Throughput of the digests and ciphers on 1 MiB, the order of a large
// content or image stream that is decrypted once per load.
#include <benchmark/benchmark.h>

#include <string>

#include "pdf/core/md5.h"
#include "pdf/core/sha2.h"
#include "pdf/document/aes.h"
#include "pdf/document/rc4.h"

namespace {

const std::string kData(1 << 20, '\x5c');
const std::string kKey(16, '\x3a');

template <typename Fn>
void Run(benchmark::State& state, Fn fn) {
  for (auto _ : state) benchmark::DoNotOptimize(fn());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kData.size()));
}

// clang-format off
void BM_MD5(benchmark::State& state) { Run(state, [] { return pdf::MD5OfString(kData); }); }
void BM_SHA256(benchmark::State& state) { Run(state, [] { return pdf::SHA256OfBuffer(kData); }); }
void BM_SHA512(benchmark::State& state) { Run(state, [] { return pdf::SHA512OfBuffer(kData); }); }
void BM_RC4(benchmark::State& state) { Run(state, [] { return pdf::RC4Crypt(kKey, kData); }); }
void BM_AESEncrypt(benchmark::State& state) { Run(state, [] { return pdf::AESCBCEncrypt(kKey, kKey, kData); }); }
void BM_AESDecrypt(benchmark::State& state) { Run(state, [] { return pdf::AESCBCDecrypt(kKey, kKey, kData); }); }
// clang-format on

}  // namespace

BENCHMARK(BM_MD5);
BENCHMARK(BM_SHA256);
BENCHMARK(BM_SHA512);
BENCHMARK(BM_RC4);
BENCHMARK(BM_AESEncrypt);
BENCHMARK(BM_AESDecrypt);

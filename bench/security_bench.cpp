// The cost of one password attempt: opening a file runs up to four of them
// (user and owner check of the empty and of the given password).
#include <benchmark/benchmark.h>

#include <string>

#include "pdf/document/security_keys.h"

namespace {

const std::string kPassword = "correct horse";
const std::string kSalt = "12345678";
const std::string kUserData(48, '\x42');

void BM_Revision6Hash(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pdf::AES256PasswordHash(6, kPassword, kSalt, kUserData));
}

void BM_Revision4FileKey(benchmark::State& state) {
  pdf::TPDFLegacyKeyInput input;
  input.R = 4;
  input.KeyLength = 16;
  input.Rev3Steps = true;
  input.O = std::string(32, '\x11');
  input.FileID = std::string(16, '\x22');
  for (auto _ : state) {
    const std::string key = pdf::ComputeFileKey(input, kPassword);
    benchmark::DoNotOptimize(pdf::ComputeUserEntry(input, key));
  }
}

}  // namespace

BENCHMARK(BM_Revision6Hash);
BENCHMARK(BM_Revision4FileKey);

#include "pdf/images/sample_bytes.h"

#include <algorithm>
#include <cstring>

#include "pdf/core/flate.h"

namespace pdf {

namespace {

// What Flate data is inflated into, a piece at a time, to be looked ahead at
// or counted.
constexpr size_t kCountingPiece = size_t{64} << 10;

}  // namespace

TSampleBytes::TSampleBytes(std::string_view Data) : FData(Data) {}

TSampleBytes::TSampleBytes(std::string_view Deflated, uint64_t Limit)
    : FStream(OpenFlateStream(Deflated)), FLimit(Limit) {}

TSampleBytes::~TSampleBytes() = default;

size_t TSampleBytes::Inflate(uint8_t* Out, size_t Count) {
  const auto want = static_cast<size_t>(std::min<uint64_t>(Count, FLimit - FInflated));
  const size_t got = FStream->Read(reinterpret_cast<char*>(Out), want);
  FInflated += got;
  return got;
}

bool TSampleBytes::Holds(uint64_t Count) {
  if (FStream == nullptr) return FData.size() >= Count;
  if (Count > FLimit) return false;
  // Grown a piece at a time, as the data gives: a few bytes that declare a
  // huge image hold no more than they inflate to.
  while (FInflated < Count) {
    const size_t kept = FAhead.size();
    FAhead.resize(kept + static_cast<size_t>(std::min<uint64_t>(Count - FInflated, kCountingPiece)));
    const size_t got = Inflate(reinterpret_cast<uint8_t*>(FAhead.data() + kept), FAhead.size() - kept);
    FAhead.resize(kept + got);
    if (got == 0) break;
  }
  return FInflated >= Count;
}

size_t TSampleBytes::Read(uint8_t* Out, size_t Count) {
  if (FStream == nullptr) {
    const size_t n = std::min(Count, FData.size() - FPosition);
    if (n > 0) std::memcpy(Out, FData.data() + FPosition, n);
    FPosition += n;
    return n;
  }
  const size_t ahead = std::min(Count, FAhead.size() - FAheadRead);
  if (ahead > 0) {
    std::memcpy(Out, FAhead.data() + FAheadRead, ahead);
    FAheadRead += ahead;
    if (FAheadRead == FAhead.size()) {
      std::string().swap(FAhead);
      FAheadRead = 0;
    }
  }
  return ahead + Inflate(Out + ahead, Count - ahead);
}

uint64_t TSampleBytes::Size() {
  if (FStream == nullptr) return FData.size();
  // Rows that read all there was leave nothing to count.
  if (FStream->Ended() || FInflated == FLimit) return FInflated;
  std::string piece(kCountingPiece, '\0');
  size_t got = 0;
  do {
    got = Inflate(reinterpret_cast<uint8_t*>(piece.data()), piece.size());
  } while (got == piece.size());
  return FInflated;
}

}  // namespace pdf

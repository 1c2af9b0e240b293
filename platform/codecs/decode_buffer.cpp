#include "platform/codecs/decode_buffer.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

constexpr size_t kMinCapacity = 4096;
// Bytes initialised ahead of the output: an eighth of what was written so
// far, so that a decoder that stops early leaves little initialised for
// nothing, between bounds that keep the decoder's calls few and the fresh
// bytes in cache until they are written.
constexpr size_t kMinFill = 4096;
constexpr size_t kMaxFill = size_t{256} << 10;
// Below this size a result with much unused capacity is copied to fit.
constexpr size_t kShrinkLimit = size_t{1} << 20;

}  // namespace

TDecodeBuffer::TDecodeBuffer(size_t ExpectedSize, size_t MaxSize) : FMaxSize(std::min(MaxSize, kMaxDecodedSize)) {
  Reserve(std::min(std::max(ExpectedSize, kMinCapacity), FMaxSize));
}

void TDecodeBuffer::Reserve(size_t Capacity) {
  // A fresh string reserves exactly what it is asked for, where reserve() on a
  // used one may round up to twice its old capacity, past the cap.
  std::string larger;
  larger.reserve(Capacity);
  larger.append(FData, 0, FUsed);
  FData.swap(larger);
}

bool TDecodeBuffer::MakeRoom(size_t Count) {
  if (Count <= Room()) return true;
  if (Count > FMaxSize - FUsed) return false;
  const size_t needed = FUsed + Count;
  if (needed > FData.capacity()) Reserve(std::clamp(FData.capacity() * 2, needed, FMaxSize));
  // The capacity of a short string may pass a small cap.
  const size_t fill = std::clamp(FUsed / 8, kMinFill, kMaxFill);
  FData.resize(std::min({FData.capacity(), FMaxSize, std::max(needed, FUsed + fill)}));
  return true;
}

std::string TDecodeBuffer::Take() {
  FData.resize(FUsed);
  if (FUsed < kShrinkLimit && FData.capacity() / 2 > FUsed) FData.shrink_to_fit();
  FUsed = 0;
  return std::exchange(FData, std::string());
}

}  // namespace platform

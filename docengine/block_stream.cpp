#include "docengine/block_stream.h"

#include <algorithm>

namespace de {

namespace {

constexpr size_t kBlockSize = size_t{1} << 20;

}  // namespace

int64_t TdeBlockStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  const auto* Bytes = static_cast<const char*>(Buffer);
  auto Left = static_cast<size_t>(Count);
  while (Left > 0) {
    if (FBlocks.empty() || FBlocks.back().size() == kBlockSize) {
      FBlocks.emplace_back();
      FBlocks.back().reserve(kBlockSize);
    }
    std::string& Block = FBlocks.back();
    const size_t Part = std::min(Left, kBlockSize - Block.size());
    Block.append(Bytes, Part);
    Bytes += Part;
    Left -= Part;
  }
  FSize += Count;
  return Count;
}

void TdeBlockStream::WriteTo(platform::TStream& Out) const {
  for (const std::string& Block : FBlocks) Out.WriteString(Block);
}

}  // namespace de

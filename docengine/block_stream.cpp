#include "docengine/block_stream.h"

#include <algorithm>

namespace de {

int64_t TdeBlockStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  const auto* Bytes = static_cast<const char*>(Buffer);
  auto Left = static_cast<size_t>(Count);
  while (Left > 0) {
    if (FBlocks.empty() || FBlocks.back().size() == kBlockSize) {
      if (FBlocks.size() >= FMemoryBlocks && !FSpillFailed) SpillOldestBlock();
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

void TdeBlockStream::SpillOldestBlock() {
  if (!FSpill) FSpill.reset(std::tmpfile());
  const std::string& Oldest = FBlocks.front();
  // Flushed at once, so that a full disk shows here and not when the body is read back.
  if (!FSpill || std::fseek(FSpill.get(), FSpilled, SEEK_SET) != 0 ||
      std::fwrite(Oldest.data(), 1, Oldest.size(), FSpill.get()) != Oldest.size() ||
      std::fflush(FSpill.get()) != 0) {
    FSpillFailed = true;
    return;
  }
  FSpilled += static_cast<int64_t>(Oldest.size());
  FBlocks.pop_front();
}

void TdeBlockStream::WriteTo(platform::TStream& Out) const {
  if (FSpilled > 0) {
    std::string Piece(kBlockSize, '\0');
    if (std::fseek(FSpill.get(), 0, SEEK_SET) != 0) throw platform::EStreamError("Stream read error");
    for (int64_t Left = FSpilled; Left > 0;) {
      const auto Want = static_cast<size_t>(std::min<int64_t>(Left, static_cast<int64_t>(Piece.size())));
      // A body that cannot be read back whole must not pass for written.
      if (std::fread(Piece.data(), 1, Want, FSpill.get()) != Want) throw platform::EStreamError("Stream read error");
      Out.WriteBuffer(Piece.data(), static_cast<int64_t>(Want));
      Left -= static_cast<int64_t>(Want);
    }
  }
  for (const std::string& Block : FBlocks) Out.WriteString(Block);
}

}  // namespace de

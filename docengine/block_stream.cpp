/*
 * Cuts incoming bytes into blocks of 1 MiB and moves the oldest block to a temporary file when a
 * new block is needed and the memory limit is reached. The file then holds the front of the stream
 * and the deque the rest, so WriteTo restores the order by copying the file first. Once a spill
 * fails, the blocks still in memory stay there.
 */
#include "docengine/block_stream.h"

#include <algorithm>

namespace de {

int64_t TdeBlockStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  const auto* bytes = static_cast<const char*>(Buffer);
  auto left = static_cast<size_t>(Count);
  while (left > 0) {
    if (FBlocks.empty() || FBlocks.back().size() == kBlockSize) {
      if (FBlocks.size() >= FMemoryBlocks && !FSpillFailed) SpillOldestBlock();
      FBlocks.emplace_back();
      FBlocks.back().reserve(kBlockSize);
    }
    std::string& block = FBlocks.back();
    // The last block is filled up before another is opened: with 1048000 bytes in it, 576 more fit
    // and the rest goes to the next block.
    const size_t part = std::min(left, kBlockSize - block.size());
    block.append(bytes, part);
    bytes += part;
    left -= part;
  }
  FSize += Count;
  return Count;
}

void TdeBlockStream::SpillOldestBlock() {
  if (!FSpill) FSpill.reset(std::tmpfile());
  const std::string& oldest = FBlocks.front();
  // Flushed at once, so that a full disk shows here and not when the body is read back.
  if (!FSpill || std::fseek(FSpill.get(), FSpilled, SEEK_SET) != 0 ||
      std::fwrite(oldest.data(), 1, oldest.size(), FSpill.get()) != oldest.size() || std::fflush(FSpill.get()) != 0) {
    FSpillFailed = true;
    return;
  }
  // Counted before the pop, which frees the string that oldest refers to.
  FSpilled += static_cast<int64_t>(oldest.size());
  FBlocks.pop_front();
}

void TdeBlockStream::WriteTo(platform::TStream& Out) const {
  if (FSpilled > 0) {
    std::string piece(kBlockSize, '\0');
    if (std::fseek(FSpill.get(), 0, SEEK_SET) != 0) throw platform::EStreamError("Stream read error");
    for (int64_t left = FSpilled; left > 0;) {
      const auto want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(piece.size())));
      // A body that cannot be read back whole must not pass for written.
      if (std::fread(piece.data(), 1, want, FSpill.get()) != want) throw platform::EStreamError("Stream read error");
      Out.WriteBuffer(piece.data(), static_cast<int64_t>(want));
      left -= static_cast<int64_t>(want);
    }
  }
  for (const std::string& block : FBlocks) Out.WriteString(block);
}

}  // namespace de

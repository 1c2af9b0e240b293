// A stream that only grows at its end and keeps its bytes in blocks, for a
// document body of tens of megabytes: it is never moved into a larger buffer,
// so it is never held twice while it grows. Past a few blocks the oldest go
// to a temporary file, so that a body as long as its document costs no more
// memory than a short one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "platform/runtime/stream.h"

namespace de {

class TdeBlockStream : public platform::TStream {
 public:
  // Bytes of one block.
  static constexpr size_t kBlockSize = size_t{1} << 20;

  // At most MemoryBlocks whole blocks are kept in memory.
  explicit TdeBlockStream(size_t MemoryBlocks = 4) : FMemoryBlocks(MemoryBlocks) {}

  // Written bytes are read back only as a whole, by WriteTo.
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* Buffer, int64_t Count) override;
  // The position is always the end.
  int64_t Seek(int64_t, platform::TSeekOrigin) override { return FSize; }
  // The size only grows by writing.
  void SetSize(int64_t) override {}
  int64_t GetSize() override { return FSize; }

  // Writes every byte to Out, the blocks in the file first.
  void WriteTo(platform::TStream& Out) const;
  // Blocks held in memory now.
  size_t MemoryBlockCount() const { return FBlocks.size(); }

 private:
  struct TFileCloser {
    void operator()(std::FILE* File) const { std::fclose(File); }
  };

  // Moves the oldest block to the file. A file that cannot be made or
  // written keeps every later block in memory: nothing is lost.
  void SpillOldestBlock();

  size_t FMemoryBlocks;
  std::deque<std::string> FBlocks;
  // Removed by the system as soon as it is made: it goes with the stream,
  // however the program ends.
  std::unique_ptr<std::FILE, TFileCloser> FSpill;
  bool FSpillFailed = false;
  // Bytes the file holds for certain: a failed write leaves them as they were.
  int64_t FSpilled = 0;
  int64_t FSize = 0;
};

}  // namespace de

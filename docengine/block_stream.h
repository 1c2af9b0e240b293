// A stream that only grows at its end and keeps its bytes in blocks, for a
// document body of tens of megabytes: it is never moved into a larger buffer,
// so it is never held twice while it grows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/stream.h"

namespace de {

class TdeBlockStream : public platform::TStream {
 public:
  // Written bytes are read back only as a whole, by WriteTo.
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void* Buffer, int64_t Count) override;
  // The position is always the end.
  int64_t Seek(int64_t, platform::TSeekOrigin) override { return FSize; }
  // The size only grows by writing.
  void SetSize(int64_t) override {}
  int64_t GetSize() override { return FSize; }

  // Writes every byte to Out, block by block.
  void WriteTo(platform::TStream& Out) const;

 private:
  std::vector<std::string> FBlocks;
  int64_t FSize = 0;
};

}  // namespace de

// The bytes of an image's samples as its rows read them, once from the
// start: the data itself, or Flate data inflated as the rows are read, so
// that the samples of a large image are never held whole. Written once and
// read once, such a copy would cost its size in fresh memory for nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/codecs/zlib_codec.h"

namespace pdf {

class TSampleBytes {
 public:
  // Data held whole; it must outlive the reader.
  explicit TSampleBytes(std::string_view Data);
  // Flate data inflated as it is read, to no more than Limit bytes; it must
  // outlive the reader.
  TSampleBytes(std::string_view Deflated, uint64_t Limit);
  ~TSampleBytes();
  TSampleBytes(const TSampleBytes&) = delete;
  TSampleBytes& operator=(const TSampleBytes&) = delete;

  // Whether the data holds at least Count bytes. What is inflated to tell
  // is kept for the reads.
  bool Holds(uint64_t Count);
  // Copies the next bytes, up to Count, to Out; fewer only at the data's end.
  size_t Read(uint8_t* Out, size_t Count);
  // How many bytes the data holds: what is left of Flate data is inflated
  // to tell, to the limit, and dropped.
  uint64_t Size();

 private:
  // Inflates up to Count more bytes to Out; how many came.
  size_t Inflate(uint8_t* Out, size_t Count);

  std::string_view FData;
  std::unique_ptr<platform::TZlibInflateStream> FStream;
  uint64_t FLimit = 0;
  // Bytes inflated so far, those held ahead included.
  uint64_t FInflated = 0;
  // Bytes read so far of the data held whole.
  size_t FPosition = 0;
  // Inflated ahead of the reads, and how much of it was read.
  std::string FAhead;
  size_t FAheadRead = 0;
};

}  // namespace pdf

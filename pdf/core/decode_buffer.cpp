#include "pdf/core/decode_buffer.h"

#include <algorithm>

#include "pdf/core/flate.h"

namespace pdf {

bool GrowDecodeBuffer(std::string& Buffer, size_t MinSize) {
  if (MinSize > kMaxDecodedStreamSize) return false;
  if (MinSize <= Buffer.size()) return true;
  const size_t size = std::clamp(Buffer.size() * 2, MinSize, kMaxDecodedStreamSize);
  if (size <= Buffer.capacity()) {
    Buffer.resize(size);
    return true;
  }
  // resize() may round the capacity up to twice the old one, past the cap; a
  // fresh string reserves exactly what it is asked for.
  std::string larger;
  larger.reserve(size);
  larger.append(Buffer);
  larger.resize(size);
  Buffer.swap(larger);
  return true;
}

}  // namespace pdf

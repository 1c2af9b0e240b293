// The output buffer of the stream decoders.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// No decoder produces more than this from one stream; the rest of the data is
// treated as malformed and dropped.
inline constexpr size_t kMaxDecodedSize = size_t{256} << 20;

// Collects decoded bytes in the string that becomes the result, never past
// its cap: a decompression bomb costs no more than the cap.
// Capacity is reserved ahead from a guess at the output size and grows
// geometrically; only the bytes about to be written are initialised, so
// reserved memory that is never reached is never touched.
class TDecodeBuffer {
 public:
  // ExpectedSize is a guess at the output size, clamped to the cap;
  // MaxSize is the cap, at most kMaxDecodedSize.
  explicit TDecodeBuffer(size_t ExpectedSize, size_t MaxSize = kMaxDecodedSize);

  // Makes room for at least Count bytes at Tail(); false when that would
  // pass the cap.
  bool MakeRoom(size_t Count);
  char* Tail() { return FData.data() + FUsed; }
  size_t Room() const { return FData.size() - FUsed; }
  // Count bytes written at Tail() become part of the output.
  void Commit(size_t Count) { FUsed += Count; }
  size_t Used() const { return FUsed; }
  // The output; the buffer is empty afterwards.
  std::string Take();

 private:
  void Reserve(size_t Capacity);

  std::string FData;
  size_t FUsed = 0;
  size_t FMaxSize;
};

}  // namespace platform

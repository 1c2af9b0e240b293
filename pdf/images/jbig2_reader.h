// The byte and bit reader shared by the JBIG2 segment parser and its entropy
// decoders, the decoder's error, and the work budget that keeps hostile
// data from costing unbounded time or memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

namespace pdf {

// Raised for data the JBIG2 decoder cannot go on with; the stream decoder
// stops there and keeps what it has composed.
class EJBIG2Error : public std::runtime_error {
 public:
  explicit EJBIG2Error(const std::string& Message) : std::runtime_error(Message) {}
};

// Bitmaps larger than this many pixels are malformed data.
constexpr int64_t kJBIG2MaxPixels = int64_t{1} << 28;

// What one stream may cost: the pixels of all its bitmaps (memory), and the
// pixels it decodes or places (time). A stream that asks for more is
// malformed. The time budget grows with the coded data: a few bytes may well
// code a large page whose rows repeat, but not any amount of decoding.
class TJBIG2WorkBudget {
 public:
  TJBIG2WorkBudget() : TJBIG2WorkBudget(0) {}
  // Stop, the run being interrupted, ends the decoding at its next step (a
  // row of a region at most), as malformed data does.
  explicit TJBIG2WorkBudget(size_t DataBytes, std::stop_token Stop = {})
      : FMemoryLeft(kJBIG2MaxPixels),
        FWorkLeft((int64_t{1} << 23) + (static_cast<int64_t>(DataBytes) << 10)),
        FStop(std::move(Stop)) {}
  void ChargeMemory(int64_t Pixels);
  // Counts at least one step, so that empty steps count too.
  void ChargeWork(int64_t Pixels);

 private:
  int64_t FMemoryLeft;
  int64_t FWorkLeft;
  std::stop_token FStop;
};

class TStreamReader {
 public:
  explicit TStreamReader(std::string_view Data);

  uint8_t readByte();
  // Fills Count bytes; fails when fewer are left.
  void readBytes(uint8_t* Buffer, size_t Count);
  uint32_t readInt32();
  uint16_t readInt16();
  int readBit();
  // Num bits (at most 32), first bit highest.
  uint32_t readBits(int Num);
  // Skips the rest of a byte whose bits are partly read.
  void consumeRemainingBits();
  void movePointer(int64_t Amount);
  bool isFinished() const { return bytePointer >= FLimit; }

  size_t position() const { return bytePointer; }
  void setPosition(size_t Position);
  size_t size() const { return data.size(); }
  // Reads stop at the limit: a segment's decoding never reads the next
  // segment's bytes.
  size_t limit() const { return FLimit; }
  void setLimit(size_t Limit) { FLimit = Limit < data.size() ? Limit : data.size(); }
  size_t remaining() const { return bytePointer < FLimit ? FLimit - bytePointer : 0; }
  // The byte at Position, or FF at and beyond the limit: arithmetically coded
  // data is read as if ones followed it.
  uint8_t byteOrFF(size_t Position) const { return Position < FLimit ? static_cast<uint8_t>(data[Position]) : 0xFF; }
  std::string_view bytes() const { return data; }

 private:
  [[noreturn]] static void EndOfData();

  std::string_view data;
  int bitPointer = 7;
  size_t bytePointer = 0;
  size_t FLimit;
};

}  // namespace pdf

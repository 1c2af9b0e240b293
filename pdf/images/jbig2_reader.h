// The byte and bit reader shared by the JBIG2 segment parser and its entropy
// decoders, the decoder's error, and the work budget that keeps hostile
// data from costing unbounded time or memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pdf {

// Raised for data the JBIG2 decoder cannot go on with; the stream decoder
// stops there and keeps what it has composed.
class EJBIG2Error : public std::runtime_error {
 public:
  explicit EJBIG2Error(const std::string& Message) : std::runtime_error(Message) {}
};

// Bitmaps larger than this many pixels are malformed data.
constexpr int64_t kJBIG2MaxPixels = int64_t{1} << 28;

// Pixels made or placed by one stream; a stream that asks for more is
// malformed, so that neither memory nor time grows without bound. The
// budget grows with the coded data: a few bytes may well code a large blank
// page, but not any number of them.
class TJBIG2WorkBudget {
 public:
  explicit TJBIG2WorkBudget(int64_t Limit = int64_t{1} << 25) : FLeft(Limit) {}
  // The budget of DataBytes of coded data.
  static TJBIG2WorkBudget ForData(size_t DataBytes) {
    return TJBIG2WorkBudget((int64_t{1} << 25) + (static_cast<int64_t>(DataBytes) << 12));
  }
  // Counts Pixels (at least one per call, so that empty steps count too).
  void Charge(int64_t Pixels);

 private:
  int64_t FLeft;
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

/*
 * Keeps the running cost of decoding within two budgets and walks a byte view with a byte index
 * and a bit index, most significant bit first. Reads check the limit before they take a value, and
 * running out throws EJBIG2Error. Byte reads take the whole byte at the byte index, so a caller
 * that has read single bits calls consumeRemainingBits first.
 */
#include "pdf/images/jbig2_reader.h"

namespace pdf {

void TJBIG2WorkBudget::ChargeMemory(int64_t Pixels) {
  // Nothing is credited back, so the cap holds for the sum of the bitmaps charged, not for those
  // still alive.
  FMemoryLeft -= Pixels;
  if (FMemoryLeft < 0) throw EJBIG2Error("JBIG2 bitmaps beyond the size cap");
}

void TJBIG2WorkBudget::ChargeWork(int64_t Pixels) {
  FWorkLeft -= Pixels > 1 ? Pixels : 1;
  if (FWorkLeft < 0) throw EJBIG2Error("JBIG2 data asks for too much work");
  if (FStop.stop_requested()) throw EJBIG2Error("JBIG2 decoding stopped");
}

TStreamReader::TStreamReader(std::string_view Data) : data(Data), FLimit(Data.size()) {}

void TStreamReader::EndOfData() { throw EJBIG2Error("JBIG2 data ends early"); }

uint8_t TStreamReader::readByte() {
  if (bytePointer >= FLimit) EndOfData();
  bitPointer = 7;
  return static_cast<uint8_t>(data[bytePointer++]);
}

void TStreamReader::readBytes(uint8_t* Buffer, size_t Count) {
  if (remaining() < Count) EndOfData();
  for (size_t i = 0; i < Count; ++i) Buffer[i] = readByte();
}

uint32_t TStreamReader::readInt32() {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | readByte();
  return value;
}

uint16_t TStreamReader::readInt16() {
  const uint16_t high = readByte();
  return static_cast<uint16_t>((high << 8) | readByte());
}

int TStreamReader::readBit() {
  if (bytePointer >= FLimit) EndOfData();
  const int bit = (static_cast<uint8_t>(data[bytePointer]) >> bitPointer) & 1;
  if (--bitPointer < 0) {
    bitPointer = 7;
    ++bytePointer;
  }
  return bit;
}

uint32_t TStreamReader::readBits(int Num) {
  uint32_t value = 0;
  for (int i = 0; i < Num; ++i) value = (value << 1) | static_cast<uint32_t>(readBit());
  return value;
}

void TStreamReader::consumeRemainingBits() {
  // 7 means that no bit of the current byte is taken; after three bits it is 4, with bytePointer
  // still on that byte.
  if (bitPointer != 7) {
    bitPointer = 7;
    ++bytePointer;
  }
}

void TStreamReader::movePointer(int64_t Amount) {
  const int64_t target = static_cast<int64_t>(bytePointer) + Amount;
  if (target < 0 || target > static_cast<int64_t>(FLimit)) EndOfData();
  bytePointer = static_cast<size_t>(target);
  bitPointer = 7;
}

void TStreamReader::setPosition(size_t Position) {
  // Checked against the whole data, not the limit, so a position behind the current segment is
  // accepted.
  if (Position > data.size()) EndOfData();
  bytePointer = Position;
  bitPointer = 7;
}

}  // namespace pdf

// Little-endian byte building for the records of the metafile writers.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Builds a record by appending values to one byte string, least significant byte first on any
// host: U32(0x12345678) appends 78 56 34 12. The wider writers split their value down to U8,
// signed and float values going through their unsigned bit patterns. The appending calls return
// the object, so a record's fields chain in file order. Pad4 counts from the start of the whole
// buffer.
class TRecordBytes {
 public:
  TRecordBytes& U8(uint8_t V) {
    FData.push_back(static_cast<char>(V));
    return *this;
  }
  TRecordBytes& U16(uint16_t V) { return U8(static_cast<uint8_t>(V)).U8(static_cast<uint8_t>(V >> 8)); }
  TRecordBytes& U32(uint32_t V) { return U16(static_cast<uint16_t>(V)).U16(static_cast<uint16_t>(V >> 16)); }
  TRecordBytes& I16(int16_t V) { return U16(static_cast<uint16_t>(V)); }
  TRecordBytes& I32(int32_t V) { return U32(static_cast<uint32_t>(V)); }
  TRecordBytes& F32(float V) { return U32(std::bit_cast<uint32_t>(V)); }
  TRecordBytes& Bytes(std::string_view V) {
    FData.append(V);
    return *this;
  }
  // Zero bytes up to the next multiple of four.
  TRecordBytes& Pad4() {
    while (FData.size() % 4 != 0) FData.push_back('\0');
    return *this;
  }
  size_t Size() const { return FData.size(); }
  const std::string& Data() const { return FData; }
  // Moves the bytes out, so this comes last; the buffer's content is unspecified afterwards.
  std::string Take() { return std::move(FData); }
  void Reserve(size_t N) { FData.reserve(N); }

 private:
  std::string FData;
};

}  // namespace platform

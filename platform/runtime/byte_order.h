// Unsigned 16- and 32-bit values in big-endian (font, PNG, JPEG 2000, ICC)
// and little-endian (BMP, TIFF, ZIP, metafile, spool) byte order. Readers
// take bytes the caller has already checked are there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline uint32_t UnsignedByteAt(std::string_view Data, size_t At) { return static_cast<uint8_t>(Data[At]); }

inline uint16_t ReadBE16(std::string_view Data, size_t At) {
  return static_cast<uint16_t>(UnsignedByteAt(Data, At) << 8 | UnsignedByteAt(Data, At + 1));
}

inline uint32_t ReadBE32(std::string_view Data, size_t At) {
  return uint32_t{ReadBE16(Data, At)} << 16 | ReadBE16(Data, At + 2);
}

inline uint16_t ReadLE16(std::string_view Data, size_t At) {
  return static_cast<uint16_t>(UnsignedByteAt(Data, At) | UnsignedByteAt(Data, At + 1) << 8);
}

inline uint32_t ReadLE32(std::string_view Data, size_t At) {
  return ReadLE16(Data, At) | uint32_t{ReadLE16(Data, At + 2)} << 16;
}

inline void AppendBE16(std::string& Out, uint16_t V) {
  Out.push_back(static_cast<char>(V >> 8));
  Out.push_back(static_cast<char>(V & 0xFF));
}

inline void AppendBE32(std::string& Out, uint32_t V) {
  AppendBE16(Out, static_cast<uint16_t>(V >> 16));
  AppendBE16(Out, static_cast<uint16_t>(V & 0xFFFF));
}

inline void AppendLE16(std::string& Out, uint16_t V) {
  Out.push_back(static_cast<char>(V & 0xFF));
  Out.push_back(static_cast<char>(V >> 8));
}

inline void AppendLE32(std::string& Out, uint32_t V) {
  AppendLE16(Out, static_cast<uint16_t>(V & 0xFFFF));
  AppendLE16(Out, static_cast<uint16_t>(V >> 16));
}

// Overwrites four bytes already in Out.
inline void WriteBE32(std::string& Out, size_t At, uint32_t V) {
  for (size_t i = 0; i < 4; ++i) Out[At + i] = static_cast<char>(V >> (24 - 8 * i) & 0xFF);
}

inline void WriteLE32(std::string& Out, size_t At, uint32_t V) {
  for (size_t i = 0; i < 4; ++i) Out[At + i] = static_cast<char>(V >> (8 * i) & 0xFF);
}

}  // namespace platform

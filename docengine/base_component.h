// The classes the document engine stands on: the component base, the engine's
// list of UTF-16 strings, and a memory stream with big-endian numbers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/stream.h"

namespace de {

// Base of the engine components. About and Version stay empty unless a
// subclass writes them: assigning either does nothing.
class TdeBaseComponent {
 public:
  TdeBaseComponent() = default;
  virtual ~TdeBaseComponent() = default;
  TdeBaseComponent(const TdeBaseComponent&) = delete;
  TdeBaseComponent& operator=(const TdeBaseComponent&) = delete;

  const std::string& About() const { return FAbout; }
  void SetAbout(const std::string&) {}
  const std::string& Version() const { return FVersion; }
  void SetVersion(const std::string&) {}

 protected:
  std::string FAbout;
  std::string FVersion;
};

// A list of UTF-16 strings with 0-based indexes. Out-of-range indexes are
// quiet: reads give an empty string, writes, inserts and deletes do nothing
// (an index equal to Count appends).
class TWideStrings {
 public:
  int32_t Add(const std::u16string& S);
  void Insert(int32_t Index, const std::u16string& S);
  void Delete(int32_t Index);
  std::u16string Strings(int32_t Index) const;
  void SetStrings(int32_t Index, const std::u16string& S);
  int32_t Count() const { return static_cast<int32_t>(FWideStringList.size()); }
  void Clear() { FWideStringList.clear(); }
  int32_t IndexOf(const std::u16string& S) const;
  // Only the ASCII letters compare without regard to case.
  int32_t IndexOfIgnoreCase(const std::u16string& S) const;
  // Replaces the list with the lines of Value; CR LF, CR and LF each end a line,
  // a NUL ends the text.
  void SetTextStr(const std::u16string& Value);
  // The rest of Stream as UTF-16 little-endian text, through SetTextStr.
  void LoadFromStream(platform::TStream& Stream);
  void LoadFromFile(const std::u16string& FileName);

  bool operator==(const TWideStrings&) const = default;

 private:
  std::vector<std::u16string> FWideStringList;
};

// A memory stream whose multi-byte numbers are big-endian, as PNG writes them.
class TdeExtMemStream : public platform::TMemoryStream {
 public:
  void WriteByte(uint8_t AByte);
  void WriteShort(int16_t AShort);
  void WriteUShort(uint16_t AUShort);
  void WriteLong(int32_t ALong);
  void WriteULong(uint32_t AULong);
  void WriteByteArray(std::span<const uint8_t> Values);
  void WriteUShortArray(std::span<const uint16_t> Values);
  void WriteULongArray(std::span<const uint32_t> Values);
  void WriteString(const std::string& AString);

  // Reads past the end give the bytes that were there, zeros for the rest.
  uint8_t ReadByte();
  int16_t ReadShort();
  uint16_t ReadUShort();
  int32_t ReadLong();
  uint32_t ReadULong();
  std::string ReadString(int32_t ALength);
  // Skips Offset bytes, then reads until Count bytes arrived or a read fails;
  // the result is the byte count of the last read.
  int64_t ReadByteArray(std::vector<uint8_t>& Buffer, int32_t Offset, int32_t Count);
  // Moves the position by ANumBytes within 0 … Size; the result is the distance moved.
  int64_t SkipBytes(int64_t ANumBytes);
  // Moves to the end and pads the stream with zeros to a multiple of 4 bytes.
  void PadTo4Bytes();

  int64_t PadSize() const { return FPadSize; }
  void SetPadSize(int64_t Value) { FPadSize = Value; }

 private:
  uint64_t ReadBigEndian(int Bytes);
  void WriteBigEndian(uint64_t Value, int Bytes);
  int64_t FPadSize = 0;
};

}  // namespace de

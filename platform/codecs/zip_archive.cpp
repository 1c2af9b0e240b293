#include "platform/codecs/zip_archive.h"

#include <zlib.h>

#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/codecs/zlib_codec.h"
#include "platform/runtime/byte_order.h"

namespace platform {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndSize = 22;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
// The date of every entry written: 1 January 1980, the format's first day, so
// that the same entries always give the same archive.
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

uint32_t Crc32(const std::string& Data) {
  uLong Crc = crc32(0, Z_NULL, 0);
  size_t Done = 0;
  while (Done < Data.size()) {
    const uInt Part = static_cast<uInt>(std::min<size_t>(Data.size() - Done, std::numeric_limits<uInt>::max()));
    Crc = crc32(Crc, reinterpret_cast<const Bytef*>(Data.data() + Done), Part);
    Done += Part;
  }
  return static_cast<uint32_t>(Crc);
}

// Raw deflate data of exactly Size bytes once inflated.
bool Inflate(std::string_view Data, uint32_t Size, std::string& Out) {
  TInflateOptions Options;
  Options.Format = TZlibFormat::zfRaw;
  Options.ExpectedSize = Size;
  Options.MaxSize = Size;
  TInflateResult Result = ZlibInflate(Data, Options);
  Out = std::move(Result.Data);
  return Result.End == TInflateEnd::ieComplete && Out.size() == Size;
}

// The offset of the end record: the last one whose comment reaches exactly to
// the end of the archive.
bool FindEnd(const std::string& Archive, size_t& At) {
  if (Archive.size() < kEndSize) return false;
  const size_t Lowest = Archive.size() - std::min<size_t>(Archive.size(), kEndSize + 0xFFFF);
  for (size_t Try = Archive.size() - kEndSize + 1; Try-- > Lowest;) {
    if (ReadLE32(Archive, Try) == kEndSignature && Try + kEndSize + ReadLE16(Archive, Try + 20) == Archive.size()) {
      At = Try;
      return true;
    }
  }
  return false;
}

// One entry whose central header starts at At; At moves past it.
bool ReadEntry(const std::string& Archive, size_t& At, size_t DirectoryEnd, TZipEntry& Entry) {
  if (At > DirectoryEnd || DirectoryEnd - At < kCentralHeaderSize || ReadLE32(Archive, At) != kCentralHeaderSignature)
    return false;
  const uint16_t Flags = ReadLE16(Archive, At + 8);
  const uint16_t Method = ReadLE16(Archive, At + 10);
  const uint32_t Crc = ReadLE32(Archive, At + 16);
  const uint32_t Packed = ReadLE32(Archive, At + 20);
  const uint32_t Size = ReadLE32(Archive, At + 24);
  const size_t NameLength = ReadLE16(Archive, At + 28);
  const size_t Trailer = NameLength + ReadLE16(Archive, At + 30) + ReadLE16(Archive, At + 32);
  const size_t Local = ReadLE32(Archive, At + 42);
  // No office package part comes near the decoders' cap; a larger one is taken for damage.
  if ((Flags & 1) != 0 || (Method != kStored && Method != kDeflated) || Size > kMaxDecodedSize) return false;
  if (DirectoryEnd - At - kCentralHeaderSize < Trailer) return false;
  Entry.Name = Archive.substr(At + kCentralHeaderSize, NameLength);
  At += kCentralHeaderSize + Trailer;
  if (Local > Archive.size() || Archive.size() - Local < kLocalHeaderSize) return false;
  if (ReadLE32(Archive, Local) != kLocalHeaderSignature) return false;
  const size_t Start = Local + kLocalHeaderSize + ReadLE16(Archive, Local + 26) + ReadLE16(Archive, Local + 28);
  if (Start > Archive.size() || Archive.size() - Start < Packed) return false;
  if (Method == kStored) {
    if (Packed != Size) return false;
    Entry.Data = Archive.substr(Start, Size);
  } else if (!Inflate(std::string_view(Archive).substr(Start, Packed), Size, Entry.Data)) {
    return false;
  }
  return Crc32(Entry.Data) == Crc;
}

}  // namespace

bool ReadZipArchive(const std::string& Archive, std::vector<TZipEntry>& Entries) {
  Entries.clear();
  size_t End = 0;
  if (!FindEnd(Archive, End)) return false;
  const uint16_t Count = ReadLE16(Archive, End + 10);
  const size_t DirectorySize = ReadLE32(Archive, End + 12);
  size_t At = ReadLE32(Archive, End + 16);
  // Archives spread over several disks are not office packages.
  if (ReadLE16(Archive, End + 4) != 0 || ReadLE16(Archive, End + 6) != 0 || ReadLE16(Archive, End + 8) != Count)
    return false;
  if (At > End || End - At < DirectorySize) return false;
  const size_t DirectoryEnd = At + DirectorySize;
  for (uint16_t I = 0; I < Count; ++I) {
    TZipEntry Entry;
    if (!ReadEntry(Archive, At, DirectoryEnd, Entry)) {
      Entries.clear();
      return false;
    }
    Entries.push_back(std::move(Entry));
  }
  return true;
}

std::string WriteZipArchive(const std::vector<TZipEntry>& Entries) {
  std::string Out;
  std::string Directory;
  for (const TZipEntry& Entry : Entries) {
    const std::string Packed = ZlibDeflate(Entry.Data, kDeflateDefault, TZlibFormat::zfRaw).value_or(std::string());
    const uint32_t Offset = static_cast<uint32_t>(Out.size());
    const uint32_t Crc = Crc32(Entry.Data);
    // The fields both headers share: version needed, flags, method, time,
    // date, checksum, sizes and the name's length.
    std::string Common;
    AppendLE16(Common, 20);
    AppendLE16(Common, 0);
    AppendLE16(Common, kDeflated);
    AppendLE16(Common, 0);
    AppendLE16(Common, kDosDate);
    AppendLE32(Common, Crc);
    AppendLE32(Common, static_cast<uint32_t>(Packed.size()));
    AppendLE32(Common, static_cast<uint32_t>(Entry.Data.size()));
    AppendLE16(Common, static_cast<uint32_t>(Entry.Name.size()));
    AppendLE32(Out, kLocalHeaderSignature);
    Out += Common;
    AppendLE16(Out, 0);
    Out += Entry.Name;
    Out += Packed;
    AppendLE32(Directory, kCentralHeaderSignature);
    AppendLE16(Directory, 20);
    Directory += Common;
    AppendLE16(Directory, 0);  // extra field
    AppendLE16(Directory, 0);  // comment
    AppendLE16(Directory, 0);  // disk
    AppendLE16(Directory, 0);  // internal attributes
    AppendLE32(Directory, 0);  // external attributes
    AppendLE32(Directory, Offset);
    Directory += Entry.Name;
  }
  const uint32_t DirectoryOffset = static_cast<uint32_t>(Out.size());
  Out += Directory;
  AppendLE32(Out, kEndSignature);
  AppendLE16(Out, 0);
  AppendLE16(Out, 0);
  AppendLE16(Out, static_cast<uint32_t>(Entries.size()));
  AppendLE16(Out, static_cast<uint32_t>(Entries.size()));
  AppendLE32(Out, static_cast<uint32_t>(Directory.size()));
  AppendLE32(Out, DirectoryOffset);
  AppendLE16(Out, 0);
  return Out;
}

}  // namespace platform

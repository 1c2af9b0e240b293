/*
 * Reads and writes whole ZIP archives in memory. Reading starts at the back: FindEnd locates the
 * end record, which points to the central directory, and ReadEntry takes one directory header at a
 * time and follows it to the local header and the data. Sizes and checksum come from the central
 * header, and one bad entry fails the whole archive. Writing collects the local entries and the
 * directory side by side in one pass, then joins them and adds the end record.
 */
#include "platform/zip_archive.h"

#include <zlib.h>

#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/zlib_codec.h"

namespace platform {

namespace {

// Numbers are little-endian in the archive, so this signature is stored as the bytes 50 4B 03 04.
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
// The sizes cover only the fixed part of each record; names, extra fields and comments follow it.
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndSize = 22;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
// The date of every entry written: 1 January 1980, the format's first day, so
// that the same entries always give the same archive.
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

// The casts to uint8_t keep a negative char from spreading its sign over the high byte. Nothing is
// checked here: the caller must know that At + 1 is inside S.
uint16_t Get16(const std::string& S, size_t At) {
  return static_cast<uint16_t>(static_cast<uint8_t>(S[At]) | static_cast<uint8_t>(S[At + 1]) << 8);
}

uint32_t Get32(const std::string& S, size_t At) {
  return static_cast<uint32_t>(Get16(S, At)) | static_cast<uint32_t>(Get16(S, At + 2)) << 16;
}

void Put16(std::string& S, uint32_t V) {
  S += static_cast<char>(V & 0xFF);
  S += static_cast<char>((V >> 8) & 0xFF);
}

void Put32(std::string& S, uint32_t V) {
  Put16(S, V & 0xFFFF);
  Put16(S, V >> 16);
}

uint32_t Crc32(const std::string& Data) {
  uLong Crc = crc32(0, Z_NULL, 0);
  size_t Done = 0;
  while (Done < Data.size()) {
    // zlib takes the length as uInt, so longer data goes through in parts, with the running
    // checksum carried along.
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
  // A stream that ends properly but yields another size than the header declares is refused too.
  return Result.End == TInflateEnd::ieComplete && Out.size() == Size;
}

// The offset of the end record: the last one whose comment reaches exactly to
// the end of the archive.
bool FindEnd(const std::string& Archive, size_t& At) {
  if (Archive.size() < kEndSize) return false;
  // The comment's length has 16 bits, so the record starts at most 22 + 65535 bytes before the
  // end. The min keeps the subtraction from wrapping in a shorter archive.
  const size_t Lowest = Archive.size() - std::min<size_t>(Archive.size(), kEndSize + 0xFFFF);
  // Starts one too high because Try-- compares before the body sees the lowered value: an archive
  // of 100 bytes is tried from 78 down to 0.
  for (size_t Try = Archive.size() - kEndSize + 1; Try-- > Lowest;) {
    if (Get32(Archive, Try) == kEndSignature && Try + kEndSize + Get16(Archive, Try + 20) == Archive.size()) {
      At = Try;
      return true;
    }
  }
  return false;
}

// One entry whose central header starts at At; At moves past it.
bool ReadEntry(const std::string& Archive, size_t& At, size_t DirectoryEnd, TZipEntry& Entry) {
  // The order matters: the first test keeps the unsigned subtraction from wrapping, the second
  // makes sure that the fixed header can be read.
  if (At > DirectoryEnd || DirectoryEnd - At < kCentralHeaderSize || Get32(Archive, At) != kCentralHeaderSignature)
    return false;
  // Bit 0 marks an encrypted entry, which is refused below.
  const uint16_t Flags = Get16(Archive, At + 8);
  const uint16_t Method = Get16(Archive, At + 10);
  const uint32_t Crc = Get32(Archive, At + 16);
  const uint32_t Packed = Get32(Archive, At + 20);
  const uint32_t Size = Get32(Archive, At + 24);
  const size_t NameLength = Get16(Archive, At + 28);
  // Lengths of the name, the extra field and the comment, all of which must be skipped to reach
  // the next header.
  const size_t Trailer = NameLength + Get16(Archive, At + 30) + Get16(Archive, At + 32);
  const size_t Local = Get32(Archive, At + 42);
  // No office package part comes near the decoders' cap; a larger one is taken for damage.
  if ((Flags & 1) != 0 || (Method != kStored && Method != kDeflated) || Size > kMaxDecodedSize) return false;
  if (DirectoryEnd - At - kCentralHeaderSize < Trailer) return false;
  Entry.Name = Archive.substr(At + kCentralHeaderSize, NameLength);
  At += kCentralHeaderSize + Trailer;
  if (Local > Archive.size() || Archive.size() - Local < kLocalHeaderSize) return false;
  if (Get32(Archive, Local) != kLocalHeaderSignature) return false;
  // The local header has its own name and extra field lengths, and the extra field may differ from
  // the directory's, so the data's start must be worked out from these.
  const size_t Start = Local + kLocalHeaderSize + Get16(Archive, Local + 26) + Get16(Archive, Local + 28);
  if (Start > Archive.size() || Archive.size() - Start < Packed) return false;
  if (Method == kStored) {
    if (Packed != Size) return false;
    Entry.Data = Archive.substr(Start, Size);
  } else if (!Inflate(std::string_view(Archive).substr(Start, Packed), Size, Entry.Data)) {
    return false;
  }
  // The checksum covers the unpacked data, so it is checked after inflating.
  return Crc32(Entry.Data) == Crc;
}

}  // namespace

// Gives all entries in directory order, or false and an empty list. An archive with no entries is
// read successfully.
bool ReadZipArchive(const std::string& Archive, std::vector<TZipEntry>& Entries) {
  Entries.clear();
  size_t End = 0;
  if (!FindEnd(Archive, End)) return false;
  const uint16_t Count = Get16(Archive, End + 10);
  const size_t DirectorySize = Get32(Archive, End + 12);
  size_t At = Get32(Archive, End + 16);
  // Archives spread over several disks are not office packages.
  if (Get16(Archive, End + 4) != 0 || Get16(Archive, End + 6) != 0 || Get16(Archive, End + 8) != Count) return false;
  // The directory must lie wholly before the end record; testing At first keeps End - At from
  // wrapping.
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
    // Taken before the local header is added, since the directory must point to that header's
    // first byte.
    const uint32_t Offset = static_cast<uint32_t>(Out.size());
    const uint32_t Crc = Crc32(Entry.Data);
    // The fields both headers share: version needed, flags, method, time,
    // date, checksum, sizes and the name's length.
    std::string Common;
    Put16(Common, 20);
    Put16(Common, 0);
    Put16(Common, kDeflated);
    Put16(Common, 0);
    Put16(Common, kDosDate);
    Put32(Common, Crc);
    Put32(Common, static_cast<uint32_t>(Packed.size()));
    Put32(Common, static_cast<uint32_t>(Entry.Data.size()));
    Put16(Common, static_cast<uint32_t>(Entry.Name.size()));
    // Common has 24 bytes, so the local header comes to 4 + 24 + 2 = 30 and the central one to 4 +
    // 2 + 24 + 16 = 46, the sizes the reader expects.
    Put32(Out, kLocalHeaderSignature);
    Out += Common;
    Put16(Out, 0);
    Out += Entry.Name;
    Out += Packed;
    Put32(Directory, kCentralHeaderSignature);
    // The version that made the entry, which only the central header has, ahead of the shared
    // fields.
    Put16(Directory, 20);
    Directory += Common;
    Put16(Directory, 0);  // extra field
    Put16(Directory, 0);  // comment
    Put16(Directory, 0);  // disk
    Put16(Directory, 0);  // internal attributes
    Put32(Directory, 0);  // external attributes
    Put32(Directory, Offset);
    Directory += Entry.Name;
  }
  // Must be taken before the directory is appended, while Out ends with the last entry's data.
  const uint32_t DirectoryOffset = static_cast<uint32_t>(Out.size());
  Out += Directory;
  Put32(Out, kEndSignature);
  Put16(Out, 0);
  Put16(Out, 0);
  // The count for this disk, then the total; ReadZipArchive requires them to be equal.
  Put16(Out, static_cast<uint32_t>(Entries.size()));
  Put16(Out, static_cast<uint32_t>(Entries.size()));
  Put32(Out, static_cast<uint32_t>(Directory.size()));
  Put32(Out, DirectoryOffset);
  // No archive comment, so FindEnd finds this record at its first try.
  Put16(Out, 0);
  return Out;
}

}  // namespace platform

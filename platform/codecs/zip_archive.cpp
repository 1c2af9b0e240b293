/*
 * Reads and writes ZIP archives, with one set of helpers building the headers for both writers.
 * Reading starts from the end record, follows the central directory and takes each entry's data
 * from behind its local header, with every offset checked against the bounds before use. Writing
 * deflates an entry first, because its header carries the checksum and packed size, and puts the
 * directory after all the entries. WriteZipArchive does this in memory. TZipSpool keeps the packed
 * bytes in a temporary file instead, and its sticky FGood flag makes Write refuse once any earlier
 * step has failed.
 */
#include "platform/codecs/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/codecs/zlib_codec.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/temp_file.h"

namespace platform {

namespace {

// Written low byte first, each signature starts with the letters PK.
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
// The sizes are those of the fixed parts, without name, extra field or comment. The local header
// is 4 bytes of signature, 24 from CommonFields and 2 for the extra field's length, 30 in all.
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndSize = 22;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
// The date of every entry written: 1 January 1980, the format's first day, so
// that the same entries always give the same archive.
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

// The checksum of Data, going on from that of the bytes before it.
uint32_t Crc32(std::string_view Data, uint32_t Before = 0) {
  // zlib takes a length of type uInt, which may be narrower than size_t, so long data goes in
  // parts. Empty data gives Before back unchanged.
  uLong crc = Before;
  size_t done = 0;
  while (done < Data.size()) {
    const uInt part = static_cast<uInt>(std::min<size_t>(Data.size() - done, std::numeric_limits<uInt>::max()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(Data.data() + done), part);
    done += part;
  }
  return static_cast<uint32_t>(crc);
}

// The fields both headers share: version needed, flags, method, time, date,
// checksum, sizes and the name's length.
std::string CommonFields(uint32_t Crc, uint64_t Packed, uint64_t Size, const std::string& Name) {
  std::string common;
  AppendLE16(common, 20);
  AppendLE16(common, 0);
  AppendLE16(common, kDeflated);
  AppendLE16(common, 0);
  AppendLE16(common, kDosDate);
  AppendLE32(common, Crc);
  AppendLE32(common, static_cast<uint32_t>(Packed));
  AppendLE32(common, static_cast<uint32_t>(Size));
  AppendLE16(common, static_cast<uint32_t>(Name.size()));
  return common;
}

// The zero is the extra field's length; the name follows directly, and the packed data must come
// straight after it.
std::string LocalHeader(const std::string& Common, const std::string& Name) {
  std::string out;
  AppendLE32(out, kLocalHeaderSignature);
  out += Common;
  AppendLE16(out, 0);
  out += Name;
  return out;
}

// Offset is where the entry's local header starts, counted from the start of the archive.
void AppendCentralHeader(const std::string& Common, const std::string& Name, uint64_t Offset, std::string& Directory) {
  AppendLE32(Directory, kCentralHeaderSignature);
  AppendLE16(Directory, 20);
  Directory += Common;
  AppendLE16(Directory, 0);  // extra field
  AppendLE16(Directory, 0);  // comment
  AppendLE16(Directory, 0);  // disk
  AppendLE16(Directory, 0);  // internal attributes
  AppendLE32(Directory, 0);  // external attributes
  AppendLE32(Directory, static_cast<uint32_t>(Offset));
  Directory += Name;
}

std::string EndRecord(size_t Count, size_t DirectorySize, uint64_t DirectoryOffset) {
  std::string out;
  AppendLE32(out, kEndSignature);
  AppendLE16(out, 0);
  AppendLE16(out, 0);
  // The count stands twice: entries on this disk and entries in total. ReadZipArchive requires the
  // two to agree.
  AppendLE16(out, static_cast<uint32_t>(Count));
  AppendLE16(out, static_cast<uint32_t>(Count));
  AppendLE32(out, static_cast<uint32_t>(DirectorySize));
  AppendLE32(out, static_cast<uint32_t>(DirectoryOffset));
  AppendLE16(out, 0);
  return out;
}

// A short write counts as a failure.
bool WriteAll(TFileHandle Out, std::string_view Bytes) {
  return FileWrite(Out, Bytes.data(), static_cast<int64_t>(Bytes.size())) == static_cast<int64_t>(Bytes.size());
}

// Raw deflate data of exactly Size bytes once inflated.
bool Inflate(std::string_view Data, uint32_t Size, std::string& Out) {
  TInflateOptions options;
  options.Format = TZlibFormat::zfRaw;
  // Size comes from the archive's directory and also serves as the output limit, so data that
  // unpacks to more than it declares is refused, as is data that gives less.
  options.ExpectedSize = Size;
  options.MaxSize = Size;
  TInflateResult result = ZlibInflate(Data, options);
  Out = std::move(result.Data);
  return result.End == TInflateEnd::ieComplete && Out.size() == Size;
}

// The offset of the end record: the last one whose comment reaches exactly to
// the end of the archive.
bool FindEnd(const std::string& Archive, size_t& At) {
  if (Archive.size() < kEndSize) return false;
  // An archive comment has at most 0xFFFF bytes, so the record cannot start before this point.
  const size_t lowest = Archive.size() - std::min<size_t>(Archive.size(), kEndSize + 0xFFFF);
  // The decrement sits in the test so that the unsigned index can reach 0 without wrapping inside
  // the loop. For 100 bytes the first start tried is 78. With a 5-byte comment the record is at
  // 73, as 73 + 22 + 5 = 100.
  for (size_t start = Archive.size() - kEndSize + 1; start-- > lowest;) {
    if (ReadLE32(Archive, start) == kEndSignature &&
        start + kEndSize + ReadLE16(Archive, start + 20) == Archive.size()) {
      At = start;
      return true;
    }
  }
  return false;
}

// One entry whose central header starts at At; At moves past it.
bool ReadEntry(const std::string& Archive, size_t& At, size_t DirectoryEnd, TZipEntry& Entry) {
  // At is compared with the end before the subtraction, which would otherwise wrap. The later
  // bounds checks follow the same pattern.
  if (At > DirectoryEnd || DirectoryEnd - At < kCentralHeaderSize || ReadLE32(Archive, At) != kCentralHeaderSignature)
    return false;
  const uint16_t flags = ReadLE16(Archive, At + 8);
  const uint16_t method = ReadLE16(Archive, At + 10);
  const uint32_t crc = ReadLE32(Archive, At + 16);
  const uint32_t packed = ReadLE32(Archive, At + 20);
  const uint32_t size = ReadLE32(Archive, At + 24);
  const size_t nameLength = ReadLE16(Archive, At + 28);
  // Name, extra field and comment lie between this header and the next.
  const size_t trailer = nameLength + ReadLE16(Archive, At + 30) + ReadLE16(Archive, At + 32);
  const size_t local = ReadLE32(Archive, At + 42);
  // No office package part comes near the decoders' cap; a larger one is taken for damage.
  if ((flags & 1) != 0 || (method != kStored && method != kDeflated) || size > kMaxDecodedSize) return false;
  if (DirectoryEnd - At - kCentralHeaderSize < trailer) return false;
  Entry.Name = Archive.substr(At + kCentralHeaderSize, nameLength);
  At += kCentralHeaderSize + trailer;
  if (local > Archive.size() || Archive.size() - local < kLocalHeaderSize) return false;
  if (ReadLE32(Archive, local) != kLocalHeaderSignature) return false;
  // The local header has its own name and extra field lengths, and the extra field may differ from
  // the central one, so the data's start is computed from these. The sizes, in contrast, are taken
  // from the central header.
  const size_t start = local + kLocalHeaderSize + ReadLE16(Archive, local + 26) + ReadLE16(Archive, local + 28);
  if (start > Archive.size() || Archive.size() - start < packed) return false;
  if (method == kStored) {
    if (packed != size) return false;
    Entry.Data = Archive.substr(start, size);
  } else if (!Inflate(std::string_view(Archive).substr(start, packed), size, Entry.Data)) {
    return false;
  }
  // On a mismatch Entry is already filled; ReadZipArchive throws it away together with the entries
  // read before.
  return Crc32(Entry.Data) == crc;
}

}  // namespace

bool ReadZipArchive(const std::string& Archive, std::vector<TZipEntry>& Entries) {
  Entries.clear();
  size_t end = 0;
  if (!FindEnd(Archive, end)) return false;
  const uint16_t count = ReadLE16(Archive, end + 10);
  const size_t directorySize = ReadLE32(Archive, end + 12);
  size_t at = ReadLE32(Archive, end + 16);
  // Archives spread over several disks are not office packages.
  if (ReadLE16(Archive, end + 4) != 0 || ReadLE16(Archive, end + 6) != 0 || ReadLE16(Archive, end + 8) != count)
    return false;
  // The directory must lie wholly in front of the end record.
  if (at > end || end - at < directorySize) return false;
  const size_t directoryEnd = at + directorySize;
  for (uint16_t i = 0; i < count; ++i) {
    TZipEntry entry;
    if (!ReadEntry(Archive, at, directoryEnd, entry)) {
      Entries.clear();
      return false;
    }
    Entries.push_back(std::move(entry));
  }
  return true;
}

std::string WriteZipArchive(const std::vector<TZipEntry>& Entries, const std::stop_token& Stop) {
  std::string out;
  std::string directory;
  for (const TZipEntry& entry : Entries) {
    if (Stop.stop_requested()) return {};
    const std::string packed = ZlibDeflate(entry.Data, kDeflateDefault, TZlibFormat::zfRaw).value_or(std::string());
    const std::string common = CommonFields(Crc32(entry.Data), packed.size(), entry.Data.size(), entry.Name);
    // This has to come before the local header is appended, while out.size() is still the offset
    // at which that header will start.
    AppendCentralHeader(common, entry.Name, out.size(), directory);
    out += LocalHeader(common, entry.Name);
    out += packed;
  }
  const uint64_t directoryOffset = out.size();
  out += directory;
  out += EndRecord(Entries.size(), directory.size(), directoryOffset);
  return out;
}

TZipSpool::TZipSpool() : FFile(CreateUnnamedTempFile()), FGood(FFile != kInvalidFileHandle) {}

TZipSpool::~TZipSpool() {
  if (FFile != kInvalidFileHandle) FileClose(FFile);
}

// Adds Packed at the end of the temporary file and notes its place in Entry. FSpooled advances
// even if the write failed; the places are then wrong, but FGood stays false and Write does not
// use them.
void TZipSpool::Spool(TEntry& Entry, const std::string& Packed) {
  if (Packed.empty()) return;
  // Write may have read from the file since the last piece.
  FGood = FGood && FileSeek(FFile, static_cast<int64_t>(FSpooled), TSeekOrigin::soBeginning) >= 0 &&
          WriteAll(FFile, Packed);
  // Pieces of the open entry need not be adjacent. If it spools 65540 bytes at 0 and Add then
  // spools 100, its next piece starts at 65640.
  Entry.Pieces.emplace_back(FSpooled, Packed.size());
  Entry.Packed += Packed.size();
  FSpooled += Packed.size();
}

size_t TZipSpool::Add(std::string Name, std::string_view Data) {
  TEntry entry;
  entry.Name = std::move(Name);
  entry.Crc = Crc32(Data);
  entry.Size = Data.size();
  Spool(entry, ZlibDeflate(Data, kDeflateDefault, TZlibFormat::zfRaw).value_or(std::string()));
  FEntries.push_back(std::move(entry));
  return FEntries.size() - 1;
}

// Starts a fresh entry, deflate stream and buffer. The entry gets its number, and can be written,
// only after Close.
void TZipSpool::Open(std::string Name) {
  FOpen = TEntry{};
  FOpen.Name = std::move(Name);
  FDeflate = std::make_unique<TZlibDeflateStream>(kDeflateDefault, TZlibFormat::zfRaw);
  FPacked.clear();
}

void TZipSpool::Append(std::string_view Data) {
  // Packed bytes go to the file in pieces of some size, so that the
  // directory of an entry stays short.
  static constexpr size_t kPiece = 64 * 1024;
  FOpen.Crc = Crc32(Data, FOpen.Crc);
  FOpen.Size += Data.size();
  // The stream's call stands first so that it runs even when FGood is already false. Close does
  // the same with Finish.
  FGood = FDeflate->Append(Data, FPacked) && FGood;
  if (FPacked.size() < kPiece) return;
  Spool(FOpen, FPacked);
  FPacked.clear();
}

// Needs a preceding Open, as FDeflate is null otherwise. Finish delivers what the stream still
// holds, so the last piece can be spooled only after it.
size_t TZipSpool::Close() {
  FGood = FDeflate->Finish(FPacked) && FGood;
  Spool(FOpen, FPacked);
  // Assigning a new string, unlike clear(), can give the buffer's memory back.
  FPacked = std::string();
  FDeflate.reset();
  FEntries.push_back(std::move(FOpen));
  return FEntries.size() - 1;
}

bool TZipSpool::CopyPacked(const TEntry& Entry, TFileHandle Out) {
  std::string buffer;
  for (const auto& [at, length] : Entry.Pieces) {
    for (uint64_t done = 0; done < length;) {
      // At most 1 MiB is held at a time: a piece of 2.5 MiB is copied in three rounds, the last of
      // half a MiB.
      buffer.resize(static_cast<size_t>(std::min<uint64_t>(length - done, 1 << 20)));
      if (FileSeek(FFile, static_cast<int64_t>(at + done), TSeekOrigin::soBeginning) < 0) return false;
      if (FileRead(FFile, buffer.data(), static_cast<int64_t>(buffer.size())) != static_cast<int64_t>(buffer.size()))
        return false;
      if (!WriteAll(Out, buffer)) return false;
      done += buffer.size();
    }
  }
  return true;
}

bool TZipSpool::Write(const std::vector<size_t>& Order, TFileHandle Out, const std::stop_token& Stop) {
  if (!FGood) return false;
  std::string directory;
  // Offsets count from the first byte written here, so Out should stand where the archive is to
  // begin.
  uint64_t offset = 0;
  for (const size_t index : Order) {
    // Order may leave entries out, but a number that was not given out ends the writing. Out may
    // by then hold part of the archive.
    if (Stop.stop_requested() || index >= FEntries.size()) return false;
    const TEntry& entry = FEntries[index];
    const std::string common = CommonFields(entry.Crc, entry.Packed, entry.Size, entry.Name);
    AppendCentralHeader(common, entry.Name, offset, directory);
    const std::string header = LocalHeader(common, entry.Name);
    if (!WriteAll(Out, header) || !CopyPacked(entry, Out)) return false;
    // Name and header length are both in header, so the sum is the start of the next local header.
    offset += header.size() + entry.Packed;
  }
  return WriteAll(Out, directory) && WriteAll(Out, EndRecord(Order.size(), directory.size(), offset));
}

}  // namespace platform

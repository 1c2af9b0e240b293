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
  uLong crc = crc32(0, Z_NULL, 0);
  size_t done = 0;
  while (done < Data.size()) {
    const uInt part = static_cast<uInt>(std::min<size_t>(Data.size() - done, std::numeric_limits<uInt>::max()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(Data.data() + done), part);
    done += part;
  }
  return static_cast<uint32_t>(crc);
}

// Raw deflate data of exactly Size bytes once inflated.
bool Inflate(std::string_view Data, uint32_t Size, std::string& Out) {
  TInflateOptions options;
  options.Format = TZlibFormat::zfRaw;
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
  const size_t lowest = Archive.size() - std::min<size_t>(Archive.size(), kEndSize + 0xFFFF);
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
  if (At > DirectoryEnd || DirectoryEnd - At < kCentralHeaderSize || ReadLE32(Archive, At) != kCentralHeaderSignature)
    return false;
  const uint16_t flags = ReadLE16(Archive, At + 8);
  const uint16_t method = ReadLE16(Archive, At + 10);
  const uint32_t crc = ReadLE32(Archive, At + 16);
  const uint32_t packed = ReadLE32(Archive, At + 20);
  const uint32_t size = ReadLE32(Archive, At + 24);
  const size_t nameLength = ReadLE16(Archive, At + 28);
  const size_t trailer = nameLength + ReadLE16(Archive, At + 30) + ReadLE16(Archive, At + 32);
  const size_t local = ReadLE32(Archive, At + 42);
  // No office package part comes near the decoders' cap; a larger one is taken for damage.
  if ((flags & 1) != 0 || (method != kStored && method != kDeflated) || size > kMaxDecodedSize) return false;
  if (DirectoryEnd - At - kCentralHeaderSize < trailer) return false;
  Entry.Name = Archive.substr(At + kCentralHeaderSize, nameLength);
  At += kCentralHeaderSize + trailer;
  if (local > Archive.size() || Archive.size() - local < kLocalHeaderSize) return false;
  if (ReadLE32(Archive, local) != kLocalHeaderSignature) return false;
  const size_t start = local + kLocalHeaderSize + ReadLE16(Archive, local + 26) + ReadLE16(Archive, local + 28);
  if (start > Archive.size() || Archive.size() - start < packed) return false;
  if (method == kStored) {
    if (packed != size) return false;
    Entry.Data = Archive.substr(start, size);
  } else if (!Inflate(std::string_view(Archive).substr(start, packed), size, Entry.Data)) {
    return false;
  }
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
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = Crc32(entry.Data);
    // The fields both headers share: version needed, flags, method, time,
    // date, checksum, sizes and the name's length.
    std::string common;
    AppendLE16(common, 20);
    AppendLE16(common, 0);
    AppendLE16(common, kDeflated);
    AppendLE16(common, 0);
    AppendLE16(common, kDosDate);
    AppendLE32(common, crc);
    AppendLE32(common, static_cast<uint32_t>(packed.size()));
    AppendLE32(common, static_cast<uint32_t>(entry.Data.size()));
    AppendLE16(common, static_cast<uint32_t>(entry.Name.size()));
    AppendLE32(out, kLocalHeaderSignature);
    out += common;
    AppendLE16(out, 0);
    out += entry.Name;
    out += packed;
    AppendLE32(directory, kCentralHeaderSignature);
    AppendLE16(directory, 20);
    directory += common;
    AppendLE16(directory, 0);  // extra field
    AppendLE16(directory, 0);  // comment
    AppendLE16(directory, 0);  // disk
    AppendLE16(directory, 0);  // internal attributes
    AppendLE32(directory, 0);  // external attributes
    AppendLE32(directory, offset);
    directory += entry.Name;
  }
  const uint32_t directoryOffset = static_cast<uint32_t>(out.size());
  out += directory;
  AppendLE32(out, kEndSignature);
  AppendLE16(out, 0);
  AppendLE16(out, 0);
  AppendLE16(out, static_cast<uint32_t>(Entries.size()));
  AppendLE16(out, static_cast<uint32_t>(Entries.size()));
  AppendLE32(out, static_cast<uint32_t>(directory.size()));
  AppendLE32(out, directoryOffset);
  AppendLE16(out, 0);
  return out;
}

}  // namespace platform

/*
 * Returns the size or the bytes of a font, whole or one table at a time, from a file or from
 * memory. A request first goes through ReadDirectory, which finds the font by index and checks its
 * table records against the source's size. A plain font is then copied as it stands, while a
 * collection member is rebuilt by BuildStandalone, as its tables lie anywhere in the collection.
 * Sizes are reported in full, but data above MaxFontDataSize comes back empty.
 */
#include "platform/runtime/font_data.h"

#include "platform/runtime/byte_order.h"

#include <fstream>
#include <optional>
#include <vector>

namespace platform {

namespace {

constexpr uint32_t kCollectionTag = 0x74746366;  // "ttcf"
constexpr uint32_t kHeadTag = 0x68656164;        // "head"
constexpr uint32_t kChecksumMagic = 0xB1B0AFBA;
constexpr uint64_t kOffsetTableSize = 12;
constexpr uint64_t kTableRecordSize = 16;
// Byte position, inside the head table, of the checksum adjustment that BuildStandalone
// recomputes.
constexpr uint64_t kHeadAdjustmentPos = 8;

// Random access to the bytes of a font file, in memory or on disk.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Appends Length bytes from Offset to Out; false when they are not all there.
  virtual bool Read(uint64_t Offset, uint64_t Length, std::string& Out) = 0;
};

class TMemorySource final : public TByteSource {
 public:
  explicit TMemorySource(std::string_view Data) : FData(Data) {}
  uint64_t Size() const override { return FData.size(); }
  bool Read(uint64_t Offset, uint64_t Length, std::string& Out) override {
    // Compared by subtraction because Offset + Length could wrap around. With 100 bytes, offset 90
    // and length 20, 20 exceeds the remaining 10 and the read is refused.
    if (Offset > FData.size() || Length > FData.size() - Offset) return false;
    Out.append(FData.substr(Offset, Length));
    return true;
  }

 private:
  std::string_view FData;
};

class TFileSource final : public TByteSource {
 public:
  // A file that cannot be opened or measured keeps size 0, so ReadDirectory finds no font in it.
  explicit TFileSource(const std::string& Path) : FFile(Path, std::ios::binary) {
    if (FFile.seekg(0, std::ios::end)) {
      const std::streamoff end = FFile.tellg();
      if (end > 0) FSize = static_cast<uint64_t>(end);
    }
  }
  uint64_t Size() const override { return FSize; }
  bool Read(uint64_t Offset, uint64_t Length, std::string& Out) override {
    if (Offset > FSize || Length > FSize - Offset) return false;
    const size_t start = Out.size();
    Out.resize(start + Length);
    // A failure state left by an earlier read would make seekg fail as well.
    FFile.clear();
    if (FFile.seekg(static_cast<std::streamoff>(Offset)) &&
        FFile.read(Out.data() + start, static_cast<std::streamsize>(Length)))
      return true;
    // Drops the bytes added above, so a failed read leaves Out at its former length.
    Out.resize(start);
    return false;
  }

 private:
  std::ifstream FFile;
  uint64_t FSize = 0;
};

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
uint64_t Pad4(uint64_t N) { return (N + 3) & ~uint64_t{3}; }

struct TTableRecord {
  uint32_t Tag = 0;
  uint32_t CheckSum = 0;
  uint32_t Offset = 0;  // from the start of the file
  uint32_t Length = 0;
};

struct TFontDirectory {
  // Tells DataSize and Data whether the whole font is the file itself or has to be assembled.
  bool InCollection = false;
  uint32_t Version = 0;
  std::vector<TTableRecord> Tables;
};

// Where the offset table of font Index starts; nothing when the file has no
// such font.
std::optional<uint64_t> OffsetTablePos(TByteSource& Source, uint32_t Index, bool& InCollection) {
  std::string head;
  if (!Source.Read(0, kOffsetTableSize, head)) return std::nullopt;
  InCollection = ReadBE32(head, 0) == kCollectionTag;
  if (!InCollection) {
    // A file that is not a collection holds one font, number 0.
    if (Index != 0) return std::nullopt;
    return 0;
  }
  const uint32_t count = ReadBE32(head, 8);
  std::string entry;
  // The offsets of the members follow the 12-byte header, 4 bytes each, so the entry of member 2
  // is at byte 20.
  if (Index >= count || !Source.Read(kOffsetTableSize + uint64_t{4} * Index, 4, entry)) return std::nullopt;
  return ReadBE32(entry, 0);
}

// The table records of font Index, each checked to lie inside the file.
std::optional<TFontDirectory> ReadDirectory(TByteSource& Source, uint32_t Index) {
  TFontDirectory dir;
  const std::optional<uint64_t> pos = OffsetTablePos(Source, Index, dir.InCollection);
  std::string table;
  if (!pos || !Source.Read(*pos, kOffsetTableSize, table)) return std::nullopt;
  dir.Version = ReadBE32(table, 0);
  if (dir.Version == kCollectionTag) return std::nullopt;  // a collection inside a collection
  const uint16_t count = ReadBE16(table, 4);
  std::string records;
  // Read before the vector is reserved, so a count larger than the file can hold fails here.
  if (!Source.Read(*pos + kOffsetTableSize, count * kTableRecordSize, records)) return std::nullopt;
  dir.Tables.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = i * kTableRecordSize;
    TTableRecord record{ReadBE32(records, at), ReadBE32(records, at + 4), ReadBE32(records, at + 8),
                        ReadBE32(records, at + 12)};
    // Added in 64 bits, since two 32-bit values could wrap and pass the check.
    if (uint64_t{record.Offset} + record.Length > Source.Size()) return std::nullopt;
    dir.Tables.push_back(record);
  }
  return dir;
}

// Has to agree with the layout BuildStandalone writes: tables of 5 and 8 bytes give 12 + 32 + 8 +
// 8 = 60. Records may share bytes of the file, so the result can exceed the file's size; callers
// compare it with MaxFontDataSize before building.
uint64_t StandaloneSize(const TFontDirectory& Dir) {
  uint64_t size = kOffsetTableSize + Dir.Tables.size() * kTableRecordSize;
  for (const TTableRecord& table : Dir.Tables) size += Pad4(table.Length);
  return size;
}

// The sum wraps modulo 2^32, as sfnt checksums do. Up to three trailing bytes would be left out,
// but BuildStandalone passes data padded to whole words.
uint32_t SumOfWords(std::string_view Data) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 4 <= Data.size(); i += 4) sum += ReadBE32(Data, i);
  return sum;
}

// The three fields after the count describe a binary search over the records, based on the largest
// power of two not above the count. For 10 tables the power is 8, so the range is 128, the
// selector 3 and the remainder 160 - 128 = 32.
void WriteOffsetTable(std::string& Out, const TFontDirectory& Dir) {
  const uint16_t count = static_cast<uint16_t>(Dir.Tables.size());
  uint16_t power = 1;
  uint16_t selector = 0;
  while (count > 0 && power * 2 <= count) {
    power = static_cast<uint16_t>(power * 2);
    ++selector;
  }
  const uint16_t range = count > 0 ? static_cast<uint16_t>(power * kTableRecordSize) : 0;
  AppendBE32(Out, Dir.Version);
  AppendBE16(Out, count);
  AppendBE16(Out, range);
  AppendBE16(Out, count > 0 ? selector : 0);
  AppendBE16(Out, static_cast<uint16_t>(count * kTableRecordSize - range));
}

// A font of its own from a collection member's tables, in the order of its
// directory.
std::string BuildStandalone(TByteSource& Source, const TFontDirectory& Dir) {
  std::string out;
  out.reserve(StandaloneSize(Dir));
  WriteOffsetTable(out, Dir);
  // The first table follows the directory, at byte 44 for two tables. This loop and the copying
  // loop below must walk the tables in the same order with the same padding, or the offsets
  // written here point to the wrong data.
  uint64_t offset = kOffsetTableSize + Dir.Tables.size() * kTableRecordSize;
  for (const TTableRecord& table : Dir.Tables) {
    AppendBE32(out, table.Tag);
    AppendBE32(out, table.CheckSum);
    AppendBE32(out, static_cast<uint32_t>(offset));
    AppendBE32(out, table.Length);
    offset += Pad4(table.Length);
  }
  std::optional<size_t> headPos;
  for (const TTableRecord& table : Dir.Tables) {
    // Noted before the table is appended, while the end of out is still its start. A head table
    // too short to hold the adjustment field is copied unchanged.
    if (table.Tag == kHeadTag && table.Length >= kHeadAdjustmentPos + 4) headPos = out.size();
    if (!Source.Read(table.Offset, table.Length, out)) return {};
    out.resize(Pad4(out.size()), '\0');
  }
  if (headPos) {
    // The field is part of the data being summed, so its old value must be cleared first. Storing
    // the constant minus that sum makes all words of the finished font add up to kChecksumMagic,
    // with unsigned wraparound intended.
    WriteBE32(out, *headPos + kHeadAdjustmentPos, 0);
    WriteBE32(out, *headPos + kHeadAdjustmentPos, kChecksumMagic - SumOfWords(out));
  }
  return out;
}

std::optional<uint32_t> TagOf(std::string_view Table) {
  if (Table.size() != 4) return std::nullopt;
  return ReadBE32(Table, 0);
}

// The first record wins if a tag is repeated. The pointer refers into Dir and is valid only as
// long as Dir is.
const TTableRecord* FindTable(const TFontDirectory& Dir, uint32_t Tag) {
  for (const TTableRecord& table : Dir.Tables) {
    if (table.Tag == Tag) return &table;
  }
  return nullptr;
}

// An empty Table asks for the whole font. The result is 0 for an unreadable font, a tag that is
// not four bytes long or a table the font lacks, so an empty table looks the same as an absent
// one.
uint64_t DataSize(TByteSource& Source, uint32_t Index, std::string_view Table) {
  const std::optional<TFontDirectory> dir = ReadDirectory(Source, Index);
  if (!dir) return 0;
  if (Table.empty()) return dir->InCollection ? StandaloneSize(*dir) : Source.Size();
  const std::optional<uint32_t> tag = TagOf(Table);
  const TTableRecord* record = tag ? FindTable(*dir, *tag) : nullptr;
  return record != nullptr ? record->Length : 0;
}

// Selects the same bytes that DataSize measures, but returns an empty string when they exceed
// MaxFontDataSize or cannot be read completely.
std::string Data(TByteSource& Source, uint32_t Index, std::string_view Table) {
  const std::optional<TFontDirectory> dir = ReadDirectory(Source, Index);
  std::string out;
  if (!dir) return out;
  if (Table.empty()) {
    if (dir->InCollection) {
      if (StandaloneSize(*dir) <= MaxFontDataSize) out = BuildStandalone(Source, *dir);
    } else if (Source.Size() <= MaxFontDataSize && !Source.Read(0, Source.Size(), out)) {
      out.clear();
    }
    return out;
  }
  const std::optional<uint32_t> tag = TagOf(Table);
  const TTableRecord* record = tag ? FindTable(*dir, *tag) : nullptr;
  if (record != nullptr && record->Length <= MaxFontDataSize && !Source.Read(record->Offset, record->Length, out))
    out.clear();
  return out;
}

}  // namespace

// Answers for collections only: a plain font gives an empty string, even for index 0.
std::string ExtractCollectionMember(std::string_view Data, uint32_t Index) {
  TMemorySource source(Data);
  const std::optional<TFontDirectory> dir = ReadDirectory(source, Index);
  if (!dir || !dir->InCollection || StandaloneSize(*dir) > MaxFontDataSize) return {};
  return BuildStandalone(source, *dir);
}

uint64_t FontDataSize(const FontFile& File, std::string_view Table) {
  TFileSource source(File.Path);
  return DataSize(source, File.Index, Table);
}

std::string GetFontData(const FontFile& File, std::string_view Table) {
  TFileSource source(File.Path);
  return Data(source, File.Index, Table);
}

uint64_t FontDataSize(const Font& F, std::string_view Table) {
  const std::optional<FontFile> file = MatchFont(F);
  return file ? FontDataSize(*file, Table) : 0;
}

std::string GetFontData(const Font& F, std::string_view Table) {
  const std::optional<FontFile> file = MatchFont(F);
  return file ? GetFontData(*file, Table) : std::string();
}

// The font is matched once, so Size and the data concern the same file. MaxBytes is exclusive: a
// font of 100 bytes with a limit of 100 yields no data, yet Size is still 100, which tells the
// caller that the font was found but is too large.
std::string GetFontDataBelow(const Font& F, uint64_t MaxBytes, uint64_t& Size) {
  Size = 0;
  const std::optional<FontFile> file = MatchFont(F);
  if (!file) return {};
  TFileSource source(file->Path);
  Size = DataSize(source, file->Index, {});
  return Size > 0 && Size < MaxBytes ? Data(source, file->Index, {}) : std::string();
}

}  // namespace platform

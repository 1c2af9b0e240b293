/*
 * Decodes a TrueType or OpenType font held as one byte string, turning its tables into numbers,
 * names and glyph outlines. Loading copies the stream into FData, reads the table directory, then
 * fills one structure per table in a fixed order, because later tables are sized or scaled by
 * values from earlier ones. The queries afterwards answer from those structures, except that
 * outlines, CFF data and the font name are decoded from FData on request. Glyph names are kept as
 * views into FData or into the standard name list, so FData must stay unchanged between loads.
 */
#include "pdf/fonts/truetype_parser.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace pdf {

namespace {

// A font program is never larger than the largest decoded stream.
constexpr int64_t kMaxFontSize = int64_t{256} << 20;
// Components beyond this many in one glyph are dropped; real fonts use a few.
constexpr size_t kMaxComponents = 1024;
// Work allowed for all character maps of a font, counted in segments read and
// codes stored, so that subtables that overlap or repeat cannot blow up; and
// the codes of one subtable, which maps each 16-bit code at most once.
constexpr size_t kCmapBudget = size_t{1} << 20;
constexpr size_t kMaxSubtableCodes = size_t{1} << 16;
// A flag byte with its repeat count describes at most 256 points.
constexpr uint64_t kMaxPointsPerByte = 128;

// Version 1.0 as a 16.16 fixed-point number, accepted for the font itself and required of the hhea
// table.
constexpr uint32_t kVersion1 = 0x00010000;

// clang-format off
const std::array<const char*, 258> kMacGlyphNames = {
    ".notdef", ".null", "nonmarkingreturn", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent",
    "ampersand", "quotesingle", "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
    "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less",
    "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft", "backslash", "bracketright",
    "asciicircum", "underscore", "grave", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde",
    "Adieresis", "Aring", "Ccedilla", "Eacute", "Ntilde", "Odieresis", "Udieresis", "aacute", "agrave",
    "acircumflex", "adieresis", "atilde", "aring", "ccedilla", "eacute", "egrave", "ecircumflex", "edieresis",
    "iacute", "igrave", "icircumflex", "idieresis", "ntilde", "oacute", "ograve", "ocircumflex", "odieresis",
    "otilde", "uacute", "ugrave", "ucircumflex", "udieresis", "dagger", "degree", "cent", "sterling", "section",
    "bullet", "paragraph", "germandbls", "registered", "copyright", "trademark", "acute", "dieresis", "notequal",
    "AE", "Oslash", "infinity", "plusminus", "lessequal", "greaterequal", "yen", "mu", "partialdiff", "summation",
    "product", "pi", "integral", "ordfeminine", "ordmasculine", "Omega", "ae", "oslash", "questiondown",
    "exclamdown", "logicalnot", "radical", "florin", "approxequal", "Delta", "guillemotleft", "guillemotright",
    "ellipsis", "nonbreakingspace", "Agrave", "Atilde", "Otilde", "OE", "oe", "endash", "emdash", "quotedblleft",
    "quotedblright", "quoteleft", "quoteright", "divide", "lozenge", "ydieresis", "Ydieresis", "fraction",
    "currency", "guilsinglleft", "guilsinglright", "fi", "fl", "daggerdbl", "periodcentered", "quotesinglbase",
    "quotedblbase", "perthousand", "Acircumflex", "Ecircumflex", "Aacute", "Edieresis", "Egrave", "Iacute",
    "Icircumflex", "Idieresis", "Igrave", "Oacute", "Ocircumflex", "apple", "Ograve", "Uacute", "Ucircumflex",
    "Ugrave", "dotlessi", "circumflex", "tilde", "macron", "breve", "dotaccent", "ring", "cedilla", "hungarumlaut",
    "ogonek", "caron", "Lslash", "lslash", "Scaron", "scaron", "Zcaron", "zcaron", "brokenbar", "Eth", "eth",
    "Yacute", "yacute", "Thorn", "thorn", "minus", "multiply", "onesuperior", "twosuperior", "threesuperior",
    "onehalf", "onequarter", "threequarters", "franc", "Gbreve", "gbreve", "Idotaccent", "Scedilla", "scedilla",
    "Cacute", "cacute", "Ccaron", "ccaron", "dcroat"};
// clang-format on

const std::vector<std::string>& MacGlyphNames() {
  // Built once on first use and kept until the program ends, which lets the post table store views
  // of these strings without owning them.
  static const std::vector<std::string> names(kMacGlyphNames.begin(), kMacGlyphNames.end());
  return names;
}

// Font units to 1/1000 em, cut towards zero.
int32_t ToThousandths(int32_t Value, uint16_t UnitsPerEm) { return Value * 1000 / UnitsPerEm; }

int32_t ClampToInt32(int64_t Value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// One axis of a simple glyph's points. Each is a delta from the previous
// point: with ShortBit one unsigned byte whose sign SameBit gives (set =
// positive); without it a signed word, unless SameBit says the value repeats.
template <class Reader>
void ReadCoordinates(Reader& R, TPDFTTglyfTable& Glyph, uint8_t ShortBit, uint8_t SameBit, int32_t TPDFTTPoint::*Axis) {
  // The running position starts at 0, so the first delta is also the first point's coordinate.
  // Flags and Points must already have the same length.
  int64_t value = 0;
  for (size_t i = 0; i < Glyph.Points.size(); ++i) {
    const uint8_t flag = Glyph.Flags[i];
    // With ShortBit 2 and SameBit 16, flag 18 and byte 5 add 5, flag 2 and byte 5 subtract 5, flag
    // 16 consumes nothing and keeps the value, and flag 0 reads a signed word.
    if ((flag & ShortBit) != 0) {
      const int32_t delta = R.ReadByte();
      value += (flag & SameBit) != 0 ? delta : -delta;
    } else if ((flag & SameBit) == 0) {
      value += R.ReadShort();
    }
    Glyph.Points[i].*Axis = ClampToInt32(value);
  }
}

}  // namespace

// An index outside 0..257 gives a shared empty string, so the returned reference is valid for
// whatever index a font supplies.
const std::string& StandardMacGlyphName(int32_t Index) {
  static const std::string none;
  const auto& names = MacGlyphNames();
  return Index >= 0 && Index < static_cast<int32_t>(names.size()) ? names[static_cast<size_t>(Index)] : none;
}

// Big-endian reads over the font's bytes; every read past the end gives 0 and
// still advances, so that a truncated table reads as zeros.
class TPDFTrueTypeParser::Reader {
 public:
  // Keeps only a view, so the string behind it must neither be resized nor destroyed while the
  // reader is in use.
  explicit Reader(std::string_view Data) : FData(Data) {}

  // A position past the end is allowed. It is 64 bits wide so that a table start plus a 32-bit
  // offset from the font cannot wrap round to a valid place.
  void Seek(uint64_t Position) { FPosition = Position; }
  void Skip(uint64_t Count) { FPosition += Count; }
  uint64_t Position() const { return FPosition; }
  bool AtEnd() const { return FPosition >= FData.size(); }
  // The end test comes first because the position may exceed the size, and the unsigned
  // subtraction would then give a huge count.
  uint64_t Remaining() const { return AtEnd() ? 0 : FData.size() - FPosition; }

  uint8_t ReadByte() {
    const uint8_t value = AtEnd() ? 0 : static_cast<uint8_t>(FData[FPosition]);
    ++FPosition;
    return value;
  }
  int8_t ReadChar() { return static_cast<int8_t>(ReadByte()); }
  uint16_t ReadUShort() {
    // The high byte is read in its own statement because the operands of | have no fixed
    // evaluation order. Bytes 01 02 give 0x0102, or 258.
    const uint16_t high = ReadByte();
    return static_cast<uint16_t>(high << 8 | ReadByte());
  }
  int16_t ReadShort() { return static_cast<int16_t>(ReadUShort()); }
  uint32_t ReadULong() {
    // Held as 32 bits unsigned so that shifting a word of 0x8000 or more by 16 does not overflow a
    // signed int.
    const uint32_t high = ReadUShort();
    return high << 16 | ReadUShort();
  }
  double ReadFixed() { return ReadULong() / 65536.0; }
  // The top two bits are the signed integer part, the low 14 the fraction.
  double ReadF2Dot14() { return ReadShort() / 16384.0; }
  // The next Count bytes as a view of the data, cut at its end.
  std::string_view ViewBytes(uint64_t Count) {
    std::string_view result;
    if (!AtEnd()) result = FData.substr(FPosition, std::min<uint64_t>(Count, Remaining()));
    FPosition += Count;
    return result;
  }

  // Like ViewBytes, but returns a copy that stays valid after the font's bytes are replaced.
  std::string ReadBytes(uint64_t Count) {
    std::string result;
    if (!AtEnd()) result.assign(FData.substr(FPosition, std::min<uint64_t>(Count, Remaining())));
    FPosition += Count;
    return result;
  }

 private:
  std::string_view FData;
  uint64_t FPosition = 0;
};

// Drops what the previous load produced, but leaves OnlyTables and TableOffset alone: they are
// settings and still apply to the load that follows. A FGlyfStart of -1 means that there is no
// glyf table, and GetGlyphData then returns empty glyphs.
void TPDFTrueTypeParser::Reset() {
  FData.clear();
  FOffsetTable = {};
  FTableDirectory.clear();
  FmaxpTable = {};
  FheadTable = {};
  FGlyphOffsets.clear();
  FGlyfStart = -1;
  FpostTable = {};
  FPostIndex.clear();
  FcmapTable = {};
  FhheaTable = {};
  FhmtxTable = {};
  FFontName.clear();
}

void TPDFTrueTypeParser::LoadFromStream(platform::TStream& Stream) {
  Reset();
  const int64_t size = Stream.GetSize();
  // A stream of unusable size leaves the parser in its reset state instead of raising an error.
  if (size <= 0 || size > kMaxFontSize) return;
  FData.resize(static_cast<size_t>(size));
  Stream.SetPosition(0);
  // The buffer is cut to the number of bytes really delivered, and a negative result counts as
  // none, so the zeros from the first resize are not taken for font data.
  FData.resize(static_cast<size_t>(std::max<int64_t>(0, Stream.Read(FData.data(), size))));
  // Created only after the last resize, since the reader's view would not follow a buffer that
  // moves or shrinks.
  Reader r(FData);
  if (!ReadDirectory(r) || OnlyTables) return;
  // The order matters: head gives the em size and the loca format, maxp the glyph count that loca,
  // post and cmap use, and hhea the number of widths that hmtx holds.
  ReadHeadTable(r);
  ReadMaxpTable(r);
  ReadLocaTable(r);
  const int32_t glyf = FindTable("glyf");
  // Only the start of glyf is remembered here; GetGlyphData adds a glyph's loca offset to it and
  // decodes that glyph when asked.
  if (glyf >= 0) FGlyfStart = FTableDirectory[static_cast<size_t>(glyf)].offset;
  ReadPostTable(r);
  ReadCmapTable(r);
  ReadHheaTable(r);
  ReadHmtxTable(r);
  IndexPostNames();
}

void TPDFTrueTypeParser::LoadFromString(const std::string& Source) {
  platform::TMemoryStream stream;
  stream.LoadFromString(Source);
  LoadFromStream(stream);
}

void TPDFTrueTypeParser::LoadTablesFromStream(platform::TStream& Stream) {
  // Must be set before the load, because LoadFromStream tests it right after the directory and
  // then skips the other tables.
  OnlyTables = true;
  LoadFromStream(Stream);
}

// Returns false for an unknown signature, and loading then stops with an empty directory. On
// success the reader stands behind the last entry read.
bool TPDFTrueTypeParser::ReadDirectory(Reader& R) {
  const uint32_t version = R.ReadULong();
  const std::string tag = FData.substr(0, 4);
  if (version != kVersion1 && tag != "true" && tag != "typ1" && tag != "OTTO") return false;
  FOffsetTable.snftVersion = version / 65536.0;
  FOffsetTable.numTables = R.ReadUShort();
  FOffsetTable.searchRange = R.ReadUShort();
  FOffsetTable.entrySelector = R.ReadUShort();
  FOffsetTable.rangeShift = R.ReadUShort();
  // The end test keeps a truncated font that claims up to 65535 tables from filling the directory
  // with zero entries.
  for (uint16_t i = 0; i < FOffsetTable.numTables && !R.AtEnd(); ++i) {
    TPDFTTDirectoryEntry entry;
    entry.tag = R.ReadULong();
    // Takes the tag's bytes from the highest down: 0x68656164 becomes "head".
    for (int shift = 24; shift >= 0; shift -= 8) entry.tagName += static_cast<char>(entry.tag >> shift & 0xFF);
    entry.checkSum = R.ReadULong();
    // Remembers where the offset field itself lies, so that ShiftTableOffsets can overwrite it
    // later. For the first entry this is 20: a 12-byte header, then the tag and the checksum.
    entry.readPosition = static_cast<int64_t>(R.Position());
    // Turns the stored offset into a position within FData: with a TableOffset of 1000, a stored
    // 1300 becomes 300.
    entry.offset = R.ReadULong() - TableOffset;
    entry.length = R.ReadULong();
    FTableDirectory.push_back(std::move(entry));
  }
  return true;
}

// Returns the index of the first entry with this tag, or -1, so a duplicate further on is ignored.
// Tags are compared in full, including the padding space in "CFF ".
int32_t TPDFTrueTypeParser::FindTable(const char* Tag) const {
  for (size_t i = 0; i < FTableDirectory.size(); ++i)
    if (FTableDirectory[i].tagName == Tag) return static_cast<int32_t>(i);
  return -1;
}

void TPDFTrueTypeParser::ReadHeadTable(Reader& R) {
  const int32_t index = FindTable("head");
  if (index >= 0) {
    R.Seek(FTableDirectory[static_cast<size_t>(index)].offset);
    FheadTable.version = R.ReadFixed();
    FheadTable.fontRevision = R.ReadFixed();
    R.Skip(8);  // checkSumAdjustment, magicNumber
    FheadTable.flags = R.ReadUShort();
    FheadTable.unitsPerEm = R.ReadUShort();
    // The two dates are 64 bits wide; the upper half of each is skipped and only the low 32 bits
    // are kept.
    R.Skip(4);
    FheadTable.created = R.ReadULong();
    R.Skip(4);
    FheadTable.modified = R.ReadULong();
    // The file order is xMin, yMin, xMax, yMax, so Top receives the lower edge and Bottom the
    // upper one. ReadMetrics relies on this.
    FheadTable.Bounds.Left = R.ReadShort();
    FheadTable.Bounds.Top = R.ReadShort();
    FheadTable.Bounds.Right = R.ReadShort();
    FheadTable.Bounds.Bottom = R.ReadShort();
    FheadTable.macStyle = R.ReadUShort();
    R.Skip(4);  // lowestRecPPEM, fontDirectionHint
    FheadTable.indexToLocFormat = R.ReadShort();
    FheadTable.glyphDataFormat = R.ReadShort();
  }
  // Every scaled value divides by the em size: a zero one reads like a missing head.
  if (FheadTable.unitsPerEm == 0) FheadTable.unitsPerEm = 2048;
}

void TPDFTrueTypeParser::ReadMaxpTable(Reader& R) {
  const int32_t index = FindTable("maxp");
  if (index < 0) return;
  R.Seek(FTableDirectory[static_cast<size_t>(index)].offset);
  FmaxpTable.version = R.ReadFixed();
  FmaxpTable.numGlyphs = R.ReadUShort();
}

void TPDFTrueTypeParser::ReadLocaTable(Reader& R) {
  const int32_t index = FindTable("loca");
  if (index < 0) return;
  R.Seek(FTableDirectory[static_cast<size_t>(index)].offset);
  // One offset more than there are glyphs, because a glyph's length is the distance to the next
  // offset.
  FGlyphOffsets.assign(FmaxpTable.numGlyphs + 1, 0);
  // Format 0 stores half offsets in words, so 100 stands for byte 200. Format 256 is 1 with its
  // bytes swapped and is read the same way. With another value the offsets stay 0, which makes
  // each glyph empty.
  const int32_t format = FheadTable.indexToLocFormat;
  if (format == 0) {
    for (int32_t& offset : FGlyphOffsets) offset = R.ReadUShort() * 2;
  } else if (format == 1 || format == 256) {
    for (int32_t& offset : FGlyphOffsets) {
      const uint32_t value = R.ReadULong();
      // An offset above 16777215 becomes 0. The glyph that ends there then has a length below 1,
      // and GetGlyphData returns it empty.
      offset = value > 16777215 ? 0 : static_cast<int32_t>(value);
    }
  }
}

void TPDFTrueTypeParser::ReadPostTable(Reader& R) {
  const int32_t index = FindTable("post");
  if (index < 0) return;
  R.Seek(FTableDirectory[static_cast<size_t>(index)].offset);
  const uint32_t numGlyphs = FmaxpTable.numGlyphs;
  FpostTable.GlyphNames.assign(numGlyphs, std::string_view());
  const uint32_t version = R.ReadULong();
  FpostTable.version = version / 65536.0;
  FpostTable.italicAngle = R.ReadFixed();
  FpostTable.underlinePosition = R.ReadShort();
  FpostTable.underlineThickness = R.ReadShort();
  FpostTable.isFixedPitch = R.ReadULong();
  R.Skip(16);  // memory hints
  switch (version) {
    case 0x00010000:
      for (uint32_t i = 0; i < std::min<uint32_t>(numGlyphs, 258); ++i)
        FpostTable.GlyphNames[i] = StandardMacGlyphName(static_cast<int32_t>(i));
      break;
    case 0x00020000: ReadPostNamesV2(R); break;
    case 0x00025000: {
      const uint32_t count = std::min<uint32_t>(R.ReadUShort(), numGlyphs);
      for (uint32_t i = 0; i < count; ++i) {
        // The signed byte is the distance from the glyph's own index to its standard name: glyph
        // 10 with -3 gets name 7, "dollar". Results outside 1..257 leave the name empty.
        const int32_t standard = static_cast<int32_t>(i) + R.ReadChar();
        if (standard >= 1 && standard <= 257) FpostTable.GlyphNames[i] = StandardMacGlyphName(standard);
      }
      break;
    }
    case 0x00030000: FpostTable.GlyphNames.clear(); break;
    default: break;
  }
}

// Expects the reader right behind the post header and GlyphNames already sized to the glyph count.
// Names from the font are stored as views into FData, not copied.
void TPDFTrueTypeParser::ReadPostNamesV2(Reader& R) {
  const uint16_t count = R.ReadUShort();
  std::vector<uint16_t> indexes(count);
  uint16_t highest = 0;
  for (uint16_t& value : indexes) {
    value = R.ReadUShort();
    // The highest index tells how many strings to read: 300 means 43 of them, for indexes 258 to
    // 300, and a value below 258 means none.
    highest = std::max(highest, value);
  }
  // The names past the standard ones follow as Pascal strings, in index order.
  std::vector<std::string_view> strings;
  for (int32_t k = 258; k <= highest && !R.AtEnd(); ++k) strings.push_back(R.ViewBytes(R.ReadByte()));
  // The table's own count may differ from the one in maxp, so only glyphs known to both get a
  // name.
  const size_t named = std::min(indexes.size(), FpostTable.GlyphNames.size());
  for (size_t j = 0; j < named; ++j) {
    // Index 260 selects strings[2]. An index whose string was cut off by the end of the data
    // leaves the name empty.
    const uint16_t value = indexes[j];
    if (value <= 257)
      FpostTable.GlyphNames[j] = StandardMacGlyphName(value);
    else if (static_cast<size_t>(value - 258) < strings.size())
      FpostTable.GlyphNames[j] = strings[value - 258];
  }
}

void TPDFTrueTypeParser::ReadCmapTable(Reader& R) {
  const int32_t index = FindTable("cmap");
  if (index < 0) return;
  // A missing post table, or one of version 3, leaves no names; this gives each glyph an empty
  // slot again.
  FpostTable.GlyphNames.resize(FmaxpTable.numGlyphs);
  const uint32_t start = FTableDirectory[static_cast<size_t>(index)].offset;
  R.Seek(start);
  FcmapTable.version = R.ReadUShort();
  FcmapTable.numTables = R.ReadUShort();
  for (uint16_t i = 0; i < FcmapTable.numTables && !R.AtEnd(); ++i) {
    TPDFTTEncodingRecord record;
    record.platformID = R.ReadUShort();
    record.encodingID = R.ReadUShort();
    record.offset = static_cast<int32_t>(R.ReadULong());
    FcmapTable.encodingRecords.push_back(std::move(record));
  }
  // One budget is shared by the subtables in record order, so once it is used up the later ones
  // get no more codes. The records are read first, since reading a subtable moves the reader away
  // from them.
  size_t budget = kCmapBudget;
  for (TPDFTTEncodingRecord& record : FcmapTable.encodingRecords) ReadCmapSubtable(R, start, record, budget);
}

void TPDFTrueTypeParser::ReadCmapSubtable(Reader& R, uint32_t Start, TPDFTTEncodingRecord& Record, size_t& Budget) {
  R.Seek(uint64_t{Start} + static_cast<uint32_t>(Record.offset));
  Record.format = R.ReadUShort();
  const uint16_t length = R.ReadUShort();
  Record.language = R.ReadUShort();
  // Appends to two parallel lists, where GlyfID[n] is the glyph of Codes[n]. False means that a
  // limit is reached; the caller then stops, and the pairs stored so far remain.
  auto add = [&](uint16_t Code, uint16_t Glyph) {
    if (Budget == 0 || Record.Codes.size() >= kMaxSubtableCodes) return false;
    --Budget;
    Record.Codes.push_back(Code);
    Record.GlyfID.push_back(Glyph);
    return true;
  };
  // Formats 0, 4 and 6 are decoded; a record of another format keeps its header values but gets no
  // codes.
  if (Record.format == 0) {
    for (int code = 0; code < 256; ++code)
      if (!add(static_cast<uint16_t>(code), R.ReadByte())) return;
  } else if (Record.format == 6) {
    const uint16_t first = R.ReadUShort();
    const uint16_t count = R.ReadUShort();
    for (uint32_t k = 0; k < count && !R.AtEnd(); ++k)
      if (!add(static_cast<uint16_t>(first + k), R.ReadUShort())) return;
  } else if (Record.format == 4) {
    const uint16_t segCount = R.ReadUShort() / 2;
    R.Skip(6);  // searchRange, entrySelector, rangeShift
    // Charged before the four arrays are allocated, so the budget bounds the memory as well as the
    // work.
    if (segCount > Budget || R.AtEnd()) return;
    Budget -= segCount;
    std::vector<uint16_t> endCode(segCount), startCode(segCount), idRangeOffset(segCount);
    std::vector<int16_t> idDelta(segCount);
    for (uint16_t& value : endCode) value = R.ReadUShort();
    R.Skip(2);  // reservedPad
    for (uint16_t& value : startCode) value = R.ReadUShort();
    for (int16_t& value : idDelta) value = R.ReadShort();
    for (uint16_t& value : idRangeOffset) value = R.ReadUShort();
    // The fixed fields take 16 bytes and the four arrays 8 per segment; the rest of the subtable
    // holds glyph words, and one more is read. Length 40 with 2 segments gives (40 - 16 - 16) / 2
    // + 1 = 5. A length too small for its segments gives 0.
    const int64_t arrayWords = std::max<int64_t>(0, (int64_t{length} - 16 - 8 * int64_t{segCount}) / 2 + 1);
    if (static_cast<size_t>(arrayWords) > Budget) return;
    Budget -= static_cast<size_t>(arrayWords);
    std::vector<uint16_t> glyphArray(static_cast<size_t>(arrayWords));
    for (uint16_t& value : glyphArray) value = R.ReadUShort();
    for (int32_t seg = 0; seg < segCount; ++seg) {
      // Format 4 closes its list with a segment ending at 65535, which is skipped here, as is a
      // segment whose start lies after its end.
      if (endCode[seg] == 65535 || startCode[seg] > endCode[seg]) continue;
      for (int32_t c = startCode[seg]; c <= endCode[seg]; ++c) {
        uint16_t glyph = 0;
        if (idRangeOffset[seg] == 0) {
          // The sum is taken modulo 65536: code 65 with delta -29 gives glyph 36, and a negative
          // sum wraps as the format intends.
          glyph = static_cast<uint16_t>(c + idDelta[seg]);
        } else {
          // The stored offset is in bytes, counted from its own slot in idRangeOffset. Halving
          // gives words, and subtracting the slots from there to the array's end gives an index
          // into glyphArray. With 3 segments, segment 1, offset 8 and the third code of the
          // segment: 4 + 2 - 2 = 4.
          const int64_t at = idRangeOffset[seg] / 2 + (c - startCode[seg]) - (segCount - seg);
          const uint16_t word = at >= 0 && at < arrayWords ? glyphArray[static_cast<size_t>(at)] : 0;
          // A word of 0 means no glyph and must stay 0, so the delta is added only to other
          // values.
          if (word != 0) glyph = static_cast<uint16_t>(word + idDelta[seg]);
        }
        if (!add(static_cast<uint16_t>(c), glyph)) return;
      }
    }
  }
}

void TPDFTrueTypeParser::ReadHheaTable(Reader& R) {
  const int32_t index = FindTable("hhea");
  if (index < 0) return;
  R.Seek(FTableDirectory[static_cast<size_t>(index)].offset);
  // Another version returns before numberOfHMetrics is read, and ReadHmtxTable depends on that
  // count.
  if (R.ReadULong() != kVersion1) return;
  // Never 0, because ReadHeadTable replaces a zero em size. With 2048 units per em, 1536 becomes
  // 750.
  const uint16_t upem = FheadTable.unitsPerEm;
  FhheaTable.Ascender = ToThousandths(R.ReadShort(), upem);
  FhheaTable.Descender = ToThousandths(R.ReadShort(), upem);
  FhheaTable.LineGap = ToThousandths(R.ReadShort(), upem);
  FhheaTable.advanceWidthMax = ToThousandths(R.ReadUShort(), upem);
  FhheaTable.minLeftSideBearing = ToThousandths(R.ReadShort(), upem);
  FhheaTable.minRightSideBearing = ToThousandths(R.ReadShort(), upem);
  FhheaTable.xMaxExtent = ToThousandths(R.ReadShort(), upem);
  // The caret values are stored as read, without scaling to thousandths.
  FhheaTable.caretSlopeRise = R.ReadShort();
  FhheaTable.caretSlopeRun = R.ReadShort();
  FhheaTable.caretOffset = R.ReadShort();
  R.Skip(10);  // reserved, metricDataFormat
  FhheaTable.numberOfHMetrics = R.ReadUShort();
}

void TPDFTrueTypeParser::ReadHmtxTable(Reader& R) {
  const int32_t index = FindTable("hmtx");
  if (index < 0 || FhheaTable.numberOfHMetrics <= 0) return;
  R.Seek(FTableDirectory[static_cast<size_t>(index)].offset);
  FhmtxTable.Widths.resize(static_cast<size_t>(FhheaTable.numberOfHMetrics));
  for (int32_t& width : FhmtxTable.Widths) {
    width = ToThousandths(R.ReadUShort(), FheadTable.unitsPerEm);
    R.Skip(2);  // left side bearing
  }
}

// Maps each non-empty name to its glyph; if several glyphs share a name, the last one wins. The
// keys are views too, so the index is valid only as long as FData is.
void TPDFTrueTypeParser::IndexPostNames() {
  const auto& names = FpostTable.GlyphNames;
  for (size_t i = 0; i < names.size(); ++i)
    if (!names[i].empty()) FPostIndex[names[i]] = static_cast<int32_t>(i);
}

TPDFTTglyfTable TPDFTrueTypeParser::GetGlyphData(int32_t Index) const {
  TPDFTTglyfTable glyph;
  if (Index < 0 || Index >= GlyphCount() || FGlyfStart < 0) return glyph;
  const auto i = static_cast<size_t>(Index);
  // Offsets may be equal, as for a space, or run backwards in a damaged font; both give an empty
  // glyph. The size test also covers a font without a loca table.
  if (i + 1 >= FGlyphOffsets.size() || FGlyphOffsets[i + 1] - FGlyphOffsets[i] < 1) return glyph;
  const uint64_t start = static_cast<uint64_t>(FGlyfStart) + static_cast<uint64_t>(FGlyphOffsets[i]);
  if (start >= FData.size()) return glyph;
  Reader r(FData);
  r.Seek(start);
  const int16_t contours = r.ReadShort();
  glyph.xMin = r.ReadShort();
  glyph.yMin = r.ReadShort();
  glyph.xMax = r.ReadShort();
  glyph.yMax = r.ReadShort();
  // A glyph of no contours is empty; only a negative count announces components.
  if (contours > 0) {
    glyph.numberOfContours = contours;
    ReadSimpleGlyph(r, glyph);
  } else if (contours < 0) {
    ReadCompositeGlyph(r, glyph);
  }
  return glyph;
}

void TPDFTrueTypeParser::ReadSimpleGlyph(Reader& R, TPDFTTglyfTable& Glyph) const {
  Glyph.endPtsOfContours.resize(static_cast<size_t>(Glyph.numberOfContours));
  for (uint16_t& end : Glyph.endPtsOfContours) end = R.ReadUShort();
  R.Skip(R.ReadUShort());  // instructions
  // The last contour's end is the index of the last point, so 11 means 12 points. The caller
  // guarantees at least one contour, which back() needs.
  const size_t count = size_t{Glyph.endPtsOfContours.back()} + 1;
  // Refuses an impossible point count before allocating for it: 10 remaining bytes can describe at
  // most 1280 points. The glyph is then left without contours.
  if (count > R.Remaining() * kMaxPointsPerByte) {
    Glyph.numberOfContours = 0;
    Glyph.endPtsOfContours.clear();
    return;
  }
  Glyph.Flags.resize(count);
  for (size_t i = 0; i < count;) {
    const uint8_t flag = R.ReadByte();
    Glyph.Flags[i++] = flag;
    // Bit 8 announces a repeat byte: flag 9 followed by 3 fills four entries. A repeat that runs
    // past the last point is cut off.
    if ((flag & 8) == 0) continue;
    for (int repeat = R.ReadByte(); repeat > 0 && i < count; --repeat) Glyph.Flags[i++] = flag;
  }
  Glyph.Points.resize(count);
  // The X deltas of the whole glyph come before the Y deltas, so these two calls must keep their
  // order.
  ReadCoordinates(R, Glyph, 2, 16, &TPDFTTPoint::X);
  ReadCoordinates(R, Glyph, 4, 32, &TPDFTTPoint::Y);
}

// Collects references to other glyphs without loading them. The glyph indexes are not checked
// here, and following them, including guarding against cycles, is left to the caller.
void TPDFTrueTypeParser::ReadCompositeGlyph(Reader& R, TPDFTTglyfTable& Glyph) const {
  int32_t flags = 0;
  do {
    TPDFTTComposite component;
    flags = component.flags = R.ReadUShort();
    component.glyphIndex = R.ReadUShort();
    if ((flags & kTTArgsAreWords) != 0) {
      component.argument1 = R.ReadShort();
      component.argument2 = R.ReadShort();
    } else {
      component.argument1 = R.ReadChar();
      component.argument2 = R.ReadChar();
    }
    // At most one of the three scale forms is read, in this order of preference; a single value
    // serves both axes. The word 0x6000 gives 24576 / 16384 = 1.5.
    if ((flags & kTTHaveScale) != 0) {
      component.xscale = component.yscale = R.ReadF2Dot14();
    } else if ((flags & kTTHaveXYScale) != 0) {
      component.xscale = R.ReadF2Dot14();
      component.yscale = R.ReadF2Dot14();
    } else if ((flags & kTTHaveTwoByTwo) != 0) {
      component.xscale = R.ReadF2Dot14();
      component.scale01 = R.ReadF2Dot14();
      component.scale10 = R.ReadF2Dot14();
      component.yscale = R.ReadF2Dot14();
    }
    Glyph.Composites.push_back(component);
  } while ((flags & kTTMoreComponents) != 0 && !R.AtEnd() && Glyph.Composites.size() < kMaxComponents);
}

int32_t TPDFTrueTypeParser::GlyphCount() const { return static_cast<int32_t>(FmaxpTable.numGlyphs); }

// Searches from the back, so the last of several records with the same IDs is found; -1 if there
// is none.
int32_t TPDFTrueTypeParser::Findcmap(uint16_t PlatformID, uint16_t EncodingID) const {
  const auto& records = FcmapTable.encodingRecords;
  for (size_t i = records.size(); i-- > 0;)
    if (records[i].platformID == PlatformID && records[i].encodingID == EncodingID) return static_cast<int32_t>(i);
  return -1;
}

// An index out of range, such as the -1 from Findcmap, gives a shared empty record, so the two
// calls can be chained without a test. A reference to a real record lasts until the next load.
const TPDFTTEncodingRecord& TPDFTrueTypeParser::Getcmap(int32_t Index) const {
  static const TPDFTTEncodingRecord none;
  const auto& records = FcmapTable.encodingRecords;
  return Index >= 0 && static_cast<size_t>(Index) < records.size() ? records[static_cast<size_t>(Index)] : none;
}

// Returns the glyph index rather than a yes or no. Compare with -1, since 0 is a valid hit.
int32_t TPDFTrueTypeParser::HasPostName(const std::string& CharName) const {
  const auto found = FPostIndex.find(std::string_view(CharName));
  return found == FPostIndex.end() ? -1 : found->second;
}

// Glyphs past the stored widths share the last one, as in fonts that store a single width for a
// monospaced run. Without widths, or for a negative index, the answer is 750.
int32_t TPDFTrueTypeParser::GetWidth(int32_t Index) const {
  const auto& widths = FhmtxTable.Widths;
  if (widths.empty() || Index < 0) return 750;
  return static_cast<size_t>(Index) < widths.size() ? widths[static_cast<size_t>(Index)] : widths.back();
}

// Gives 0 when there is no such table.
int32_t TPDFTrueTypeParser::GetCFFDataPosition() const {
  const int32_t index = FindTable("CFF ");
  return index < 0 ? 0 : static_cast<int32_t>(FTableDirectory[static_cast<size_t>(index)].offset);
}

std::string TPDFTrueTypeParser::GetCFFData() const {
  const int32_t index = FindTable("CFF ");
  if (index < 0) return {};
  const TPDFTTDirectoryEntry& entry = FTableDirectory[static_cast<size_t>(index)];
  Reader r(FData);
  r.Seek(entry.offset);
  return r.ReadBytes(entry.length);
}

// Not part of loading, so it is called separately once a font is loaded. It takes the full name
// (ID 4) from the Macintosh Roman records, and the last match replaces earlier ones.
void TPDFTrueTypeParser::ReadNameTable() {
  const int32_t index = FindTable("name");
  if (index < 0) return;
  const uint32_t start = FTableDirectory[static_cast<size_t>(index)].offset;
  Reader r(FData);
  r.Seek(start);
  r.Skip(2);  // format
  const uint16_t count = r.ReadUShort();
  const uint16_t stringOffset = r.ReadUShort();
  for (uint16_t i = 0; i < count && !r.AtEnd(); ++i) {
    const uint16_t platformID = r.ReadUShort();
    const uint16_t encodingID = r.ReadUShort();
    r.Skip(2);  // language
    const uint16_t nameID = r.ReadUShort();
    const uint16_t length = r.ReadUShort();
    const uint16_t offset = r.ReadUShort();
    if (nameID != 4 || platformID != 1 || encodingID != 0) continue;
    // A second reader fetches the string, so that the first keeps its place in the record list.
    Reader text(FData);
    text.Seek(uint64_t{start} + stringOffset + offset);
    const std::string bytes = text.ReadBytes(length);
    FFontName.clear();
    // The cast keeps byte 0xE9 at 233 where a signed char would make it -23.
    for (const char byte : bytes) FFontName.push_back(static_cast<uint8_t>(byte));
  }
}

void TPDFTrueTypeParser::ReadMetrics(TPDFTTOutlineMetrics& Metrics) const {
  const TPDFTTRect& bounds = FheadTable.Bounds;  // Left xMin, Top yMin, Right xMax, Bottom yMax
  Metrics.otmrcFontBox = {bounds.Left, bounds.Bottom, bounds.Right, bounds.Top};
  Metrics.otmAscent = FhheaTable.Ascender;
  Metrics.otmDescent = FhheaTable.Descender;
}

// Reloads this parser from Source, directory only, then rewrites the offset fields in Source
// itself. The parser's own entries and FData keep the values from before the change.
void TPDFTrueTypeParser::ShiftTableOffsets(std::string& Source, uint32_t Offset) {
  OnlyTables = true;
  LoadFromString(Source);
  for (const TPDFTTDirectoryEntry& entry : FTableDirectory) {
    const auto at = static_cast<size_t>(entry.readPosition);
    // In a truncated directory the last entry's offset field may lie past the end of the string.
    if (at + 4 > Source.size()) continue;
    const uint32_t value = entry.offset - Offset;
    // Written big-endian, as the directory stores it: an offset of 300 moved by 100 becomes 200,
    // bytes 00 00 00 C8.
    for (int k = 0; k < 4; ++k) Source[at + static_cast<size_t>(k)] = static_cast<char>(value >> (24 - 8 * k) & 0xFF);
  }
}

}  // namespace pdf

// Reader of sfnt font programs (TrueType outlines, or OpenType with a CFF
// table): the table directory, the glyph outlines, glyph names, character
// maps and advance widths. All values in the font are big-endian.
//
// The parser keeps its own copy of the font's bytes, so that the CFF table
// and the name table can be read at any time after loading. Glyph outlines
// are decoded when asked for, so that a large or hostile font costs memory
// only for the glyphs actually drawn. Reads past the end of the data give 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/runtime/stream.h"

namespace pdf {

struct TPDFTTOffsetTable {
  double snftVersion = 0.0;  // the first 32 bits as 16.16 fixed
  uint16_t numTables = 0;
  uint16_t searchRange = 0;
  uint16_t entrySelector = 0;
  uint16_t rangeShift = 0;
};

struct TPDFTTDirectoryEntry {
  uint32_t tag = 0;
  std::string tagName;  // the tag's four characters, high byte first
  uint32_t checkSum = 0;
  uint32_t offset = 0;  // already less TableOffset
  uint32_t length = 0;
  int64_t readPosition = 0;  // where this entry's offset field lies in the data
};

struct TPDFTTmaxpTable {
  double version = 0.0;
  uint32_t numGlyphs = 0;
};

// Font units, signed; field order as xMin, yMin, xMax, yMax.
struct TPDFTTRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

struct TPDFTTheadTable {
  double version = 0.0;
  double fontRevision = 0.0;
  uint16_t flags = 0;
  uint16_t unitsPerEm = 0;
  uint32_t created = 0;   // low 32 bits of the 64-bit date
  uint32_t modified = 0;  // low 32 bits of the 64-bit date
  TPDFTTRect Bounds;
  uint16_t macStyle = 0;
  int32_t indexToLocFormat = 0;
  int32_t glyphDataFormat = 0;
};

struct TPDFTTPoint {
  int32_t X = 0;  // absolute, font units
  int32_t Y = 0;
};

struct TPDFTTComposite {
  int32_t flags = 0;
  int32_t glyphIndex = 0;
  int32_t argument1 = 0;
  int32_t argument2 = 0;
  double xscale = 1.0;
  double yscale = 1.0;
  double scale01 = 0.0;
  double scale10 = 0.0;
};

// Point flags.
inline constexpr uint8_t kTTOnCurve = 1;
// Component flags.
inline constexpr int32_t kTTArgsAreWords = 1;
inline constexpr int32_t kTTArgsAreXYValues = 2;
inline constexpr int32_t kTTHaveScale = 8;
inline constexpr int32_t kTTMoreComponents = 32;
inline constexpr int32_t kTTHaveXYScale = 64;
inline constexpr int32_t kTTHaveTwoByTwo = 128;

// One glyph's outline. A composite glyph has no contours and its components
// in Composites; an empty glyph has neither.
struct TPDFTTglyfTable {
  int32_t numberOfContours = 0;
  int32_t xMin = 0;
  int32_t yMin = 0;
  int32_t xMax = 0;
  int32_t yMax = 0;
  std::vector<uint16_t> endPtsOfContours;
  std::vector<TPDFTTPoint> Points;
  std::vector<uint8_t> Flags;  // one per point; kTTOnCurve = on the curve
  std::vector<TPDFTTComposite> Composites;
};

struct TPDFTTpostTable {
  double version = 0.0;
  double italicAngle = 0.0;
  int32_t underlinePosition = 0;
  int32_t underlineThickness = 0;
  uint32_t isFixedPitch = 0;
  // One per glyph, empty where none. Views into the font's own bytes or the
  // standard names, not copies: a font may name tens of thousands of glyphs
  // that are never looked up. Valid while the parser that read them lives.
  std::vector<std::string_view> GlyphNames;
};

// One character map subtable; Codes and GlyfID are parallel (code -> glyph),
// in the subtable's order.
struct TPDFTTEncodingRecord {
  uint16_t platformID = 0;
  uint16_t encodingID = 0;
  int32_t offset = 0;
  uint16_t language = 0;
  uint16_t format = 0;
  std::vector<uint16_t> Codes;
  std::vector<uint16_t> GlyfID;
};

struct TPDFTTcmapTable {
  uint16_t version = 0;
  uint16_t numTables = 0;
  std::vector<TPDFTTEncodingRecord> encodingRecords;
};

// The first seven values in 1/1000 em, the caret values as read.
struct TPDFTThheaTable {
  int32_t Ascender = 0;
  int32_t Descender = 0;
  int32_t LineGap = 0;
  int32_t advanceWidthMax = 0;
  int32_t minLeftSideBearing = 0;
  int32_t minRightSideBearing = 0;
  int32_t xMaxExtent = 0;
  int32_t caretSlopeRise = 0;
  int32_t caretSlopeRun = 0;
  int32_t caretOffset = 0;
  int32_t numberOfHMetrics = 0;
};

struct TPDFTThmtxTable {
  std::vector<int32_t> Widths;  // advance widths in 1/1000 em
};

// The metrics an installed font's outline metrics are taken from.
struct TPDFTTOutlineMetrics {
  TPDFTTRect otmrcFontBox;  // Left xMin, Bottom yMin, Right xMax, Top yMax
  int32_t otmAscent = 0;
  int32_t otmDescent = 0;
};

// The 258 standard Macintosh glyph names in post table order; "" outside.
const std::string& StandardMacGlyphName(int32_t Index);

class TPDFTrueTypeParser {
 public:
  // Movable, not copyable: the post names view the bytes the parser holds,
  // which a move keeps in place and a copy would not.
  TPDFTrueTypeParser() = default;
  TPDFTrueTypeParser(const TPDFTrueTypeParser&) = delete;
  TPDFTrueTypeParser& operator=(const TPDFTrueTypeParser&) = delete;
  TPDFTrueTypeParser(TPDFTrueTypeParser&&) = default;
  TPDFTrueTypeParser& operator=(TPDFTrueTypeParser&&) = default;

  // Reads the font from the stream's first byte to its end. Every table is
  // read again from scratch; data that is not an sfnt font leaves them empty.
  void LoadFromStream(platform::TStream& Stream);
  void LoadFromString(const std::string& Source);
  // OnlyTables := true, then LoadFromStream: header and directory only.
  void LoadTablesFromStream(platform::TStream& Stream);

  // A decoded copy of glyph Index; an index outside the glyphs, or a glyph
  // whose data cannot hold what it declares, gives an empty record.
  TPDFTTglyfTable GetGlyphData(int32_t Index) const;
  TPDFTTheadTable GetHeadTable() const { return FheadTable; }
  // numGlyphs of maxp.
  int32_t GlyphCount() const;
  // Index of the last encoding record of that platform and encoding; -1 when none.
  int32_t Findcmap(uint16_t PlatformID, uint16_t EncodingID) const;
  // The encoding record Index; an empty record (platform and encoding 0) outside.
  const TPDFTTEncodingRecord& Getcmap(int32_t Index) const;
  int32_t PostCount() const { return static_cast<int32_t>(FpostTable.GlyphNames.size()); }
  // The last glyph whose post name is CharName (exact bytes); -1 when none.
  // Glyphs without a name are never found, not even by an empty name.
  int32_t HasPostName(const std::string& CharName) const;
  // Advance width of glyph Index in 1/1000 em: the last width for glyphs past
  // the metrics, 750 when the font has none (or Index is negative).
  int32_t GetWidth(int32_t Index) const;
  // Offset of the CFF table; 0 when the font has none.
  int32_t GetCFFDataPosition() const;
  // The CFF table's bytes (cut at the end of the data); empty when none.
  std::string GetCFFData() const;
  // FontName := the full name (ID 4) of the last Macintosh Roman record.
  void ReadNameTable();
  void ReadMetrics(TPDFTTOutlineMetrics& Metrics) const;
  // Reads Source's directory (OnlyTables stays set) and writes each entry's
  // offset less Offset back into Source.
  void ShiftTableOffsets(std::string& Source, uint32_t Offset);

  const std::u16string& FontName() const { return FFontName; }
  const TPDFTTOffsetTable& OffsetTable() const { return FOffsetTable; }
  const std::vector<TPDFTTDirectoryEntry>& TableDirectory() const { return FTableDirectory; }
  const TPDFTTmaxpTable& maxpTable() const { return FmaxpTable; }
  const std::vector<int32_t>& GlyphOffsets() const { return FGlyphOffsets; }
  const TPDFTTpostTable& postTable() const { return FpostTable; }
  const TPDFTTcmapTable& cmapTable() const { return FcmapTable; }
  const TPDFTThheaTable& hheaTable() const { return FhheaTable; }
  const TPDFTThmtxTable& hmtxTable() const { return FhmtxTable; }

  bool OnlyTables = false;   // read the header and directory only
  uint32_t TableOffset = 0;  // subtracted from every table offset of the directory

 private:
  class Reader;

  void Reset();
  bool ReadDirectory(Reader& R);
  // Directory index of a tag such as "glyf"; -1 when the font lacks it.
  int32_t FindTable(const char* Tag) const;
  void ReadHeadTable(Reader& R);
  void ReadMaxpTable(Reader& R);
  void ReadLocaTable(Reader& R);
  void ReadPostTable(Reader& R);
  void ReadPostNamesV2(Reader& R);
  void ReadCmapTable(Reader& R);
  void ReadCmapSubtable(Reader& R, uint32_t Start, TPDFTTEncodingRecord& Record, size_t& Budget);
  void ReadHheaTable(Reader& R);
  void ReadHmtxTable(Reader& R);
  void IndexPostNames();
  void ReadSimpleGlyph(Reader& R, TPDFTTglyfTable& Glyph) const;
  void ReadCompositeGlyph(Reader& R, TPDFTTglyfTable& Glyph) const;

  std::string FData;
  TPDFTTOffsetTable FOffsetTable;
  std::vector<TPDFTTDirectoryEntry> FTableDirectory;
  TPDFTTmaxpTable FmaxpTable;
  TPDFTTheadTable FheadTable;
  std::vector<int32_t> FGlyphOffsets;
  int64_t FGlyfStart = -1;  // offset of glyf; -1 without one
  TPDFTTpostTable FpostTable;
  std::unordered_map<std::string_view, int32_t> FPostIndex;  // name -> last glyph
  TPDFTTcmapTable FcmapTable;
  TPDFTThheaTable FhheaTable;
  TPDFTThmtxTable FhmtxTable;
  std::u16string FFontName;
};

}  // namespace pdf

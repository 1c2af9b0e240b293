/*
 * Turns a CFF font program, bare or held in an OpenType file, into the glyphs, names, encoding and
 * subroutines of FProgram. ReadProgramBytes finds and loads the bytes, and Read parses them. Read
 * walks the leading INDEXes in file order, then hands each top DICT to ReadCFFFont, which follows
 * the offsets found there. A DICT is rewritten as PDF dictionary text and parsed by FStructure, so
 * that later steps look entries up by key. FCFFData holds the bytes only while Read runs, and the
 * font's own strings must be loaded before a DICT is parsed, since names are resolved through
 * them. Damaged parts are mostly dropped or replaced by defaults rather than reported.
 */
#include "pdf/fonts/cff_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "pdf/core/numbers.h"
#include "pdf/core/object_cast.h"
#include "pdf/fonts/cff_standard_strings.h"
#include "pdf/fonts/charstring_ops.h"
#include "pdf/fonts/truetype_parser.h"
#include "platform/runtime/checked_number.h"

namespace pdf {

namespace {

// A font set larger than this is malformed data rather than fonts.
constexpr size_t kMaxTopDicts = 16;
// FDSelect names font dictionaries by one byte.
constexpr size_t kMaxFontDicts = 256;
// Caps the buffer that ReadProgramBytes allocates at 256 MiB; bytes beyond that are not loaded.
constexpr int64_t kMaxCFFSize = int64_t{256} << 20;
// An OpenType file starts with a header of 12 bytes and a table directory of
// at most 65,535 records of 16 bytes.
constexpr size_t kOpenTypeHeader = 12;
constexpr size_t kOpenTypeRecord = 16;
// Comes to 12 + 16 * 65,535 = 1,048,572 bytes, the most SeekOpenTypeCFF reads to find the table.
constexpr int64_t kMaxOpenTypeDirectory = kOpenTypeHeader + kOpenTypeRecord * 0xFFFF;

// Big-endian reads that come back as 0 past the end and mark the reader.
class TCFFBytes {
 public:
  // Keeps a reference to Data, which must outlive the reader.
  TCFFBytes(const std::string& Data, size_t Pos) : FData(Data), FPos(Pos) {}

  // Size is 1 to 4; a larger one would shift the first bytes out. With the single byte 0x12 left,
  // a two-byte read gives 0x1200 and Ok() turns false, so a value counts only after Ok() has been
  // checked.
  uint32_t Card(int32_t Size) {
    uint32_t value = 0;
    for (int32_t k = 0; k < Size; ++k) value = (value << 8) | Byte();
    return value;
  }
  uint32_t Card8() { return Card(1); }
  uint32_t Card16() { return Card(2); }
  bool Ok() const { return FOk; }
  size_t Pos() const { return FPos; }

 private:
  uint32_t Byte() {
    // The position stays put at the end, so a reader started within the data never reports a Pos()
    // beyond it. FOk is not set back, so one check after several reads covers them all.
    if (FPos >= FData.size()) {
      FOk = false;
      return 0;
    }
    return static_cast<uint8_t>(FData[FPos++]);
  }

  const std::string& FData;
  size_t FPos;
  bool FOk = true;
};

// The objects of the INDEX at Pos; Pos moves past it. Objects must follow
// one another, so that together they never hold more than the data.
TCharStringList ReadIndex(const std::string& Data, size_t& Pos) {
  TCharStringList list;
  TCFFBytes r(Data, Pos);
  const uint32_t count = r.Card16();
  if (!r.Ok() || count == 0) {
    Pos = std::min(r.Pos(), Data.size());
    return list;
  }
  // An offset size outside 1-4 would make every object empty: such an
  // INDEX is read as holding none, rather than up to 65535 empty glyphs.
  const auto offSize = static_cast<int32_t>(r.Card8());
  // There is one offset more than there are objects, the last one marking the end of the data: 3
  // objects with 2-byte offsets take 8 bytes. Comparing this with the bytes left comes before the
  // allocation of the offsets.
  const size_t tableSize = (count + size_t{1}) * static_cast<size_t>(offSize);
  if (!r.Ok() || offSize < 1 || offSize > 4 || tableSize > Data.size() - r.Pos()) {
    // With no usable offsets the end of this INDEX is unknown. Moving to the end of the data makes
    // the INDEXes read after it come out empty instead of being read from a wrong place.
    Pos = Data.size();
    return list;
  }
  std::vector<size_t> offsets(count + size_t{1}, 0);
  for (size_t& offset : offsets) offset = r.Card(offSize);
  // Offsets count from 1, so the base is the byte before the object data. For an INDEX at 100 with
  // 3 objects and 2-byte offsets the table ends at 111, base is 110, and offset 1 means byte 111.
  const size_t base = r.Pos() - 1;
  list.resize(count);
  size_t previousEnd = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t start = base + offsets[i], end = std::min(base + offsets[i + 1], Data.size());
    // A skipped object leaves an empty string in its slot, so the numbers of the others do not
    // shift. With offsets 1, 4, 3, 9 object 0 takes three bytes, object 1 would end before it
    // starts, and object 2 would begin inside object 0, so both stay empty.
    if (offsets[i] == 0 || start < previousEnd || start >= end) continue;
    list[i].assign(Data, start, end - start);
    previousEnd = end;
  }
  // The last offset tells where the INDEX ends, even when objects were skipped. An offset of 0 is
  // raised to 1, so that Pos does not fall back into the offset table.
  Pos = std::min(base + std::max<size_t>(offsets[count], 1), Data.size());
  return list;
}

// How ParseDict turns operands into a value: dvNumber takes the last one, dvString takes the last
// one as a string number, dvArray takes all of them, and dvPrivate takes the last two in swapped
// order.
enum class TDictValue { dvNumber, dvArray, dvString, dvPrivate };

struct TDictKey {
  const char* Name;
  TDictValue Kind;
};

// Operators 0-21 and the escape operators (32 + second byte) of a DICT.
const TDictKey* LookUpDictKey(int32_t Op, bool Private) {
  using enum TDictValue;
  // An escape such as the bytes 12 7 arrives here as 32 + 7 = 39, FontMatrix. The two tables share
  // no operator, so a private operator met in a top DICT finds nothing, and the other way round.
  // The returned pointer stays valid because the maps are static.
  static const std::map<int32_t, TDictKey> top = {{0, {"version", dvString}},
                                                  {1, {"Notice", dvString}},
                                                  {2, {"FullName", dvString}},
                                                  {3, {"FamilyName", dvString}},
                                                  {4, {"Weight", dvString}},
                                                  {5, {"FontBBox", dvArray}},
                                                  {13, {"UniqueID", dvNumber}},
                                                  {14, {"XUID", dvArray}},
                                                  {15, {"charset", dvNumber}},
                                                  {16, {"Encoding", dvNumber}},
                                                  {17, {"CharStrings", dvNumber}},
                                                  {18, {"Private", dvPrivate}},
                                                  {32, {"Copyright", dvString}},
                                                  {33, {"isFixedPitch", dvNumber}},
                                                  {34, {"italicAngle", dvNumber}},
                                                  {35, {"UnderlinePosition", dvNumber}},
                                                  {36, {"UnderlineThickness", dvNumber}},
                                                  {37, {"PaintType", dvNumber}},
                                                  {38, {"CharstringType", dvNumber}},
                                                  {39, {"FontMatrix", dvArray}},
                                                  {40, {"StrokeWidth", dvNumber}},
                                                  {52, {"SyntheticBase", dvNumber}},
                                                  {53, {"PostScript", dvString}},
                                                  {54, {"BaseFontName", dvString}},
                                                  {55, {"BaseFontBlend", dvArray}},
                                                  {62, {"ROS", dvArray}},
                                                  {63, {"CIDFontVersion", dvNumber}},
                                                  {64, {"CIDFontRevision", dvNumber}},
                                                  {65, {"CIDFontType", dvNumber}},
                                                  {66, {"CIDCount", dvNumber}},
                                                  {67, {"UIDBase", dvNumber}},
                                                  {68, {"FDArray", dvNumber}},
                                                  {69, {"FDSelect", dvNumber}},
                                                  {70, {"FontName", dvString}}};
  static const std::map<int32_t, TDictKey> priv = {
      {6, {"BlueValues", dvArray}},       {7, {"OtherBlues", dvArray}},        {8, {"FamilyBlues", dvArray}},
      {9, {"FamilyOtherBlues", dvArray}}, {10, {"StdHW", dvNumber}},           {11, {"StdVW", dvNumber}},
      {19, {"Subrs", dvNumber}},          {20, {"defaultWidthX", dvNumber}},   {21, {"nominalWidthX", dvNumber}},
      {41, {"BlueScale", dvNumber}},      {42, {"BlueShift", dvNumber}},       {43, {"BlueFuzz", dvNumber}},
      {44, {"StemSnapH", dvArray}},       {45, {"StemSnapV", dvArray}},        {46, {"ForceBold", dvNumber}},
      {49, {"LanguageGroup", dvNumber}},  {50, {"ExpansionFactor", dvNumber}}, {51, {"initialRandomSeed", dvNumber}}};
  const auto& table = Private ? priv : top;
  const auto it = table.find(Op);
  return it == table.end() ? nullptr : &it->second;
}

// A real operand: nibbles, high first, up to the nibble 15.
std::string ReadReal(std::string_view Bytes, size_t& Pos) {
  // The bytes 1A 5F give the nibbles 1, 10, 5, 15 and so the text "1.5". Nibble 13 adds nothing,
  // and the end of the data closes the number as nibble 15 does.
  std::string text;
  bool done = false;
  while (!done && Pos < Bytes.size()) {
    const auto b = static_cast<uint8_t>(Bytes[Pos++]);
    for (const int32_t nibble : {b >> 4, b & 15}) {
      if (nibble <= 9)
        text += static_cast<char>('0' + nibble);
      else if (nibble == 10)
        text += '.';
      else if (nibble == 11)
        text += 'E';
      else if (nibble == 12)
        text += "E-";
      else if (nibble == 14)
        text += '-';
      else if (nibble == 15)
        done = true;
      if (done) break;
    }
  }
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // Empty or malformed text and values out of range become 0. The number is then written anew,
  // since PDF syntax has no exponent form and the collected text may hold an E.
  if (result.ec != std::errc() || !std::isfinite(value)) value = 0;
  return PDFFloatToStr(value, 9);
}

// A string value in PDF literal syntax.
std::string LiteralString(std::string_view Text) {
  // Without the backslashes an unbalanced parenthesis in a font's string would end the literal
  // early or run it into the entries that follow.
  std::string out = "(";
  for (const char c : Text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  out += ')';
  return out;
}

// The caller makes sure that Count bytes remain. Two bytes pass through int16_t to extend the
// sign: FF FE becomes -2, not 65534.
int32_t SignedBytes(std::string_view Bytes, size_t& Pos, int32_t Count) {
  uint32_t u = 0;
  for (int32_t k = 0; k < Count; ++k) u = (u << 8) | static_cast<uint8_t>(Bytes[Pos++]);
  return Count == 2 ? static_cast<int16_t>(u) : static_cast<int32_t>(u);
}

// An offset entry of a dictionary: a number within the data.
bool OffsetEntry(const TPDFDictionary* Dict, const std::string& Key, size_t DataSize, size_t& Offset) {
  // Dict may be null, which counts as a missing entry. On False, Offset keeps its old value, so
  // callers that go on using it must set it themselves.
  const TPDFObject* value = Dict == nullptr ? nullptr : Dict->FindValueByKeyName(Key, false);
  const TPDFNumeric* offset = NumericOf(value);
  if (offset == nullptr) return false;
  const double number = offset->AsDouble();
  // The negated comparison also turns away NaN, which would pass a plain "number < 0" test.
  if (!(number >= 0) || number >= static_cast<double>(DataSize)) return false;
  Offset = static_cast<size_t>(number);
  return true;
}

}  // namespace

// The DICT data as the text of a PDF dictionary, then parsed.
TPDFDictionary* TPDFCFFReader::ParseDict(std::string_view Bytes, bool Private) {
  // Operands come before their operator, so they are collected as text until one arrives. The
  // bytes 247 0 17 push 108 and then write "/CharStrings 108 ".
  std::vector<std::string> operands;
  std::string text = "<< ";
  size_t pos = 0;
  while (pos < Bytes.size()) {
    const auto v = static_cast<uint8_t>(Bytes[pos++]);
    if (v >= 32 && v <= 246) {
      // One byte covers -107 to 107.
      operands.push_back(std::to_string(v - 139));
    } else if (v >= 247 && v <= 254) {
      // A DICT cut off inside an operand or escape ends here; the entries already written are
      // still closed and parsed.
      if (pos >= Bytes.size()) break;
      const auto w = static_cast<uint8_t>(Bytes[pos++]);
      // Two bytes cover 108 to 1131 and -108 to -1131: 248 10 is 256 + 10 + 108 = 374, and 252 10
      // is -374.
      operands.push_back(std::to_string(v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108));
    } else if (v == 28 || v == 29) {
      const int32_t size = v == 28 ? 2 : 4;
      if (pos + static_cast<size_t>(size) > Bytes.size()) break;
      operands.push_back(std::to_string(SignedBytes(Bytes, pos, size)));
    } else if (v == 30) {
      operands.push_back(ReadReal(Bytes, pos));
    } else if (v <= 21) {
      int32_t op = v;
      if (v == 12) {
        if (pos >= Bytes.size()) break;
        op = 32 + static_cast<uint8_t>(Bytes[pos++]);
      }
      const TDictKey* key = LookUpDictKey(op, Private);
      if (key == nullptr) continue;
      std::string value;
      if (key->Kind == TDictValue::dvArray || key->Kind == TDictValue::dvPrivate) {
        // The DICT gives size before offset, while ReadPrivateDict expects the offset first:
        // operands 50 2000 become [2000 50]. With fewer than two operands the array stays short
        // and ReadPrivateDict rejects it by its count.
        if (key->Kind == TDictValue::dvPrivate && operands.size() >= 2)
          operands = {operands.back(), operands[operands.size() - 2]};
        value = "[";
        for (const std::string& o : operands) value += o + " ";
        value += "]";
        operands.clear();
      } else if (!operands.empty()) {
        // A string operand is a number that SIDToName resolves, which is why Read fills
        // FCFFStrings before any DICT is parsed.
        value = key->Kind == TDictValue::dvString
                    ? LiteralString(SIDToName(platform::RoundSaturated(PDFStrToFloat(operands.back()))))
                    : operands.back();
        operands.pop_back();
      }
      // A number or string key without an operand writes no entry, so lookups treat it as missing.
      if (!value.empty()) text += "/" + std::string(key->Name) + " " + value + " ";
    }
  }
  text += ">>";
  return DictionaryOf(FStructure.Decode(text));
}

// Numbers below kCFFStandardStringCount name built-in strings; the first number from there on is
// entry 0 of the font's own String INDEX. A negative or unknown number gives an empty name.
std::string TPDFCFFReader::SIDToName(int32_t SID) const {
  if (SID < 0) return {};
  if (SID < kCFFStandardStringCount) return std::string(CFFStandardString(SID));
  const auto index = static_cast<size_t>(SID - kCFFStandardStringCount);
  return index < FCFFStrings.size() ? FCFFStrings[index] : std::string();
}

// Reads from the stream's current position, where the font must start. Data that does not begin
// with "OTTO" is taken as bare CFF, and True does not promise that any bytes were read.
bool TPDFCFFReader::ReadProgramBytes(platform::TStream& Stream, std::string& Data) {
  int64_t start = Stream.GetPosition();
  char tag[4] = {0, 0, 0, 0};
  if (Stream.Read(tag, 4) == 4 && std::string_view(tag, 4) == "OTTO") {
    Stream.SetPosition(start);
    SeekOpenTypeCFF(Stream);
    start = Stream.GetPosition();
    // SeekOpenTypeCFF goes back to the start when it finds no CFF table, so meeting the tag again
    // means there is no program to read. Data is then left as it was.
    if (Stream.Read(tag, 4) == 4 && std::string_view(tag, 4) == "OTTO") return false;
  }
  const int64_t size = std::clamp<int64_t>(Stream.GetSize() - start, 0, kMaxCFFSize);
  Data.assign(static_cast<size_t>(size), '\0');
  // Reading the tag moved the stream by up to four bytes; the program is read from its first byte.
  Stream.SetPosition(start);
  // A short read trims the buffer to what arrived, and a negative result counts as nothing read.
  Data.resize(static_cast<size_t>(std::max<int64_t>(size == 0 ? 0 : Stream.Read(Data.data(), size), 0)));
  return true;
}

// The OpenType table directory, read by the TrueType parser: the CFF table's
// offset is taken from the start of the file. Only whole directory records
// are handed over, as a record cut off by the end of the data names no table.
// Without a CFF table the stream is left at the start.
void TPDFCFFReader::SeekOpenTypeCFF(platform::TStream& Stream) {
  const int64_t base = Stream.GetPosition();
  std::string directory(static_cast<size_t>(std::clamp<int64_t>(Stream.GetSize() - base, 0, kMaxOpenTypeDirectory)),
                        '\0');
  directory.resize(static_cast<size_t>(std::max<int64_t>(Stream.Read(directory.data(), std::ssize(directory)), 0)));
  // The part past the header is cut to a multiple of 16: of 65 bytes, 53 follow the header, so the
  // last 5 go and 60 remain.
  if (directory.size() > kOpenTypeHeader)
    directory.resize(directory.size() - (directory.size() - kOpenTypeHeader) % kOpenTypeRecord);
  platform::TMemoryStream memory;
  memory.LoadFromString(directory);
  TPDFTrueTypeParser parser;
  parser.LoadTablesFromStream(memory);
  // The directory holds the offset unsigned.
  const auto offset = static_cast<uint32_t>(parser.GetCFFDataPosition());
  // Table offsets count from the font's first byte, which need not be the stream's: a font at 500
  // with its table at 1200 is read from 1700.
  Stream.SetPosition(offset > 0 ? base + offset : base);
}

void TPDFCFFReader::Read(std::string Data, bool ForceCID) {
  FForceCIDFont = ForceCID;
  FCFFData = std::move(Data);
  // The third byte gives the header's length, where the first INDEX begins. A value below 4 is
  // raised to 4, the size of the fixed header fields.
  const size_t headerSize = FCFFData.size() > 2 ? static_cast<uint8_t>(FCFFData[2]) : 4;
  size_t pos = std::min(std::max<size_t>(headerSize, 4), FCFFData.size());
  // Called only to move pos: the INDEXes follow one another without a directory, so each must be
  // read to find the next. Their order here is their order in the file.
  ReadIndex(FCFFData, pos);  // font names
  const TCharStringList topDicts = ReadIndex(FCFFData, pos);
  FCFFStrings = ReadIndex(FCFFData, pos);
  FProgram.GlobalSubrs = ReadIndex(FCFFData, pos);
  // All fonts of the set write into the one FProgram, so the subroutines of a later DICT that
  // parses replace those of an earlier one.
  for (size_t i = 0; i < std::min(topDicts.size(), kMaxTopDicts); ++i) ReadCFFFont(topDicts[i]);
  // FProgram holds copies of the strings it needs, so the raw bytes can go. FCFFStrings stays, and
  // SIDToName keeps working.
  FCFFData.clear();
  FCFFData.shrink_to_fit();
}

// The order of steps matters: IsCIDFont decides how the charset names glyphs, the encoding looks
// up those names, and FDSelect is sized by the number of glyphs stored.
void TPDFCFFReader::ReadCFFFont(const std::string& TopDict) {
  TPDFDictionary* dict = ParseDict(TopDict, false);
  if (dict == nullptr) return;
  FProgram.IsCIDFont = dict->FindValueByKeyName("ROS", false) != nullptr || FForceCIDFont;
  if (const TPDFArray* matrix = ArrayOf(dict->FindValueByKeyName("FontMatrix", false))) {
    if (const TPDFNumeric* first = NumericOf(matrix->GetItem(0))) {
      // Scales relative to the usual 1/1000 unit: 0.001 gives 1, and a font of 2048 units per em
      // with 0.00048828125 gives 0.48828125. Zero and NaN fall back to 1.
      FProgram.FontMatrixScaling = first->AsDouble() * 1000;
      // A factor beyond a million is no font's: it would only overflow the
      // coordinates.
      if (FProgram.FontMatrixScaling == 0 || !(std::fabs(FProgram.FontMatrixScaling) <= 1e6))
        FProgram.FontMatrixScaling = 1.0;
    }
  }
  size_t offset = 0;
  TCharStringList charStrings;
  if (OffsetEntry(dict, "CharStrings", FCFFData.size(), offset)) charStrings = ReadIndex(FCFFData, offset);
  if (!charStrings.empty()) {
    // Values 0 to 2 are numbers of predefined charsets, not positions in the data.
    if (OffsetEntry(dict, "charset", FCFFData.size(), offset) && offset >= 3) {
      ReadCustomCharset(offset, charStrings);
    } else {
      SetPredefinedCharset(charStrings);
    }
    // At this point offset may still hold the position of the charset or of the CharStrings.
    // Without the reset a font lacking an Encoding entry would have that place read as its
    // encoding.
    if (!OffsetEntry(dict, "Encoding", FCFFData.size(), offset)) offset = 0;
    if (offset == 0) GetCharsetNames(TPDFEncodingVector::peStandard, FProgram.Encoding);
    if (offset >= 2) ReadCustomEncoding(offset);
  }
  FProgram.CharStringType = 2;
  // ReadFDArray appends, so lists left by an earlier font of the set would shift the dictionary
  // numbers.
  FProgram.CIDSelect.clear();
  FProgram.CIDSubrs.clear();
  if (FProgram.IsCIDFont) {
    // CIDSelect gives each glyph the number of its font dictionary, which is the index into
    // CIDSubrs that ReadFDArray fills.
    if (OffsetEntry(dict, "FDSelect", FCFFData.size(), offset)) ReadFDSelect(offset, FProgram.CharStringCount());
    if (OffsetEntry(dict, "FDArray", FCFFData.size(), offset)) ReadFDArray(offset);
  }
  FProgram.Subrs = SubrsOffset(dict, offset) ? ReadIndex(FCFFData, offset) : TCharStringList();
  // Subrs holds every subroutine in INDEX order, so number i maps to entry i.
  FProgram.SubrNumbers.resize(FProgram.Subrs.size());
  for (size_t i = 0; i < FProgram.SubrNumbers.size(); ++i) FProgram.SubrNumbers[i] = static_cast<int32_t>(i);
}

// The private DICT that Dict's Private entry ([offset size]) points at, and
// where it starts.
TPDFDictionary* TPDFCFFReader::ReadPrivateDict(const TPDFDictionary* Dict, size_t& Offset) {
  const TPDFArray* pair = ArrayOf(Dict->FindValueByKeyName("Private", false));
  if (pair == nullptr || pair->Count() != 2 || !pair->AllItemsNumeric()) return nullptr;
  // AllItemsNumeric has been checked above, which is what permits the plain casts.
  const double start = static_cast<const TPDFNumeric*>(pair->GetItem(0))->AsDouble();
  const double size = static_cast<const TPDFNumeric*>(pair->GetItem(1))->AsDouble();
  if (!(size >= 1) || !(start >= 0) || start >= static_cast<double>(FCFFData.size())) return nullptr;
  Offset = static_cast<size_t>(start);
  // The cap at 1e12 comes before the conversion, because converting a double too large for size_t
  // is undefined. The length is then cut to the data: start 900 and size 300 in 1000 bytes leave
  // 100.
  const size_t length = std::min(static_cast<size_t>(std::min(size, 1e12)), FCFFData.size() - Offset);
  return ParseDict(std::string_view(FCFFData).substr(Offset, length), true);
}

// The absolute position of the Subrs INDEX of Dict's private DICT.
bool TPDFCFFReader::SubrsOffset(const TPDFDictionary* Dict, size_t& Offset) {
  size_t privateStart = 0, subrs = 0;
  const TPDFDictionary* priv = ReadPrivateDict(Dict, privateStart);
  // Subrs counts from the start of the private DICT, not of the data: a DICT at 2000 with Subrs 50
  // has its INDEX at 2050. The bound is a subtraction, so the sum is formed only when it lies
  // inside the data.
  if (!OffsetEntry(priv, "Subrs", FCFFData.size(), subrs) || subrs >= FCFFData.size() - privateStart) return false;
  Offset = privateStart + subrs;
  return true;
}

// Charset 0 names glyph i by standard string i; glyph 0 is never drawn.
void TPDFCFFReader::SetPredefinedCharset(const TCharStringList& CharStrings) {
  FProgram.ClearCharStrings();
  for (size_t i = 0; i < CharStrings.size(); ++i)
    FProgram.AddCharString(i == 0 ? std::string(".notdef") : SIDToName(static_cast<int32_t>(i)),
                           i == 0 ? std::string() : CharStrings[i]);
}

void TPDFCFFReader::ReadCustomCharset(size_t Offset, TCharStringList& CharStrings) {
  const size_t count = CharStrings.size();
  // Glyph 0 is not listed in a charset and keeps id 0, as do glyphs that a truncated charset does
  // not reach.
  std::vector<int32_t> ids(count, 0);
  TCFFBytes r(FCFFData, Offset);
  const uint32_t format = r.Card8();
  if (format == 0) {
    for (size_t i = 1; i < count && r.Ok(); ++i) ids[i] = static_cast<int32_t>(r.Card16());
  } else if (format == 1 || format == 2) {
    for (size_t i = 1; i < count && r.Ok();) {
      const uint32_t first = r.Card16();
      const uint32_t left = format == 1 ? r.Card8() : r.Card16();
      if (!r.Ok()) break;
      // left counts the glyphs after the first: first 34 and left 3 give four glyphs the ids 34 to
      // 37. A range longer than the glyph list is cut at its end.
      for (uint32_t k = 0; k <= left && i < count; ++k) ids[i++] = static_cast<int32_t>(first + k);
    }
  }
  // Names and charstrings go in together, in glyph order, so both share one index. The charstrings
  // are moved out, and the caller must not use its list afterwards.
  FProgram.ClearCharStrings();
  for (size_t i = 0; i < count; ++i)
    FProgram.AddCharString(FProgram.IsCIDFont ? "CID:" + std::to_string(ids[i]) : SIDToName(ids[i]),
                           std::move(CharStrings[i]));
}

// Codes of the glyphs from glyph 1 on, then any supplements naming a code
// by SID.
void TPDFCFFReader::ReadCustomEncoding(size_t Offset) {
  for (std::string& name : FProgram.Encoding) name = ".notdef";
  TCFFBytes r(FCFFData, Offset);
  const uint32_t format = r.Card8();
  // Ignores codes above 255 and glyphs the font does not have. A range starting at 250 with 10
  // more codes runs to 260 but stores only up to 255.
  const auto assign = [this](uint32_t Code, size_t Glyph) {
    if (Code <= 255 && Glyph < FProgram.CharStringNames.size())
      FProgram.Encoding[Code] = FProgram.CharStringNames[Glyph];
  };
  // The low seven bits hold the format and the top bit announces supplements: 0x81 is format 1
  // with supplements.
  if ((format & 0x7F) == 0) {
    const uint32_t codes = r.Card8();
    for (size_t glyph = 1; glyph <= codes && r.Ok(); ++glyph) assign(r.Card8(), glyph);
  } else if ((format & 0x7F) == 1) {
    const uint32_t ranges = r.Card8();
    size_t glyph = 1;
    for (uint32_t k = 0; k < ranges && r.Ok(); ++k) {
      const uint32_t first = r.Card8(), left = r.Card8();
      // The glyph number runs on across ranges: ranges 65 with 2 more and 97 with 1 more put
      // glyphs 1 to 3 at 65 to 67 and glyphs 4 and 5 at 97 and 98.
      for (uint32_t c = 0; c <= left && r.Ok(); ++c) assign(first + c, glyph++);
    }
  } else {
    // The length of an unknown format is unknown too, so supplements behind it could not be found.
    return;
  }
  if ((format & 0x80) == 0) return;
  const uint32_t supplements = r.Card8();
  for (uint32_t k = 0; k < supplements && r.Ok(); ++k) {
    const uint32_t code = r.Card8();
    const std::string name = SIDToName(static_cast<int32_t>(r.Card16()));
    // Supplements come last and override a name assigned above; one cut off by the end of the data
    // is dropped.
    if (r.Ok() && code <= 255) FProgram.Encoding[code] = name;
  }
}

void TPDFCFFReader::ReadFDSelect(size_t Offset, int32_t GlyphCount) {
  // Glyphs that the table does not reach keep font dictionary 0.
  FProgram.CIDSelect.assign(static_cast<size_t>(GlyphCount), 0);
  TCFFBytes r(FCFFData, Offset);
  const uint32_t format = r.Card8();
  if (format == 0) {
    for (int32_t& fd : FProgram.CIDSelect) {
      const uint32_t value = r.Card8();
      if (!r.Ok()) break;
      fd = static_cast<int32_t>(value);
    }
  } else if (format == 3) {
    const uint32_t ranges = r.Card16();
    // Each range ends where the next begins, so only the first start is read separately. First 0,
    // then dictionary 0 up to 10 and dictionary 1 up to 25, gives glyphs 0 to 9 the value 0 and
    // glyphs 10 to 24 the value 1.
    uint32_t first = r.Card16();
    for (uint32_t k = 0; k < ranges && r.Ok(); ++k) {
      const uint32_t fd = r.Card8(), next = r.Card16();
      if (!r.Ok()) break;
      for (uint32_t g = first; g < next && g < FProgram.CIDSelect.size(); ++g)
        FProgram.CIDSelect[g] = static_cast<int32_t>(fd);
      first = next;
    }
  }
}

// One Subrs list per font dictionary; dictionaries whose private DICTs name
// the same INDEX share it.
void TPDFCFFReader::ReadFDArray(size_t Offset) {
  const TCharStringList fonts = ReadIndex(FCFFData, Offset);
  std::map<size_t, std::shared_ptr<const TCharStringList>> byOffset;
  // Dictionaries without subroutines still take a slot, so that the numbers in CIDSelect keep
  // matching the positions in CIDSubrs.
  const auto none = std::make_shared<const TCharStringList>();
  for (size_t i = 0; i < std::min(fonts.size(), kMaxFontDicts); ++i) {
    const TPDFDictionary* font = ParseDict(fonts[i], false);
    size_t subrs = 0;
    if (font == nullptr || !SubrsOffset(font, subrs)) {
      FProgram.CIDSubrs.push_back(none);
      continue;
    }
    // The first dictionary naming this position finds a null pointer and reads the INDEX; later
    // ones get the same list, so many dictionaries pointing at one large INDEX cost a single copy.
    auto& list = byOffset[subrs];
    if (!list) {
      size_t at = subrs;
      list = std::make_shared<const TCharStringList>(ReadIndex(FCFFData, at));
    }
    FProgram.CIDSubrs.push_back(list);
  }
}

}  // namespace pdf

/*
 * Answers look-ups over the constant font tables that StandardFontTables() supplies: which glyph
 * name a code has, which Unicode value or WinAnsi code a name has, and how wide its glyph is. A
 * typical path fills a 256-entry name array from an encoding, overlays a Differences array on it,
 * and then derives Unicode text, WinAnsi bytes or widths from the result. The name array is the
 * caller's and is changed in place, so these steps must run in that order. State kept between
 * calls is built on first use: the font family cache, which has a lock, and a few function-local
 * statics.
 */
#include "pdf/core/font_const.h"

#include <memory>
#include <mutex>
#include <vector>

#include "pdf/core/byte_string.h"
#include "pdf/core/compare_text.h"
#include "pdf/core/font_resources.h"
#include "pdf/core/object_cast.h"
#include "pdf/core/pdf_objects.h"
#include "platform/runtime/font_data.h"
#include "platform/runtime/fonts.h"

namespace pdf {

namespace {

// Stored for a glyph name that the Latin or Symbol index does not hold; the dingbats branch looks
// up no names and does not use it.
constexpr int32_t kUnknownWidth = 750;
constexpr int32_t kSymbolFont = 13;
constexpr int32_t kDingbatsFont = 14;
constexpr int32_t kFirstDingbatsCode = 32;
constexpr int32_t kLastDingbatsCode = 254;

// Takes 64 bits so that the running code of ApplyDifferences can be tested before it is narrowed
// to an array index.
bool IsByteCode(int64_t Code) { return Code >= 0 && Code <= 255; }

// The code column of a Latin encoding; false for the other encodings.
bool LatinColumn(TPDFEncodingVector Encoding, TPDFLatinCodeColumn& Column) {
  switch (Encoding) {
    case TPDFEncodingVector::peStandard: Column = TPDFLatinCodeColumn::lcStandard; return true;
    case TPDFEncodingVector::peMacRoman: Column = TPDFLatinCodeColumn::lcMacRoman; return true;
    case TPDFEncodingVector::peWinAnsi: Column = TPDFLatinCodeColumn::lcWinAnsi; return true;
    case TPDFEncodingVector::pePDFDoc: Column = TPDFLatinCodeColumn::lcPDFDoc; return true;
    default: return false;
  }
}

// The name of a code that the encoding's table leaves free.
const char* FreeCodeName(TPDFEncodingVector Encoding, int Code) {
  // GetCharsetNames asks only about codes that no table entry claimed, so 160 and 173 get these
  // names just when the WinAnsi column leaves them free.
  if (Encoding == TPDFEncodingVector::peWinAnsi) {
    if (Code < 33) return ".notdef";
    if (Code == 160) return "space";
    if (Code == 173) return "hyphen";
    return "bullet";
  }
  if (Encoding == TPDFEncodingVector::peMacRoman && Code == 202) return "space";
  return ".notdef";
}

void GetSymbolNames(TPDFCharsetNames& Names) {
  // Codes without a Symbol glyph are not written below, so names left from an earlier use of the
  // array would survive without this.
  for (std::string& name : Names) name.clear();
  for (const TPDFSymbolGlyph& glyph : StandardFontTables().Symbol)
    if (IsByteCode(glyph.Code)) Names[static_cast<size_t>(glyph.Code)] = glyph.Name;
}

// Which codes a Differences-free encoding names, and with which glyph.
std::array<bool, 256> MarkEncodedNames(TPDFEncodingVector Encoding, TPDFCharsetNames& Names) {
  // Names may still hold old text, so an empty string cannot show that a code is free; these flags
  // do. Symbol and Identity-H match neither branch and come back with nothing marked.
  std::array<bool, 256> marked{};
  const TPDFStandardFontTables& tables = StandardFontTables();
  TPDFLatinCodeColumn column;
  if (Encoding == TPDFEncodingVector::peMacExpertEncoding) {
    for (const TPDFExpertGlyph& glyph : tables.MacExpert) {
      if (!IsByteCode(glyph.Code)) continue;
      Names[static_cast<size_t>(glyph.Code)] = glyph.Name;
      marked[static_cast<size_t>(glyph.Code)] = true;
    }
  } else if (LatinColumn(Encoding, column)) {
    for (const TPDFStandardGlyph& glyph : tables.Latin) {
      int32_t code = glyph.Code(column);
      if (!IsByteCode(code)) continue;
      Names[static_cast<size_t>(code)] = glyph.Name;
      marked[static_cast<size_t>(code)] = true;
    }
  }
  return marked;
}

// Several glyphs may share a Unicode value; table order then decides, which keeps
// UnicodeToGlyphName and UnicodeToWinAnsiCode in agreement. The pointer refers into the shared
// tables and is not to be freed.
const TPDFStandardGlyph* FirstLatinGlyphOf(char16_t Value) {
  for (const TPDFStandardGlyph& glyph : StandardFontTables().Latin)
    if (glyph.Unicode == Value) return &glyph;
  return nullptr;
}

std::string UnicodeName(char16_t Value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string name = "U+";
  // Takes four bits at a time from the top, so the result has four digits with leading zeros:
  // 0x03B1 gives 0, 3, B, 1 and so "U+03B1".
  for (int shift = 12; shift >= 0; shift -= 4) name += kHex[(Value >> shift) & 0xF];
  return name;
}

// A "CID:" name carries its Unicode value in decimal; text that is no 16-bit
// number gives no character.
char16_t CIDNameValue(const std::string& Name) {
  static const std::string kPrefix = "CID:";
  int64_t value = 0;
  if (Name.compare(0, kPrefix.size(), kPrefix) != 0) return 0;
  // "CID:65" gives U+0041, while "CID:65536" and "CID:-1" give 0, the same answer as for a name
  // without the prefix.
  if (!TryStrToInt64A(std::string_view(Name).substr(kPrefix.size()), value) || value < 0 || value > 0xFFFF) return 0;
  return static_cast<char16_t>(value);
}

constexpr std::array<uint8_t, 256> BuildWinAnsiToPDFDoc() {
  // Starting from the identity leaves each byte that kMoves does not list unchanged.
  std::array<uint8_t, 256> table{};
  for (int code = 0; code < 256; ++code) table[static_cast<size_t>(code)] = static_cast<uint8_t>(code);
  // Characters both encodings hold move to their PDFDocEncoding codes; the
  // codes they leave take the places freed.
  constexpr uint8_t kMoves[][2] = {{26, 159},  {31, 135},  {128, 160}, {129, 138}, {130, 145}, {131, 134}, {132, 140},
                                   {133, 131}, {134, 129}, {135, 130}, {136, 26},  {137, 139}, {138, 151}, {139, 136},
                                   {140, 150}, {141, 147}, {142, 153}, {143, 148}, {144, 149}, {145, 143}, {146, 144},
                                   {147, 141}, {148, 142}, {149, 128}, {150, 133}, {151, 132}, {152, 31},  {153, 146},
                                   {154, 157}, {155, 137}, {157, 173}, {159, 152}, {160, 154}, {173, 155}};
  // Each move is written from the constant pairs, not from the table's current content, so moves
  // do not chain: 128 becomes 160 although 160 itself becomes 154. A changed pair must keep the
  // targets a rearrangement of the sources, or two bytes would end up with one code.
  for (const auto& move : kMoves) table[move[0]] = move[1];
  return table;
}

constexpr std::array<uint8_t, 256> kWinAnsiToPDFDoc = BuildWinAnsiToPDFDoc();

// Charsets[i] and Lists[i] belong together, and Lock guards both. The lists are held by pointer so
// that references already handed out stay valid when the vector grows.
struct TFontFamilyCache {
  std::mutex Lock;
  std::vector<int32_t> Charsets;
  std::vector<std::unique_ptr<TZadevOREStringList>> Lists;
};

TFontFamilyCache& FontFamilyCache() {
  static TFontFamilyCache cache;
  return cache;
}

// The system reports a family several times in a row; repeats further apart stay.
void FillFontFamilies(int32_t Charset, TZadevOREStringList& List) {
  for (const std::string& family : platform::EnumFontFamilies(static_cast<uint8_t>(Charset & 0xFF))) {
    if (List.Count() > 0 && CompareTextA(List.GetString(List.Count() - 1), family) == 0) continue;
    List.Add(family);
  }
  // Sorting is switched on after the loop because the repeat check needs the last item to be the
  // name added last.
  List.SetSorted(true);
}

}  // namespace

void GetCharsetNames(TPDFEncodingVector Encoding, TPDFCharsetNames& Names) {
  if (Encoding == TPDFEncodingVector::peSymbol) {
    GetSymbolNames(Names);
    return;
  }
  // Table names go in first and the free codes are filled afterwards. With Identity-H nothing is
  // marked, so all 256 codes become ".notdef".
  std::array<bool, 256> marked = MarkEncodedNames(Encoding, Names);
  for (int code = 0; code < 256; ++code)
    if (!marked[static_cast<size_t>(code)]) Names[static_cast<size_t>(code)] = FreeCodeName(Encoding, code);
}

void GetCharsetUnicodeNames(TPDFEncodingVector Encoding, TPDFCharsetNames& Names) {
  for (std::string& name : Names) name.clear();
  if (Encoding != TPDFEncodingVector::peSymbol) return;
  for (const TPDFSymbolGlyph& glyph : StandardFontTables().Symbol)
    if (IsByteCode(glyph.Code)) Names[static_cast<size_t>(glyph.Code)] = UnicodeName(glyph.Unicode);
}

void GetDingbatsCharsetNames(TPDFCharsetNames& Names) {
  Names.fill(".notdef");
  const auto& names = StandardFontTables().DingbatsNames;
  // Entry 0 belongs to code 32, entry 1 to code 33 and so on; an empty entry keeps the ".notdef"
  // set above.
  for (size_t i = 0; i < names.size(); ++i)
    if (!names[i].empty()) Names[kFirstDingbatsCode + i] = names[i];
}

void ApplyDifferences(TPDFCharsetNames& Names, const TPDFArray& Differences) {
  int64_t code = 0;  // wide enough that advancing past any number never overflows
  for (int32_t i = 0; i < Differences.Count(); ++i) {
    const TPDFObject* item = Differences.GetItem(i);
    // For [65 /A /B 200 /bullet] the names go to codes 65, 66 and 200. Codes that no name reaches
    // keep what the base encoding gave them.
    if (const TPDFNumeric* number = NumericOf(item)) {
      code = number->AsInteger();
    } else if (const TPDFName* name = NameOf(item)) {
      // A name outside the range is dropped but still advances the code: after -1, the first name
      // is lost and the second lands on 0.
      if (IsByteCode(code)) Names[static_cast<size_t>(code)] = name->Name();
      ++code;
    }
  }
}

TPDFCharsetWide CharsetNamesToUnicode(const TPDFCharsetNames& Names) {
  TPDFCharsetWide wide;
  // An unknown name yields a string holding one U+0000, not an empty string, so each entry has
  // length one.
  for (size_t code = 0; code < Names.size(); ++code) wide[code] = std::u16string(1, GlyphNameToUnicode(Names[code]));
  return wide;
}

std::array<std::string, 256> CharsetNamesToWinAnsiCodes(const TPDFCharsetNames& Names) {
  std::array<std::string, 256> codes;
  for (size_t i = 0; i < Names.size(); ++i) {
    uint8_t code = UnicodeToWinAnsiCode(GlyphNameToUnicode(Names[i]));
    // Zero means that the name is unknown or its character has no WinAnsi code; only then is the
    // name tried as a "CID:" name.
    if (code == 0) code = UnicodeToWinAnsiCode(CIDNameValue(Names[i]));
    codes[i] = std::string(1, static_cast<char>(code));
  }
  return codes;
}

void GetStandardFontWidths(int32_t Index, const TPDFCharsetNames& Names, TPDFCharsetWidths& Widths) {
  const TPDFStandardFontTables& tables = StandardFontTables();
  // Fonts 1 to 12 share the Latin glyph table and differ only in the width column, Index - 1. An
  // Index outside 1 to 14 matches no branch and leaves Widths as it was.
  if (Index >= 1 && Index <= 12) {
    for (size_t code = 0; code < Names.size(); ++code) {
      auto it = tables.LatinIndex.find(Names[code]);
      Widths[code] = it == tables.LatinIndex.end()
                         ? kUnknownWidth
                         : tables.Latin[static_cast<size_t>(it->second)].Widths[static_cast<size_t>(Index - 1)];
    }
  } else if (Index == kSymbolFont) {
    for (size_t code = 0; code < Names.size(); ++code) {
      auto it = tables.SymbolIndex.find(Names[code]);
      Widths[code] = it == tables.SymbolIndex.end() ? kUnknownWidth
                                                    : tables.Symbol[static_cast<size_t>(it->second)].Width;
    }
  } else if (Index == kDingbatsFont) {
    // Widths go by code here and Names is ignored; entries below 32 and at 255 keep the caller's
    // values.
    for (int32_t code = kFirstDingbatsCode; code <= kLastDingbatsCode; ++code)
      Widths[static_cast<size_t>(code)] = tables.DingbatsWidths[static_cast<size_t>(code - kFirstDingbatsCode)];
  }
}

int32_t StandardGlyphIndex(const std::string& Name) {
  const auto& index = StandardFontTables().LatinIndex;
  auto it = index.find(Name);
  // Shifted by one so that 0 is free to mean "not found": the first glyph of the table gives 1.
  return it == index.end() ? 0 : it->second + 1;
}

std::string UnicodeToGlyphName(char16_t Value) {
  if (const TPDFStandardGlyph* glyph = FirstLatinGlyphOf(Value)) return glyph->Name;
  for (const TPDFSymbolGlyph& glyph : StandardFontTables().Symbol)
    if (glyph.Unicode == Value) return glyph.Name;
  return {};
}

uint8_t UnicodeToWinAnsiCode(char16_t Value) {
  const TPDFStandardGlyph* glyph = FirstLatinGlyphOf(Value);
  if (glyph == nullptr) return 0;
  int32_t code = glyph->Code(TPDFLatinCodeColumn::lcWinAnsi);
  // A glyph outside WinAnsiEncoding has a code that is no byte value, and that becomes 0 too.
  return IsByteCode(code) ? static_cast<uint8_t>(code) : 0;
}

TZadevOREStringList& GetSystemFontFamilies(int32_t Charset) {
  TFontFamilyCache& cache = FontFamilyCache();
  // Held through the enumeration as well, so two threads asking for the same new set cannot both
  // add it.
  std::lock_guard<std::mutex> guard(cache.Lock);
  for (size_t i = 0; i < cache.Charsets.size(); ++i)
    if (cache.Charsets[i] == Charset) return *cache.Lists[i];
  cache.Charsets.push_back(Charset);
  cache.Lists.push_back(std::make_unique<TZadevOREStringList>());
  FillFontFamilies(Charset, *cache.Lists.back());
  return *cache.Lists.back();
}

std::string RecodeWinAnsiToPDFDoc(const std::string& S) {
  // Text with this mark is UTF-16, where a byte is only half a unit and recoding it would change
  // characters. The casts matter because a plain char may be signed and would then never equal
  // 0xFE.
  if (S.size() >= 2 && static_cast<unsigned char>(S[0]) == 0xFE && static_cast<unsigned char>(S[1]) == 0xFF) return S;
  std::string result = S;
  for (char& c : result) c = static_cast<char>(kWinAnsiToPDFDoc[static_cast<unsigned char>(c)]);
  return result;
}

const std::array<uint8_t, 256>& WinAnsiToPDFDocTable() { return kWinAnsiToPDFDoc; }

void GetDingbatsFontData(std::string& Data) {
  // The lambda runs once and its result is kept even when empty, so a font installed later is not
  // seen until the program restarts.
  static const std::string program = [] {
    const platform::Font font{.Name = "D050000L"};
    const std::optional<platform::FontFile> file = platform::MatchFont(font);
    // The system falls back to some other font when the family is missing.
    if (!file || LowerCaseA(file->Family) != "d050000l") return std::string();
    return platform::GetFontData(*file);
  }();
  Data = program;
}

const std::string& HeiseiKakuGoW5Widths() {
  static const std::string widths(HeiseiKakuGoW5WidthsResource());
  return widths;
}

}  // namespace pdf

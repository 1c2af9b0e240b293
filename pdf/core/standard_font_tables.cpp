#include "pdf/core/standard_font_tables.h"

#include <string_view>

#include "pdf/core/flate.h"
#include "pdf/core/font_resources.h"

namespace pdf {

namespace {

// Reads the little-endian resource; a read past the end sets Failed and gives
// zeros, so a damaged resource yields short tables rather than a crash.
class TResourceReader {
 public:
  explicit TResourceReader(std::string_view Data) : FData(Data) {}

  bool Failed() const { return FFailed; }

  uint32_t U8() { return Take(1) ? static_cast<unsigned char>(FData[FPos - 1]) : 0; }
  uint32_t U16() {
    uint32_t low = U8();
    return low | U8() << 8;
  }
  int32_t S16() { return static_cast<int16_t>(U16()); }
  std::string Name() {
    uint32_t length = U8();
    if (!Take(length)) return {};
    return std::string(FData.substr(FPos - length, length));
  }

 private:
  bool Take(size_t Count) {
    if (FFailed || FData.size() - FPos < Count) {
      FFailed = true;
      return false;
    }
    FPos += Count;
    return true;
  }

  std::string_view FData;
  size_t FPos = 0;
  bool FFailed = false;
};

void ReadLatin(TResourceReader& In, TPDFStandardFontTables& Tables) {
  uint32_t count = In.U16();
  for (uint32_t i = 0; i < count && !In.Failed(); ++i) {
    TPDFStandardGlyph glyph;
    glyph.Name = In.Name();
    glyph.Unicode = static_cast<char16_t>(In.U16());
    for (int32_t& code : glyph.Codes) code = In.S16();
    for (int32_t& width : glyph.Widths) width = static_cast<int32_t>(In.U16());
    Tables.Latin.push_back(std::move(glyph));
  }
}

void ReadSymbol(TResourceReader& In, TPDFStandardFontTables& Tables) {
  uint32_t count = In.U16();
  for (uint32_t i = 0; i < count && !In.Failed(); ++i) {
    TPDFSymbolGlyph glyph;
    glyph.Name = In.Name();
    glyph.Code = static_cast<int32_t>(In.U8());
    glyph.Unicode = static_cast<char16_t>(In.U16());
    glyph.Width = static_cast<int32_t>(In.U16());
    Tables.Symbol.push_back(std::move(glyph));
  }
}

void ReadMacExpert(TResourceReader& In, TPDFStandardFontTables& Tables) {
  uint32_t count = In.U16();
  for (uint32_t i = 0; i < count && !In.Failed(); ++i) {
    TPDFExpertGlyph glyph;
    glyph.Name = In.Name();
    glyph.Code = static_cast<int32_t>(In.U8());
    Tables.MacExpert.push_back(std::move(glyph));
  }
}

TPDFStandardFontTables LoadTables() {
  TPDFStandardFontTables tables;
  std::string data = InflateResource(StandardFontTablesResource());
  TResourceReader in(data);
  ReadLatin(in, tables);
  ReadSymbol(in, tables);
  ReadMacExpert(in, tables);
  for (int32_t& width : tables.DingbatsWidths) width = static_cast<int32_t>(in.U16());
  for (std::string& name : tables.DingbatsNames) name = in.Name();
  // The first of two equal names keeps the look-up, as a search in table order would.
  for (size_t i = 0; i < tables.Latin.size(); ++i)
    tables.LatinIndex.emplace(tables.Latin[i].Name, static_cast<int32_t>(i));
  for (size_t i = 0; i < tables.Symbol.size(); ++i)
    tables.SymbolIndex.emplace(tables.Symbol[i].Name, static_cast<int32_t>(i));
  return tables;
}

}  // namespace

const TPDFStandardFontTables& StandardFontTables() {
  static const TPDFStandardFontTables tables = LoadTables();
  return tables;
}

const TPDFStandardGlyph& StandardGlyph(int32_t Index) {
  static const TPDFStandardGlyph kNone{{}, 0, {-1, -1, -1, -1}, {}};
  const std::vector<TPDFStandardGlyph>& latin = StandardFontTables().Latin;
  if (Index < 1 || static_cast<size_t>(Index) > latin.size()) return kNone;
  return latin[static_cast<size_t>(Index) - 1];
}

const TPDFStandardFontMetrics& StandardFontMetrics(int32_t Index) {
  // Bounding box, ascent and descent per standard font index, in 1000ths of
  // the text size. These are the engine's own figures: text-run positions
  // depend on them, so they are kept as they are rather than re-read from
  // the font metric files.
  static constexpr std::array<TPDFStandardFontMetrics, 14> kMetrics{{
      {-28, -250, 628, 805, 629, -157},     // Courier
      {-113, -250, 749, 801, 626, -142},    // Courier-Bold
      {-56, -250, 868, 801, 626, -142},     // Courier-BoldOblique
      {-28, -250, 742, 805, 629, -157},     // Courier-Oblique
      {-166, -225, 1000, 931, 718, -207},   // Helvetica
      {-170, -228, 1003, 962, 718, -207},   // Helvetica-Bold
      {-174, -228, 1114, 962, 718, -207},   // Helvetica-BoldOblique
      {-170, -225, 1116, 931, 718, -207},   // Helvetica-Oblique
      {-168, -218, 1000, 898, 683, -217},   // Times-Roman
      {-168, -218, 1000, 935, 676, -205},   // Times-Bold
      {-169, -217, 1010, 883, 683, -205},   // Times-Italic
      {-200, -218, 996, 921, 699, -205},    // Times-BoldItalic
      {-180, -293, 1090, 1010, 699, -205},  // Symbol
      {-180, -293, 1090, 1010, 699, -205},  // ZapfDingbats
  }};
  static constexpr TPDFStandardFontMetrics kNone{};
  if (Index < 1 || Index > 14) return kNone;
  return kMetrics[static_cast<size_t>(Index) - 1];
}

}  // namespace pdf

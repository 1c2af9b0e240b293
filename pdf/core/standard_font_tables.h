// The glyph tables and metrics of the standard 14 fonts, read once from the
// built-in resource and kept read-only until the program ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace pdf {

// The four encodings of the standard Latin glyph table's code columns.
enum class TPDFLatinCodeColumn { lcStandard, lcMacRoman, lcWinAnsi, lcPDFDoc };

struct TPDFStandardGlyph {
  std::string Name;
  char16_t Unicode = 0;
  // Indexed by TPDFLatinCodeColumn; -1 where the encoding lacks the glyph.
  std::array<int32_t, 4> Codes{};
  // Rows 1..12 of the standard font index (the Latin fonts), 1000 units per em.
  std::array<int32_t, 12> Widths{};

  int32_t Code(TPDFLatinCodeColumn Column) const { return Codes[static_cast<size_t>(Column)]; }
};

struct TPDFSymbolGlyph {
  std::string Name;
  int32_t Code = 0;  // in the Symbol font's built-in encoding
  char16_t Unicode = 0;
  int32_t Width = 0;
};

struct TPDFExpertGlyph {
  std::string Name;
  int32_t Code = 0;  // in MacExpertEncoding
};

struct TPDFStandardFontMetrics {
  int32_t Left = 0, Bottom = 0, Right = 0, Top = 0;
  int32_t Ascent = 0, Descent = 0;
};

struct TPDFStandardFontTables {
  std::vector<TPDFStandardGlyph> Latin;  // the standard glyph index is position + 1
  std::vector<TPDFSymbolGlyph> Symbol;
  std::vector<TPDFExpertGlyph> MacExpert;
  std::array<int32_t, 223> DingbatsWidths{};   // codes 32..254, 0 without a glyph
  std::array<std::string, 223> DingbatsNames;  // codes 32..254 (the built-in encoding), empty without a glyph
  // Name look-ups (byte-exact) into Latin and Symbol.
  std::unordered_map<std::string, int32_t> LatinIndex;
  std::unordered_map<std::string, int32_t> SymbolIndex;
};

const TPDFStandardFontTables& StandardFontTables();

// The standard glyph with 1-based index Index (see StandardGlyphIndex); an
// index outside 1..229 gives an empty glyph without codes.
const TPDFStandardGlyph& StandardGlyph(int32_t Index);
// Box, ascent and descent of standard font Index 1..14; zeros for other indexes.
const TPDFStandardFontMetrics& StandardFontMetrics(int32_t Index);

}  // namespace pdf

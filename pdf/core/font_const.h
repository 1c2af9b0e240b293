// The constant font knowledge of the engine: glyph names of the built-in
// encodings, Differences arrays, standard-14 widths, glyph name and Unicode
// look-ups, the installed font families, and the WinAnsi to PDFDoc recoding.
// The PDFDocEncoding table itself lives in pdfdoc_encoding.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pdf/core/glyph_list.h"
#include "pdf/core/standard_font_tables.h"
#include "pdf/core/string_list.h"

namespace pdf {

class TPDFArray;

enum class TPDFEncodingVector {
  peStandard,
  peMacRoman,
  peWinAnsi,
  pePDFDoc,
  peMacExpertEncoding,
  peSymbol,
  peIdentityH
};

using TPDFCharsetNames = std::array<std::string, 256>;
using TPDFCharsetWide = std::array<std::u16string, 256>;
using TPDFCharsetWidths = std::array<double, 256>;

// The glyph name of each code of a built-in encoding; codes the encoding
// leaves free get ".notdef" ("bullet", "space" or "hyphen" in WinAnsi, "space"
// at 202 in MacRoman), except in Symbol, where they stay empty.
void GetCharsetNames(TPDFEncodingVector Encoding, TPDFCharsetNames& Names);
// The built-in encoding of the standard font ZapfDingbats: "a1" ... "a191"
// and "space" by code, ".notdef" for codes without a glyph.
void GetDingbatsCharsetNames(TPDFCharsetNames& Names);
// Every name emptied; for peSymbol each code of the Symbol font gets "U+XXXX".
void GetCharsetUnicodeNames(TPDFEncodingVector Encoding, TPDFCharsetNames& Names);
// A number sets the running code, a name is stored there (when within 0..255)
// and advances it; other elements are skipped.
void ApplyDifferences(TPDFCharsetNames& Names, const TPDFArray& Differences);
// One UTF-16 unit per code: the glyph list's value of its name, or U+0000.
TPDFCharsetWide CharsetNamesToUnicode(const TPDFCharsetNames& Names);
// One byte per code: the WinAnsiEncoding code of the same character, or 0.
std::array<std::string, 256> CharsetNamesToWinAnsiCodes(const TPDFCharsetNames& Names);
// Widths of standard font Index 1..14 for the given names (see the source).
void GetStandardFontWidths(int32_t Index, const TPDFCharsetNames& Names, TPDFCharsetWidths& Widths);

// 1-based index in the standard Latin glyph table, 0 when Name is not in it.
int32_t StandardGlyphIndex(const std::string& Name);
// The first standard Latin glyph with Value as its Unicode value, else the
// first Symbol glyph; empty when neither has one.
std::string UnicodeToGlyphName(char16_t Value);
// The WinAnsiEncoding code of the first standard Latin glyph with Value as its
// Unicode value; 0 when there is none or it is not in WinAnsiEncoding.
uint8_t UnicodeToWinAnsiCode(char16_t Value);

// The installed families for a Windows character set, sorted and compared
// without letter case. Enumerated once per set; the list belongs to a cache
// that lives until the program ends.
TZadevOREStringList& GetSystemFontFamilies(int32_t Charset);

// S unchanged when it starts with the UTF-16 mark FE FF; otherwise every byte
// moved from its WinAnsiEncoding code to its PDFDocEncoding code.
std::string RecodeWinAnsiToPDFDoc(const std::string& S);
// The recoding table, a permutation of the byte values.
const std::array<uint8_t, 256>& WinAnsiToPDFDocTable();

// The program of the installed dingbats font (URW's D050000L, an OpenType
// font with CFF outlines whose built-in encoding is that of ZapfDingbats);
// empty when it is not installed. The file is read once.
void GetDingbatsFontData(std::string& Data);

// The zlib stream of the HeiseiKakuGo-W5 width pages: 513-byte blocks of a
// high byte and 256 big-endian 16-bit widths (0 = no width).
const std::string& HeiseiKakuGoW5Widths();

}  // namespace pdf

// Build-time generator of the engine's compressed font resources: the glyph
// lists, the standard-14 font tables and the HeiseiKakuGo-W5 width pages.
//
// Usage: font_data_gen AFM_DIR GLYPHLIST DINGBATS_LIST LATIN_SET MAC_EXPERT
//                      CJK_FONT LATIN_FONT OUT.cpp
//
// Any input that does not look as expected stops the build: a resource that
// is silently short would only show up as wrong text much later.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "resources/generator_support.h"

namespace {

using gensupport::Fail;
using gensupport::PutLE;
using gensupport::ReadLines;

bool IsDataLine(const std::string& Line) { return !Line.empty() && Line[0] != '#'; }

// ---- glyph lists -----------------------------------------------------------

using TGlyphList = std::map<std::string, uint16_t>;  // byte order of the names

// "name;XXXX[ YYYY...]": a name standing for several characters keeps the first.
TGlyphList ReadGlyphList(const std::string& Path) {
  TGlyphList list;
  for (const std::string& line : ReadLines(Path)) {
    if (!IsDataLine(line)) continue;
    size_t semi = line.find(';');
    if (semi == std::string::npos || semi == 0 || semi > 255) Fail("bad glyph list line: " + line);
    unsigned long value = std::stoul(line.substr(semi + 1, 4), nullptr, 16);
    if (!list.emplace(line.substr(0, semi), static_cast<uint16_t>(value)).second) Fail("repeated name: " + line);
  }
  if (list.empty()) Fail("empty glyph list " + Path);
  return list;
}

// A 58-entry index of 24-bit 1-based positions for the first bytes 'A'..'z',
// then the sorted entries: length byte, name, 16-bit value. A first byte that
// no name starts with points at the next group, where a search stops at once.
std::string PackGlyphList(const TGlyphList& List) {
  constexpr int kFirst = 'A', kLast = 'z', kIndexSize = (kLast - kFirst + 1) * 3;
  std::string entries;
  std::array<int64_t, kLast - kFirst + 2> start;
  start.fill(-1);
  for (const auto& [name, value] : List) {
    int first = static_cast<unsigned char>(name[0]);
    if (first < kFirst || first > kLast) Fail("glyph name outside A-z: " + name);
    if (start[first - kFirst] < 0) start[first - kFirst] = static_cast<int64_t>(entries.size());
    entries += static_cast<char>(name.size());
    entries += name;
    PutLE(entries, value, 2);
  }
  start[kLast - kFirst + 1] = static_cast<int64_t>(entries.size());
  for (int i = kLast - kFirst; i >= 0; --i)
    if (start[i] < 0) start[i] = start[i + 1];
  std::string packed;
  for (int i = 0; i <= kLast - kFirst; ++i) PutLE(packed, static_cast<uint32_t>(kIndexSize + start[i] + 1), 3);
  return packed + entries;
}

// ---- metrics files ----------------------------------------------------------

struct TAfmGlyph {
  int Code = -1;
  int Width = 0;
};

struct TAfm {
  std::map<std::string, TAfmGlyph> Glyphs;
  std::array<int, 4> BBox{};
  bool HasAscender = false, HasDescender = false;
  int Ascender = 0, Descender = 0;
};

void ReadCharMetrics(const std::string& Line, TAfm& Afm) {
  TAfmGlyph glyph;
  std::string name;
  bool hasCode = false, hasWidth = false;
  std::istringstream parts(Line);
  for (std::string part; std::getline(parts, part, ';');) {
    std::istringstream in(part);
    std::string key;
    in >> key;
    if (key == "C") hasCode = static_cast<bool>(in >> glyph.Code);
    if (key == "WX") hasWidth = static_cast<bool>(in >> glyph.Width);
    if (key == "N") in >> name;
  }
  if (!hasCode || !hasWidth || name.empty()) Fail("bad metrics line: " + Line);
  Afm.Glyphs[name] = glyph;
}

TAfm ReadAfm(const std::string& Path) {
  TAfm afm;
  bool inMetrics = false, hasBBox = false;
  for (const std::string& line : ReadLines(Path)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "StartCharMetrics")
      inMetrics = true;
    else if (key == "EndCharMetrics")
      inMetrics = false;
    else if (inMetrics && key == "C")
      ReadCharMetrics(line, afm);
    else if (key == "FontBBox")
      hasBBox = static_cast<bool>(in >> afm.BBox[0] >> afm.BBox[1] >> afm.BBox[2] >> afm.BBox[3]);
    else if (key == "Ascender")
      afm.HasAscender = static_cast<bool>(in >> afm.Ascender);
    else if (key == "Descender")
      afm.HasDescender = static_cast<bool>(in >> afm.Descender);
  }
  if (!hasBBox || afm.Glyphs.empty()) Fail("incomplete metrics file " + Path);
  return afm;
}

// The standard font index order: rows 1..14 of every table.
const std::array<const char*, 14> kStandardFonts = {
    "Courier",     "Courier-Bold",   "Courier-BoldOblique",   "Courier-Oblique",
    "Helvetica",   "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",          "Times-BoldItalic",
    "Symbol",      "ZapfDingbats"};

// ---- the standard font tables ----------------------------------------------

struct TLatinRow {
  std::string Name;
  std::array<int, 4> Codes;  // Standard, MacRoman, WinAnsi, PDFDoc
};

std::vector<TLatinRow> ReadLatinSet(const std::string& Path) {
  std::vector<TLatinRow> rows;
  for (const std::string& line : ReadLines(Path)) {
    if (!IsDataLine(line)) continue;
    std::istringstream in(line);
    TLatinRow row;
    if (!(in >> row.Name >> row.Codes[0] >> row.Codes[1] >> row.Codes[2] >> row.Codes[3])) Fail("bad line: " + line);
    for (int code : row.Codes)
      if (code < -1 || code > 255) Fail("code out of range: " + line);
    if (!rows.empty() && rows.back().Name >= row.Name) Fail("names out of byte order at " + row.Name);
    rows.push_back(row);
  }
  return rows;
}

// The metrics files carry StandardEncoding as their own codes: both sources
// must agree on it, glyph for glyph.
void CheckStandardColumn(const std::vector<TLatinRow>& Rows, const TAfm& TextFont) {
  std::map<std::string, int> fromTable;
  for (const TLatinRow& row : Rows) fromTable[row.Name] = row.Codes[0];
  for (const auto& [name, glyph] : TextFont.Glyphs) {
    auto it = fromTable.find(name);
    int tableCode = it == fromTable.end() ? -1 : it->second;
    if (tableCode != glyph.Code) Fail("StandardEncoding code of " + name + " disagrees with the metrics file");
  }
}

struct TWriter {
  std::string Out;
  void U8(int V) { PutLE(Out, static_cast<uint32_t>(V), 1); }
  void U16(int V) { PutLE(Out, static_cast<uint32_t>(V), 2); }
  void Name(const std::string& S) {
    U8(static_cast<int>(S.size()));
    Out += S;
  }
};

uint16_t UnicodeOf(const TGlyphList& Agl, const std::string& Name) {
  auto it = Agl.find(Name);
  if (it == Agl.end()) Fail("glyph " + Name + " is not in the glyph list");
  return it->second;
}

int WidthOf(const TAfm& Afm, const std::string& Name, const std::string& Font) {
  auto it = Afm.Glyphs.find(Name);
  if (it == Afm.Glyphs.end()) Fail(Font + " has no glyph " + Name);
  return it->second.Width;
}

// Layout, little-endian: Latin glyphs (count; name, Unicode, four 16-bit
// codes, twelve widths), Symbol glyphs (count; name, code, Unicode, width),
// MacExpert glyphs (count; name, code), 223 ZapfDingbats widths for the codes
// 32..254, the ZapfDingbats glyph names of the same codes (its built-in
// encoding; empty without a glyph), then per standard font its box (left, bottom, right, top), ascent
// and descent as 16-bit signed values.
std::string BuildFontTables(const std::vector<TLatinRow>& Latin, const std::vector<std::pair<std::string, int>>& Expert,
                            const std::vector<TAfm>& Afms, const TGlyphList& Agl) {
  TWriter w;
  w.U16(static_cast<int>(Latin.size()));
  for (const TLatinRow& row : Latin) {
    w.Name(row.Name);
    // The engine reads a minus sign as the ASCII hyphen-minus.
    w.U16(row.Name == "minus" ? 0x2D : UnicodeOf(Agl, row.Name));
    for (int code : row.Codes) w.U16(code & 0xFFFF);
    for (int font = 0; font < 12; ++font) w.U16(WidthOf(Afms[font], row.Name, kStandardFonts[font]));
  }

  std::vector<std::pair<std::string, TAfmGlyph>> symbol;
  for (const auto& [name, glyph] : Afms[12].Glyphs)
    if (glyph.Code >= 0) symbol.emplace_back(name, glyph);
  w.U16(static_cast<int>(symbol.size()));
  for (const auto& [name, glyph] : symbol) {
    w.Name(name);
    w.U8(glyph.Code);
    w.U16(UnicodeOf(Agl, name));
    w.U16(glyph.Width);
  }

  w.U16(static_cast<int>(Expert.size()));
  for (const auto& [name, code] : Expert) {
    w.Name(name);
    w.U8(code);
  }

  std::array<int, 256> dingbats{};
  std::array<std::string, 256> dingbatNames;
  for (const auto& [name, glyph] : Afms[13].Glyphs) {
    if (glyph.Code < 0 || glyph.Code >= 256) continue;
    dingbats[glyph.Code] = glyph.Width;
    dingbatNames[glyph.Code] = name;
  }
  for (int code = 32; code <= 254; ++code) w.U16(dingbats[code]);
  for (int code = 32; code <= 254; ++code) w.Name(dingbatNames[code]);

  return w.Out;
}

std::vector<std::pair<std::string, int>> ReadMacExpert(const std::string& Path) {
  std::vector<std::pair<std::string, int>> glyphs;
  for (const std::string& line : ReadLines(Path)) {
    if (!IsDataLine(line)) continue;
    std::istringstream in(line);
    int code = -1;
    std::string name;
    if (!(in >> code >> name) || code < 0 || code > 255) Fail("bad line: " + line);
    glyphs.emplace_back(name, code);
  }
  std::sort(glyphs.begin(), glyphs.end());
  return glyphs;
}

// ---- HeiseiKakuGo-W5 widths --------------------------------------------------

class TFace {
 public:
  TFace(FT_Library Library, const std::string& Path) {
    if (FT_New_Face(Library, Path.c_str(), 0, &FFace) != 0) Fail("cannot open font " + Path);
  }
  ~TFace() { FT_Done_Face(FFace); }
  TFace(const TFace&) = delete;
  TFace& operator=(const TFace&) = delete;

  // Advance in 1000ths of an em, 0 when the font lacks the character.
  int Width(uint32_t Code) const {
    FT_UInt glyph = FT_Get_Char_Index(FFace, Code);
    if (glyph == 0 || FT_Load_Glyph(FFace, glyph, FT_LOAD_NO_SCALE) != 0) return 0;
    return static_cast<int>(std::lround(FFace->glyph->advance.x * 1000.0 / FFace->units_per_EM));
  }

 private:
  FT_Face FFace = nullptr;
};

// Pages of 513 bytes: the high byte, then 256 big-endian widths. The
// proportional characters of a Japanese gothic are the Latin character set and
// the half-width katakana; the CJK font measures what it draws, and its Latin
// companion the Latin letters a CJK fallback font does not carry.
std::string BuildCIDWidths(const TGlyphList& Agl, const std::vector<TLatinRow>& Latin, const std::string& CJKFont,
                           const std::string& LatinFont) {
  std::set<uint32_t> codes;
  for (const TLatinRow& row : Latin) codes.insert(UnicodeOf(Agl, row.Name));
  for (uint32_t code = 0xFF61; code <= 0xFF9F; ++code) codes.insert(code);

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) Fail("cannot start FreeType");
  std::string pages;
  int count = 0;
  {
    TFace cjk(library, CJKFont), latin(library, LatinFont);
    for (int high : {0x00, 0x20, 0x03, 0x01, 0xFB, 0xFF}) {
      pages += static_cast<char>(high);
      for (int low = 0; low < 256; ++low) {
        uint32_t code = static_cast<uint32_t>(high << 8 | low);
        int width = 0;
        if (codes.count(code) != 0) {
          width = cjk.Width(code);
          if (width == 0) width = latin.Width(code);
        }
        if (width != 0) ++count;
        pages += static_cast<char>(width >> 8);
        pages += static_cast<char>(width & 0xFF);
      }
    }
  }
  FT_Done_FreeType(library);
  if (count < 200) Fail("too few CID widths measured: " + std::to_string(count));
  return pages;
}

// ---- output ------------------------------------------------------------------

void WriteAccessor(std::ostream& Out, const std::string& Function, const std::string& Array) {
  Out << "std::string_view " << Function << "() {\n  return {reinterpret_cast<const char*>(" << Array << "), sizeof "
      << Array << "};\n}\n\n";
}

void Run(const std::vector<std::string>& Args) {
  const std::string& afmDir = Args[1];
  TGlyphList agl = ReadGlyphList(Args[2]);
  TGlyphList dingbatsList = ReadGlyphList(Args[3]);
  std::vector<TLatinRow> latin = ReadLatinSet(Args[4]);
  std::vector<std::pair<std::string, int>> expert = ReadMacExpert(Args[5]);
  std::vector<TAfm> afms;
  for (const char* font : kStandardFonts) afms.push_back(ReadAfm(afmDir + "/" + font + ".afm"));
  CheckStandardColumn(latin, afms[8]);

  std::vector<std::pair<std::string, std::string>> resources = {
      {"GlyphListResource", gensupport::Compress(PackGlyphList(agl))},
      {"DingbatsGlyphListResource", gensupport::Compress(PackGlyphList(dingbatsList))},
      {"StandardFontTablesResource", gensupport::Compress(BuildFontTables(latin, expert, afms, agl))},
      {"HeiseiKakuGoW5WidthsResource", gensupport::Compress(BuildCIDWidths(agl, latin, Args[6], Args[7]))},
  };

  std::ostringstream out;
  out << "// Generated at build time by resources/font_data_gen.cpp. Do not edit.\n"
      << "#include \"pdf/core/font_resources.h\"\n\nnamespace pdf {\n\nnamespace {\n\n";
  for (size_t i = 0; i < resources.size(); ++i)
    gensupport::WriteArray(out, "kResource" + std::to_string(i), resources[i].second);
  out << "}  // namespace\n\n";
  for (size_t i = 0; i < resources.size(); ++i) WriteAccessor(out, resources[i].first, "kResource" + std::to_string(i));
  out << "}  // namespace pdf\n";

  gensupport::WriteFile(Args[8], out.str());
}

}  // namespace

int main(int argc, char** argv) {
  return gensupport::RunGenerator(argc, argv, 9, "font_data_gen",
                                  "AFM_DIR GLYPHLIST DINGBATS_LIST LATIN_SET MAC_EXPERT CJK_FONT LATIN_FONT OUT.cpp",
                                  Run);
}

/*
 * Serialises glyphs, character maps and metrics into the big-endian tables of a TrueType file.
 * Build collects the tables in a map by tag: the extra ones first, the computed ones over them,
 * the replacements last. It then lays them out behind a directory. The helpers return plain byte
 * strings, so lengths and offsets come from string sizes at the moment of writing, and the order
 * of appends matters.
 */
#include "tests/support/truetype_builder.h"

#include <algorithm>
#include <climits>

namespace testsupport {

namespace {

// Keeps the low 16 bits, high byte first; a negative value comes out in two's complement, so -100
// is FF 9C.
void U16(std::string& Out, int Value) {
  Out += static_cast<char>(Value >> 8 & 0xFF);
  Out += static_cast<char>(Value & 0xFF);
}

void U32(std::string& Out, uint32_t Value) {
  U16(Out, static_cast<int>(Value >> 16));
  U16(Out, static_cast<int>(Value & 0xFFFF));
}

// Fixed point with 14 fraction bits: 1.0 becomes 0x4000 and -0.5 becomes 0xE000. The format holds
// -2 up to just under 2; 2.0 would read back as -2.
void F2Dot14(std::string& Out, double Value) { U16(Out, static_cast<int>(Value * 16384) & 0xFFFF); }

std::string SimpleGlyph(const TTGlyph& G) {
  int xMin = INT_MAX, yMin = INT_MAX, xMax = INT_MIN, yMax = INT_MIN;
  std::vector<TTPoint> points;
  std::string out;
  for (const auto& contour : G.Contours) points.insert(points.end(), contour.begin(), contour.end());
  for (const TTPoint& p : points) {
    xMin = std::min(xMin, p.X), yMin = std::min(yMin, p.Y);
    xMax = std::max(xMax, p.X), yMax = std::max(yMax, p.Y);
  }
  U16(out, static_cast<int>(G.Contours.size()));
  // Contours may all be empty; the INT_MAX and INT_MIN start values must not reach the box then.
  for (int v : {xMin, yMin, xMax, yMax}) U16(out, points.empty() ? 0 : v);
  int end = -1;
  // Each entry is the index of a contour's last point, hence the start at -1: contours of 4 and 3
  // points give 3 and 6.
  for (const auto& contour : G.Contours) U16(out, end += static_cast<int>(contour.size()));
  U16(out, 0);  // no instructions
  // Only the on-curve bit is set. With the short and repeat bits clear, there is one flag per
  // point and every coordinate is a full word.
  for (const TTPoint& p : points) out += static_cast<char>(p.OnCurve ? 1 : 0);
  int last = 0;
  // Coordinates are differences from the previous point, all X before all Y: 0, 500, 250 is
  // written as 0, 500, -250.
  for (const TTPoint& p : points) U16(out, p.X - last), last = p.X;
  last = 0;
  for (const TTPoint& p : points) U16(out, p.Y - last), last = p.Y;
  return out;
}

std::string CompositeGlyph(const TTGlyph& G) {
  std::string out;
  // A contour count of -1 marks a composite glyph; its bounding box is left at zero.
  U16(out, -1);
  for (int i = 0; i < 4; ++i) U16(out, 0);
  for (size_t i = 0; i < G.Components.size(); ++i) {
    const TTComponent& c = G.Components[i];
    const bool more = i + 1 < G.Components.size();
    // 1 says the offsets are words, 2 that they are x and y distances, 32 that another component
    // follows. Flags must announce exactly the values Scales holds, as the two are not compared.
    U16(out, 1 | 2 | c.Flags | (more ? 32 : 0));
    U16(out, c.Glyph);
    U16(out, c.Dx);
    U16(out, c.Dy);
    for (double s : c.Scales) F2Dot14(out, s);
  }
  return out;
}

std::string GlyphBytes(const TTGlyph& G) {
  // Raw wins over components, and components over contours. A glyph with none of them has no
  // bytes, so its two loca offsets are equal, which means no outline.
  if (!G.Raw.empty()) return G.Raw;
  if (!G.Components.empty()) return CompositeGlyph(G);
  if (!G.Contours.empty()) return SimpleGlyph(G);
  return {};
}

// Format 4: one segment per run of consecutive codes, through the glyph
// array, and the closing 0xFFFF segment.
std::string Format4(std::vector<std::pair<uint32_t, uint16_t>> Map) {
  // Runs are found by comparing neighbours, and format 4 wants its segments in ascending order.
  std::sort(Map.begin(), Map.end());
  struct Segment {
    uint32_t Start, End;
    size_t First;  // index into Map
  };
  std::vector<Segment> segs;
  for (size_t i = 0; i < Map.size(); ++i) {
    if (!segs.empty() && segs.back().End + 1 == Map[i].first)
      segs.back().End = Map[i].first;
    else
      segs.push_back({Map[i].first, Map[i].first, i});
  }
  const int segCount = static_cast<int>(segs.size()) + 1;
  std::string body;
  for (const Segment& s : segs) U16(body, static_cast<int>(s.End));
  U16(body, 0xFFFF);
  U16(body, 0);
  for (const Segment& s : segs) U16(body, static_cast<int>(s.Start));
  U16(body, 0xFFFF);
  for (size_t i = 0; i < segs.size(); ++i) U16(body, 0);
  // The closing segment has no array word; its delta of 1 wraps 0xFFFF to glyph 0.
  U16(body, 1);
  int arrayAt = 0;
  for (size_t i = 0; i < segs.size(); ++i) {
    // Words from this idRangeOffset entry to the segment's first array word.
    U16(body, 2 * (segCount - static_cast<int>(i) + arrayAt));
    // For codes 65 to 67 and 97 there are 3 segments with the closing one, so the offsets are 2 *
    // (3 - 0 + 0) = 6 and 2 * (3 - 1 + 3) = 10.
    arrayAt += static_cast<int>(segs[i].End - segs[i].Start + 1);
  }
  U16(body, 0);
  for (const auto& [code, glyph] : Map) U16(body, glyph);
  std::string out;
  U16(out, 4);
  U16(out, static_cast<int>(14 + body.size()));
  U16(out, 0);
  U16(out, segCount * 2);
  U16(out, 0), U16(out, 0), U16(out, 0);
  return out + body;
}

std::string CmapSubtable(const TTCmap& C) {
  std::string out;
  if (C.Format == 0) {
    // One byte per code: unmapped codes stay glyph 0, codes from 256 up are dropped and glyph
    // numbers keep their low byte.
    std::string glyphs(256, '\0');
    for (const auto& [code, glyph] : C.Map)
      if (code < 256) glyphs[code] = static_cast<char>(glyph);
    U16(out, 0), U16(out, 262), U16(out, 0);
    return out + glyphs;
  }
  if (C.Format == 6) {
    uint32_t first = UINT32_MAX, last = 0;
    for (const auto& entry : C.Map) first = std::min(first, entry.first), last = std::max(last, entry.first);
    // The array covers the whole range, gaps included as glyph 0: codes 65 and 68 give 4 entries.
    const uint32_t count = C.Map.empty() ? 0 : last - first + 1;
    std::vector<uint16_t> glyphs(count, 0);
    for (const auto& [code, glyph] : C.Map) glyphs[code - first] = glyph;
    U16(out, 6), U16(out, static_cast<int>(10 + 2 * count)), U16(out, 0);
    U16(out, C.Map.empty() ? 0 : static_cast<int>(first)), U16(out, static_cast<int>(count));
    for (uint16_t g : glyphs) U16(out, g);
    return out;
  }
  // Any format other than 0 and 6 is written as format 4.
  return Format4(C.Map);
}

std::string CmapTable(const std::vector<TTCmap>& Cmaps) {
  std::string out, subtables;
  U16(out, 0);
  U16(out, static_cast<int>(Cmaps.size()));
  const uint32_t first = 4 + 8 * static_cast<uint32_t>(Cmaps.size());
  for (const TTCmap& c : Cmaps) {
    U16(out, c.Platform);
    U16(out, c.Encoding);
    // Offsets count from the start of the table, and the size is read before this subtable is
    // appended. With two maps the first lies at 4 + 16 = 20.
    U32(out, first + static_cast<uint32_t>(subtables.size()));
    subtables += CmapSubtable(c);
  }
  return out + subtables;
}

std::string PostTable(uint32_t Version, const std::vector<std::string>& Names, size_t GlyphCount) {
  std::string out;
  U32(out, Version);
  for (int i = 0; i < 7; ++i) U32(out, 0);
  if (Version != 0x00020000) return out;
  U16(out, static_cast<int>(GlyphCount));
  std::string strings;
  // Indexes below 258 belong to the standard Macintosh names. Only ".notdef" and missing names use
  // one here, index 0; other names are stored as strings, each behind a length byte.
  int next = 258;
  for (size_t i = 0; i < GlyphCount; ++i) {
    const std::string name = i < Names.size() ? Names[i] : std::string();
    if (name.empty() || name == ".notdef") {
      U16(out, 0);
      continue;
    }
    U16(out, next++);
    strings += static_cast<char>(name.size());
    strings += name;
  }
  return out + strings;
}

}  // namespace

std::string TrueTypeBuilder::Build() const {
  std::map<std::string, std::string> tables = ExtraTables;
  std::string glyf, loca;
  const auto locaEntry = [&](size_t Offset) {
    if (IndexToLocFormat == 0)
      U16(loca, static_cast<int>(Offset / 2));
    else
      U32(loca, static_cast<uint32_t>(Offset));
  };
  for (const TTGlyph& g : Glyphs) {
    locaEntry(glyf.size());
    glyf += GlyphBytes(g);
    // The short loca format stores half the offset, so each glyph must start at an even one.
    if (glyf.size() % 2 != 0) glyf += '\0';
  }
  // One entry more than there are glyphs, since a glyph's length is the distance to the next
  // offset.
  locaEntry(glyf.size());
  tables["glyf"] = glyf;
  tables["loca"] = loca;

  std::string head;
  U32(head, 0x00010000), U32(head, 0x00010000), U32(head, 0), U32(head, 0x5F0F3CF5);
  U16(head, 0), U16(head, UnitsPerEm);
  for (int i = 0; i < 4; ++i) U32(head, 0);
  U16(head, -100), U16(head, -200), U16(head, 900), U16(head, 800);
  U16(head, 0), U16(head, 8), U16(head, 2), U16(head, IndexToLocFormat), U16(head, 0);
  tables["head"] = head;

  std::string maxp;
  U32(maxp, 0x00005000), U16(maxp, static_cast<int>(Glyphs.size()));
  tables["maxp"] = maxp;

  std::string hhea;
  U32(hhea, 0x00010000), U16(hhea, Ascender), U16(hhea, Descender), U16(hhea, 0);
  // With no widths there is no largest element to dereference.
  U16(hhea, AdvanceWidths.empty() ? 0 : *std::max_element(AdvanceWidths.begin(), AdvanceWidths.end()));
  for (int i = 0; i < 3; ++i) U16(hhea, 0);
  U16(hhea, 1), U16(hhea, 0), U16(hhea, 0);
  for (int i = 0; i < 5; ++i) U16(hhea, 0);
  U16(hhea, static_cast<int>(AdvanceWidths.size()));
  tables["hhea"] = hhea;
  std::string hmtx;
  for (uint16_t w : AdvanceWidths) U16(hmtx, w), U16(hmtx, 0);
  tables["hmtx"] = hmtx;

  if (!Cmaps.empty()) tables["cmap"] = CmapTable(Cmaps);
  tables["post"] = PostTable(PostVersion, Names, Glyphs.size());
  // Applied last, so the other tables still describe the computed data.
  for (const auto& [tag, bytes] : ReplaceTables) tables[tag] = bytes;

  std::string out;
  U32(out, 0x00010000);
  U16(out, static_cast<int>(tables.size()));
  U16(out, 0), U16(out, 0), U16(out, 0);
  std::string data;
  // Offsets count from the start of the file; seven tables put the data at 12 + 112 = 124.
  size_t offset = 12 + 16 * tables.size();
  for (const auto& [tag, bytes] : tables) {
    out += (tag + "    ").substr(0, 4);
    U32(out, 0);
    U32(out, static_cast<uint32_t>(offset + data.size()));
    // The length excludes the padding that aligns the next table to 4 bytes.
    U32(out, static_cast<uint32_t>(bytes.size()));
    data += bytes;
    while (data.size() % 4 != 0) data += '\0';
  }
  return out + data;
}

TTGlyph Polygon(std::vector<std::pair<int, int>> Points) {
  TTGlyph g;
  g.Contours.emplace_back();
  for (const auto& [x, y] : Points) g.Contours.back().push_back({x, y, true});
  return g;
}

}  // namespace testsupport

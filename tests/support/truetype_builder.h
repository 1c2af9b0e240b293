// Builds small TrueType font programs in code, for tests and fuzz seeds:
// glyph outlines (simple, composite or raw bytes), character maps of formats
// 0, 4 and 6, post names, advance widths and any extra raw table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct TTPoint {
  int X = 0;
  int Y = 0;
  bool OnCurve = true;
};

struct TTComponent {
  int Glyph = 0;
  int Dx = 0;  // offsets in font units (arguments as words, xy values)
  int Dy = 0;
  // Extra flags: 8 (one scale), 64 (x and y scale) or 128 (2 x 2), with
  // their values in Scales (xscale; xscale yscale; xscale scale01 scale10 yscale).
  int Flags = 0;
  std::vector<double> Scales;
};

struct TTGlyph {
  std::vector<std::vector<TTPoint>> Contours;
  std::vector<TTComponent> Components;
  std::string Raw;  // when set, the glyph's bytes exactly as given
};

struct TTCmap {
  uint16_t Platform = 3;
  uint16_t Encoding = 1;
  uint16_t Format = 4;
  std::vector<std::pair<uint32_t, uint16_t>> Map;  // code -> glyph
};

struct TrueTypeBuilder {
  uint16_t UnitsPerEm = 1000;
  int16_t IndexToLocFormat = 1;
  std::vector<TTGlyph> Glyphs;
  std::vector<TTCmap> Cmaps;
  // 0x00020000 writes Names (standard Macintosh names by index, others as
  // strings); other versions write the header alone.
  uint32_t PostVersion = 0x00030000;
  std::vector<std::string> Names;
  std::vector<uint16_t> AdvanceWidths;  // hmtx; numberOfHMetrics is their count
  int16_t Ascender = 800;
  int16_t Descender = -200;
  std::map<std::string, std::string> ExtraTables;  // raw tables by tag
  // Written in place of the computed table when present (e.g. a damaged loca).
  std::map<std::string, std::string> ReplaceTables;

  std::string Build() const;
};

// A glyph of one closed contour through the given on-curve points.
TTGlyph Polygon(std::vector<std::pair<int, int>> Points);

}  // namespace testsupport

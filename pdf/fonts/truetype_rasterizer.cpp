#include "pdf/fonts/truetype_rasterizer.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "pdf/core/glyph_list.h"
#include "pdf/core/standard_font_tables.h"
#include "platform/runtime/font_data.h"

namespace pdf {

namespace {

// Work allowed for one glyph's outline, counted in points and components
// drawn, so that composites that repeat or nest large glyphs stay cheap.
constexpr int64_t kOutlineBudget = int64_t{1} << 20;
// Composites that use composites are followed this deep, no deeper.
constexpr int kMaxCompositeDepth = 8;
// Installed font files from this size on are not read.
// Shape commands kept in the cache; glyphs beyond it are converted per use.
constexpr int64_t kMaxCachedCommands = int64_t{1} << 20;

// The glyph of the first code equal to Code; 0 when none.
int32_t GlyphOfCode(const TPDFTTEncodingRecord& Record, uint32_t Code) {
  for (size_t i = 0; i < Record.Codes.size(); ++i)
    if (Record.Codes[i] == Code) return Record.GlyfID[i];
  return 0;
}

// The glyph of the last code whose low byte is LowByte; 0 when none.
int32_t GlyphOfLowByte(const TPDFTTEncodingRecord& Record, uint32_t LowByte) {
  for (size_t i = Record.Codes.size(); i-- > 0;)
    if ((Record.Codes[i] & 0xFFu) == LowByte) return Record.GlyfID[i];
  return 0;
}

// The MacRomanEncoding code of a standard Latin name; 0 for a name outside
// the table, -1 for one the encoding lacks.
int32_t MacRomanCode(const std::string& Name) {
  const int32_t index = StandardGlyphIndex(Name);
  return index == 0 ? 0 : StandardGlyph(index).Code(TPDFLatinCodeColumn::lcMacRoman);
}

TPDFDoublePoint Mid(const TPDFDoublePoint& A, const TPDFDoublePoint& B) { return {(A.X + B.X) / 2, (A.Y + B.Y) / 2}; }

// One contour's points from First to Last. The first point starts the contour
// whatever its flag; off-curve points between on-curve ones are joined by
// quadratic segments ending at their midpoints; the contour ends back at its
// first point.
void AddContour(TPDFGenericShape& Shape, const TPDFTTglyfTable& Glyph, size_t First, size_t Last, const TPDFXForm& M) {
  auto point = [&](size_t I) {
    return TransformPoint(M, {static_cast<double>(Glyph.Points[I].X), static_cast<double>(Glyph.Points[I].Y)});
  };
  const TPDFDoublePoint start = point(First);
  Shape.MoveTo(start.X, start.Y);
  std::vector<TPDFDoublePoint> pending;
  auto flushTo = [&](const TPDFDoublePoint& End) {
    for (size_t j = 0; j + 1 < pending.size(); ++j) {
      const TPDFDoublePoint mid = Mid(pending[j], pending[j + 1]);
      Shape.AddQBezierToPath(pending[j].X, pending[j].Y, mid.X, mid.Y);
    }
    Shape.AddQBezierToPath(pending.back().X, pending.back().Y, End.X, End.Y);
    pending.clear();
  };
  for (size_t i = First + 1; i <= Last; ++i) {
    const TPDFDoublePoint p = point(i);
    if ((Glyph.Flags[i] & kTTOnCurve) == 0)
      pending.push_back(p);
    else if (pending.empty())
      Shape.AddLineToPath(p.X, p.Y);
    else
      flushTo(p);
  }
  if (!pending.empty())
    flushTo(start);
  else if (First == Last)
    Shape.AddLineToPath(start.X, start.Y);  // a one-point contour still marks its point
  Shape.ClosePath();
}

void AddSimpleGlyphOutline(TPDFGenericShape& Shape, const TPDFTTglyfTable& Glyph, const TPDFXForm& M) {
  size_t first = 0;
  for (const uint16_t end : Glyph.endPtsOfContours) {
    const size_t last = end;
    // Contour ends that run backwards or past the points describe nothing.
    if (last >= first && last < Glyph.Points.size()) AddContour(Shape, Glyph, first, last, M);
    first = std::max<size_t>(first, last + 1);
  }
}

// A component's placement in its parent's font units.
TPDFXForm ComponentMatrix(const TPDFTTComposite& C) {
  if ((C.flags & kTTHaveTwoByTwo) != 0)
    return {C.xscale, C.scale01, C.scale10, C.yscale, double(C.argument1), double(C.argument2)};
  TPDFXForm m{1, 0, 0, 1, 0, 0};
  if ((C.flags & kTTArgsAreXYValues) != 0) {
    m.eDx = C.argument1;
    m.eDy = C.argument2;
  }
  if ((C.flags & (kTTHaveXYScale | kTTHaveScale)) != 0) {
    m.eM11 = C.xscale;
    m.eM22 = C.yscale;
  }
  return m;
}

void AddCompositeGlyphOutline(TPDFGenericShape& Shape, const TPDFTrueTypeParser& Parser, const TPDFTTglyfTable& Glyph,
                              const TPDFXForm& M, int Depth, int64_t& Budget) {
  for (const TPDFTTComposite& component : Glyph.Composites) {
    if (--Budget < 0) return;
    const TPDFTTglyfTable part = Parser.GetGlyphData(component.glyphIndex);
    TPDFXForm m;
    MultiplyXForm(m, ComponentMatrix(component), M);
    if (part.numberOfContours > 0) {
      Budget -= static_cast<int64_t>(part.Points.size());
      if (Budget < 0) return;
      AddSimpleGlyphOutline(Shape, part, m);
    } else if (!part.Composites.empty() && Depth < kMaxCompositeDepth) {
      AddCompositeGlyphOutline(Shape, Parser, part, m, Depth + 1, Budget);
    }
  }
}

}  // namespace

bool TPDFTrueTypeRasterizer2::RenderToCanvas(double& RX, double& RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                                             const std::string& CharName) {
  if (Tables().GlyphCount() < 1) return false;
  std::unique_ptr<TPDFGenericShape> converted;
  const TPDFGenericShape* shape = nullptr;
  if (const auto cached = FCharShapes.find(CharName); cached != FCharShapes.end()) {
    shape = cached->second.get();
  } else {
    converted = ConvertGlyph(FindGlyph(CharName));
    // Subset fonts hold many empty glyphs: those are kept as no shape at all.
    if (converted->CommandCount() == 0) converted.reset();
    shape = converted.get();
    const int32_t commands = shape == nullptr ? 0 : shape->CommandCount();
    if (FCachedCommands + commands <= kMaxCachedCommands) {
      FCachedCommands += commands;
      FCharShapes.emplace(CharName, std::move(converted));
    }
  }
  if (shape == nullptr) return true;
  TPDFXForm m;
  MultiplyXForm(m, TPDFXForm{1, 0, 0, 1, RX, RY}, Mat);
  Canvas.DrawShape(*shape, m);
  return true;
}

int32_t TPDFTrueTypeRasterizer2::FindGlyph(const std::string& CharName) const {
  using enum TPDFGlyphNameKind;
  const TPDFGlyphName name = ParseGlyphName(CharName);
  // A glyph number is final, 0 included: the look-ups below are for names.
  if (name.Kind == gnGlyph) return static_cast<int32_t>(std::min<uint32_t>(name.Value, INT32_MAX));
  const int32_t unicodeMap = Tables().Findcmap(3, 1);
  const bool hasPostNames = Tables().PostCount() > 0;
  auto postGlyph = [&](const std::string& Name) { return std::max(0, Tables().HasPostName(Name)); };
  int32_t g = 0;
  if (name.Kind == gnUnicode) {
    if (unicodeMap >= 0)
      g = GlyphOfCode(Tables().Getcmap(unicodeMap), name.Value);
    else if (hasPostNames)
      g = postGlyph(UnicodeToGlyphName(static_cast<char16_t>(name.Value)));
  } else if (name.Kind == gnPost && hasPostNames) {
    g = postGlyph(std::string(name.Name));
  }
  // A symbolic font's character codes are found by their low byte in its
  // symbol, Macintosh and Unicode maps, in that order.
  if (g == 0 && FSymbolic && name.Kind == gnCode) {
    for (const auto& [platformID, encodingID] : {std::pair{3, 0}, std::pair{1, 0}, std::pair{3, 1}}) {
      const int32_t map = Tables().Findcmap(static_cast<uint16_t>(platformID), static_cast<uint16_t>(encodingID));
      if (map >= 0) g = GlyphOfLowByte(Tables().Getcmap(map), name.Value);
      if (g != 0) break;
    }
  }
  if (g == 0 && unicodeMap >= 0) {
    const char16_t u = GlyphNameToUnicode(CharName);
    if (u != 0) g = GlyphOfCode(Tables().Getcmap(unicodeMap), u);
  }
  if (g == 0) {
    const int32_t macMap = Tables().Findcmap(1, 0);
    const int32_t code = MacRomanCode(CharName);
    if (macMap >= 0 && code >= 0 && Tables().Getcmap(macMap).Codes.size() == 256)
      g = GlyphOfCode(Tables().Getcmap(macMap), static_cast<uint32_t>(code));
  }
  if (g == 0 && hasPostNames) g = postGlyph(CharName);
  return g;
}

std::unique_ptr<TPDFGenericShape> TPDFTrueTypeRasterizer2::ConvertGlyph(int32_t Glyph) const {
  auto shape = std::make_unique<TPDFGenericShape>();
  const uint16_t upem = Tables().GetHeadTable().unitsPerEm;
  const double scale = 1000.0 / (upem == 0 ? 2048 : upem);
  const TPDFXForm m{scale, 0, 0, scale, 0, 0};
  const TPDFTTglyfTable data = Tables().GetGlyphData(Glyph);
  if (data.numberOfContours > 0) {
    AddSimpleGlyphOutline(*shape, data, m);
  } else {
    int64_t budget = kOutlineBudget;
    AddCompositeGlyphOutline(*shape, Tables(), data, m, 1, budget);
  }
  return shape;
}

void TPDFTrueTypeRasterizer2::LoadFromFont(TPDFInstalledFontCache* Cache) {
  FInstalled = Cache != nullptr ? Cache->Get(FFont) : ReadInstalledFont(FFont);
  FFont = FInstalled->Font;
}

const std::string& TPDFTrueTypeRasterizer2::FontData() const {
  static const std::string kNone;
  return FInstalled ? FInstalled->Data : kNone;
}

void TPDFTrueTypeRasterizer2::GetWidths(const TPDFCharsetNames& CharSet, TPDFCharsetWidths& Widths) const {
  for (size_t code = 0; code < CharSet.size(); ++code) {
    const int32_t glyph = Tables().HasPostName(CharSet[code]);
    if (glyph >= 0) Widths[code] = Tables().GetWidth(glyph);
  }
}

}  // namespace pdf

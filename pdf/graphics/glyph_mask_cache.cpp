/*
 * Records glyph outlines as GDI+ paths and caches rendered glyph masks by font. The recorder feeds
 * each segment to the path while tracking bounds and, for short straight outlines, a step list
 * that can be tested for being a rectangle. The cache groups masks under the font's address and
 * keeps a weak pointer to its owner, so UseFont should come before Find or Add for a font. Masks
 * belong to the cache, and pointers it hands out last until those masks are freed.
 */
#include "pdf/graphics/glyph_mask_cache.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace pdf {

using namespace platform;

namespace {

bool Finite(double A, double B) { return std::isfinite(A) && std::isfinite(B); }

// What an entry costs beyond its mask pixels: the key, the node, the mask's
// own record.
constexpr size_t kEntryOverhead = 160;

}  // namespace

TPDFOutlineRecorder::TPDFOutlineRecorder() {
  // Without a path the recorder still works: the drawing methods skip the GDI+ calls but go on
  // tracking bounds and steps.
  if (GdipCreatePath(GdipFillMode::Winding, &FPath) != GdipStatus::Ok) FPath = nullptr;
}

TPDFOutlineRecorder::~TPDFOutlineRecorder() {
  if (FPath != nullptr) GdipDeletePath(FPath);
}

void TPDFOutlineRecorder::BeginPath() {
  if (FPath != nullptr) GdipDeletePath(FPath);
  if (GdipCreatePath(GdipFillMode::Winding, &FPath) != GdipStatus::Ok) FPath = nullptr;
  FHasSegment = false;
  FHasBounds = false;
  FSteps.clear();
  FStraight = true;
}

void TPDFOutlineRecorder::Include(double X, double Y) {
  if (!FHasBounds) {
    FLeft = FRight = X;
    FTop = FBottom = Y;
    FHasBounds = true;
    return;
  }
  FLeft = std::fmin(FLeft, X);
  FRight = std::fmax(FRight, X);
  FTop = std::fmin(FTop, Y);
  FBottom = std::fmax(FBottom, Y);
}

void TPDFOutlineRecorder::Step(TPathStep::TKind Kind, double X, double Y) {
  if (!FStraight) return;
  // An outline that starts with a line gets an explicit Move to the current point. AddLineToPath
  // must therefore call Step before it advances FX and FY.
  if (FSteps.empty() && Kind != TPathStep::TKind::Move) FSteps.push_back({TPathStep::TKind::Move, FX, FY});
  FSteps.push_back({Kind, X, Y});
  if (FSteps.size() > kMaxSnappedSteps) FStraight = false;
}

void TPDFOutlineRecorder::MoveTo(double NewX, double NewY) {
  // A non-finite point is dropped and the current point stays, so the next segment starts from the
  // last good position.
  if (!Finite(NewX, NewY)) return;
  if (FPath != nullptr) GdipStartPathFigure(FPath);
  FX = NewX;
  FY = NewY;
  Step(TPathStep::TKind::Move, NewX, NewY);
}

void TPDFOutlineRecorder::AddLineToPath(double EndX, double EndY) {
  if (!Finite(EndX, EndY)) return;
  if (FPath != nullptr) {
    GdipAddPathLine(FPath, static_cast<float>(FX), static_cast<float>(FY), static_cast<float>(EndX),
                    static_cast<float>(EndY));
  }
  // MoveTo does not touch the bounds, so the start point is included here; a move with no segment
  // after it adds nothing.
  Include(FX, FY);
  Include(EndX, EndY);
  FHasSegment = true;
  Step(TPathStep::TKind::Line, EndX, EndY);
  FX = EndX;
  FY = EndY;
}

void TPDFOutlineRecorder::AddBezierToPath(double CtAX, double CtAY, double CtBX, double CtBY, double EndX,
                                          double EndY) {
  if (!Finite(CtAX, CtAY) || !Finite(CtBX, CtBY) || !Finite(EndX, EndY)) return;
  if (FPath != nullptr) {
    GdipAddPathBezier(FPath, static_cast<float>(FX), static_cast<float>(FY), static_cast<float>(CtAX),
                      static_cast<float>(CtAY), static_cast<float>(CtBX), static_cast<float>(CtBY),
                      static_cast<float>(EndX), static_cast<float>(EndY));
  }
  Include(FX, FY);
  // A Bezier curve lies within the hull of its four points, so including the controls covers it,
  // though the bounds may be larger than the curve.
  Include(CtAX, CtAY);
  Include(CtBX, CtBY);
  Include(EndX, EndY);
  FHasSegment = true;
  FStraight = false;
  FX = EndX;
  FY = EndY;
}

// From (0,0) with Q (3,3) and end (6,0), the cubic's controls are (2,2) and (4,2).
void TPDFOutlineRecorder::AddQBezierToPath(double QX, double QY, double EndX, double EndY) {
  // The same curve as a cubic: controls two thirds of the way to Q.
  AddBezierToPath(FX + (QX - FX) * 2.0 / 3.0, FY + (QY - FY) * 2.0 / 3.0, QX + (EndX - QX) / 3.0,
                  QY + (EndY - QY) / 3.0, EndX, EndY);
}

void TPDFOutlineRecorder::ClosePath() {
  if (FPath != nullptr) GdipClosePathFigure(FPath);
  Step(TPathStep::TKind::Close, FX, FY);
}

bool TPDFOutlineRecorder::IsRectangle() const {
  if (!FStraight) return false;
  // The test works on a copy, so the recorded steps keep their unsnapped coordinates.
  std::vector<TPathStep> steps = FSteps;
  return SnapRectangleToPixels(steps);
}

// Rounds X to the nearest phase step, then splits it into pixel and phase. If kGlyphPhases were 4,
// X = 2.9 would give step 12, so pixel 3, phase 0, and X = -0.3 would give step -1, so pixel -1,
// phase 3. Using floor rather than truncation keeps the phase non-negative left of zero. X must be
// finite and its pixel must fit an int32_t.
void GlyphPlacement(double X, int32_t& Pixel, int32_t& Phase) {
  const double nearest = std::floor(X * kGlyphPhases + 0.5);
  const double whole = std::floor(nearest / kGlyphPhases);
  Pixel = static_cast<int32_t>(whole);
  Phase = static_cast<int32_t>(nearest - whole * kGlyphPhases);
}

TPDFGlyphMaskCache::~TPDFGlyphMaskCache() { Clear(); }

size_t TPDFGlyphMaskCache::THash::operator()(const TPDFGlyphKey& Key) const {
  size_t h = std::hash<const void*>()(Key.Font);
  const auto mix = [&h](size_t V) { h ^= V + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
  mix(std::hash<std::string>()(Key.Glyph));
  mix(std::hash<double>()(Key.ScaleX));
  mix(std::hash<double>()(Key.ScaleY));
  mix(static_cast<size_t>(Key.Phase) * 2 + (Key.Smooth ? 1 : 0));
  return h;
}

TPDFGlyphMaskCache::TFontMasks& TPDFGlyphMaskCache::Follow(const void* Font) {
  if (const auto it = FFonts.find(Font); it != FFonts.end()) return it->second;
  // The sweep runs before the insertion because a new entry has no owner yet and would count as
  // expired.
  if (FFonts.size() >= FSweepAt) ForgetGoneFonts();
  return FFonts[Font];
}

void TPDFGlyphMaskCache::ForgetGoneFonts() {
  for (auto it = FFonts.begin(); it != FFonts.end();) {
    if (!it->second.Owner.expired()) {
      ++it;
      continue;
    }
    FreeMasks(it->second);
    it = FFonts.erase(it);
  }
  // Waiting until the table doubles keeps sweeps rare when many fonts are alive: 500 survivors put
  // the next one at 1000, or at kGlyphMaskCacheFonts if that is higher.
  FSweepAt = std::max(kGlyphMaskCacheFonts, 2 * FFonts.size());
}

// Invalidates the pointers and references that Find and Add gave out for this font. The font's
// entry and owner stay, and FBytes and FCount drop in step.
void TPDFGlyphMaskCache::FreeMasks(TFontMasks& Font) {
  for (auto& [key, entry] : Font.Glyphs) {
    if (entry.Glyph.Mask != nullptr) GdipDeleteMask(entry.Glyph.Mask);
    FBytes -= entry.Cost;
  }
  FCount -= Font.Glyphs.size();
  Font.Glyphs.clear();
}

void TPDFGlyphMaskCache::UseFont(const void* Font, const std::weak_ptr<const void>& Owner) {
  if (const auto it = FFonts.find(Font); it != FFonts.end()) {
    // Two weak pointers share their owner when neither orders before the other.
    if (!it->second.Owner.owner_before(Owner) && !Owner.owner_before(it->second.Owner)) return;
    // The same address with another owner means a different font now lives there, and the old
    // masks would show the wrong glyphs.
    FreeMasks(it->second);
    it->second.Owner = Owner;
    return;
  }
  Follow(Font).Owner = Owner;
}

// Does not check the owner, which is UseFont's job. A null result means not cached; a cached glyph
// may itself have a null Mask.
const TPDFGlyphMask* TPDFGlyphMaskCache::Find(const TPDFGlyphKey& Key) const {
  const auto font = FFonts.find(Key.Font);
  if (font == FFonts.end()) return nullptr;
  const auto it = font->second.Glyphs.find(Key);
  return it != font->second.Glyphs.end() ? &it->second.Glyph : nullptr;
}

const TPDFGlyphMask& TPDFGlyphMaskCache::Add(TPDFGlyphKey Key, TPDFGlyphMask Glyph, size_t Bytes) {
  TFontMasks& font = Follow(Key.Font);
  if (const auto it = font.Glyphs.find(Key); it != font.Glyphs.end()) {
    // Add takes over the mask, so when the key is already present the new mask is deleted and the
    // stored glyph returned.
    if (Glyph.Mask != nullptr) GdipDeleteMask(Glyph.Mask);
    return it->second.Glyph;
  }
  const size_t cost = Bytes + kEntryOverhead + Key.Glyph.size();
  // Going over budget empties the whole cache instead of evicting single glyphs. A glyph that
  // exceeds FMaxBytes by itself is still stored. The font reference stays valid, as no font entry
  // is erased.
  if (FBytes + cost > FMaxBytes) {
    // The owners stay known: a glyph added now still belongs to its font's.
    for (auto& [address, masks] : FFonts) FreeMasks(masks);
  }
  FBytes += cost;
  ++FCount;
  return font.Glyphs.emplace(std::move(Key), TEntry{Glyph, cost}).first->second.Glyph;
}

// Unlike the flush in Add, this also forgets the owners.
void TPDFGlyphMaskCache::Clear() {
  for (auto& [address, masks] : FFonts) FreeMasks(masks);
  FFonts.clear();
  FSweepAt = kGlyphMaskCacheFonts;
}

}  // namespace pdf

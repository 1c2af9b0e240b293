// Glyph coverage masks kept for a document's renderings. Filling a glyph
// outline as a path costs far more than painting its coverage again, and a
// document shows the same few glyphs at the same few sizes over and over,
// page after page: an upright glyph is filled once per size and
// quarter-pixel position into a mask, which then paints every later
// occurrence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/graphics/generic_canvas.h"
#include "pdf/graphics/pixel_snap.h"
#include "platform/drawing/gdiplus.h"

namespace pdf {

// Bytes of mask pixels one cache keeps; beyond it the cache starts afresh.
inline constexpr size_t kGlyphMaskCacheBytes = size_t{16} << 20;
// Fonts a cache follows before it lets go of those that are gone. After
// that look, it looks again once it follows twice the fonts it kept (at least
// this many), so that a page of many live fonts costs each font the same.
inline constexpr size_t kGlyphMaskCacheFonts = 128;
// Glyphs with a larger em in device pixels are filled as paths: they are
// rarely repeated and their masks would be large.
inline constexpr double kMaxGlyphMaskEm = 200.0;
// Positions a glyph can take within a pixel, horizontally.
inline constexpr int32_t kGlyphPhases = 4;

// A canvas that keeps the outline drawn on it as a path of the drawing layer
// (winding fill) with the bounds of its points. Painting and images do
// nothing; segments with a coordinate that is not finite are left out.
class TPDFOutlineRecorder : public TPDFGenericCanvas {
 public:
  TPDFOutlineRecorder();
  ~TPDFOutlineRecorder() override;
  TPDFOutlineRecorder(const TPDFOutlineRecorder&) = delete;
  TPDFOutlineRecorder& operator=(const TPDFOutlineRecorder&) = delete;

  void BeginPath() override;
  void MoveTo(double NewX, double NewY) override;
  void AddLineToPath(double EndX, double EndY) override;
  void AddBezierToPath(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY) override;
  void AddQBezierToPath(double QX, double QY, double EndX, double EndY) override;
  void ClosePath() override;
  void StrokePath() override {}
  void FillPath() override {}
  void StrokeAndFillPath() override {}
  void DrawBitmap(const platform::Bitmap&, double, double, double, double, double, double) override {}

  // Null when the drawing layer could not make one.
  platform::GdiPlusPath* Path() const { return FPath; }
  // True until a segment is added.
  bool Empty() const { return !FHasSegment; }
  // Bounds of every point, control points included.
  double Left() const { return FLeft; }
  double Top() const { return FTop; }
  double Right() const { return FRight; }
  double Bottom() const { return FBottom; }
  // One closed axis-aligned rectangle: such a shape is drawn with its edges
  // moved onto whole pixels, which a mask at a fixed position cannot follow.
  bool IsRectangle() const;

 private:
  void Include(double X, double Y);
  void Step(TPathStep::TKind Kind, double X, double Y);

  platform::GdiPlusPath* FPath = nullptr;
  double FX = 0, FY = 0;
  bool FHasSegment = false;
  double FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
  bool FHasBounds = false;
  // The outline while it has only straight segments and few steps.
  std::vector<TPathStep> FSteps;
  bool FStraight = true;
};

// What names one glyph's mask: the font that draws it, the glyph, its scale
// to device pixels, its phase within the pixel and whether its edges are
// smoothed.
struct TPDFGlyphKey {
  const void* Font = nullptr;
  std::string Glyph;
  double ScaleX = 0;
  double ScaleY = 0;
  int32_t Phase = 0;
  bool Smooth = false;
  bool operator==(const TPDFGlyphKey&) const = default;
};

// How a glyph is painted: through Mask, its first pixel (Left, Top) away from
// the glyph's origin pixel; without a mask, nothing when Blank, else as a path.
struct TPDFGlyphMask {
  platform::GdiPlusMask* Mask = nullptr;
  int32_t Left = 0;
  int32_t Top = 0;
  bool Blank = false;
};

// The origin pixel and the phase (0 .. kGlyphPhases - 1) of a glyph whose
// origin lies at device X; the phase is the nearest fraction of the pixel.
void GlyphPlacement(double X, int32_t& Pixel, int32_t& Phase);

class TPDFGlyphMaskCache {
 public:
  explicit TPDFGlyphMaskCache(size_t MaxBytes = kGlyphMaskCacheBytes) : FMaxBytes(MaxBytes) {}
  ~TPDFGlyphMaskCache();
  TPDFGlyphMaskCache(const TPDFGlyphMaskCache&) = delete;
  TPDFGlyphMaskCache& operator=(const TPDFGlyphMaskCache&) = delete;

  // Tells the cache that Font, the address keys name, now belongs to Owner.
  // Masks kept for an earlier owner of that address (a font let go since,
  // whose memory went to another) are freed; so are those of fonts gone
  // once more than kGlyphMaskCacheFonts were followed (and those of fonts
  // never named here).
  void UseFont(const void* Font, const std::weak_ptr<const void>& Owner);
  const TPDFGlyphMask* Find(const TPDFGlyphKey& Key) const;
  // Keeps Glyph, and its mask of Bytes, under Key (a key kept already keeps
  // its glyph; the new mask is freed). When the bound would be passed,
  // every mask kept before is freed first.
  const TPDFGlyphMask& Add(TPDFGlyphKey Key, TPDFGlyphMask Glyph, size_t Bytes);
  // Frees every mask and forgets every owner.
  void Clear();
  size_t Count() const { return FCount; }
  size_t Bytes() const { return FBytes; }

 private:
  struct THash {
    size_t operator()(const TPDFGlyphKey& Key) const;
  };
  struct TEntry {
    TPDFGlyphMask Glyph;
    size_t Cost = 0;
  };
  // The masks of one font, kept apart so that letting a font go costs its
  // own glyphs and never a look at every other font's.
  struct TFontMasks {
    std::weak_ptr<const void> Owner;
    std::unordered_map<TPDFGlyphKey, TEntry, THash> Glyphs;
  };
  // The record of Font, made when it is new; fonts gone are forgotten first
  // when the count of fonts followed reaches FSweepAt.
  TFontMasks& Follow(const void* Font);
  void ForgetGoneFonts();
  void FreeMasks(TFontMasks& Font);

  std::unordered_map<const void*, TFontMasks> FFonts;
  size_t FSweepAt = kGlyphMaskCacheFonts;
  size_t FCount = 0;
  size_t FBytes = 0;
  size_t FMaxBytes;
};

}  // namespace pdf

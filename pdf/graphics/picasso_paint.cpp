// Painting, pens and brushes, patterns and clipping of the raster canvas.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "pdf/graphics/glyph_mask_cache.h"
#include "pdf/graphics/pattern.h"
#include "pdf/graphics/picasso.h"
#include "pdf/graphics/picasso_internal.h"

namespace pdf {

using namespace platform;

namespace {

// A mask placed this far off the surface shows nothing anyway.
constexpr double kMaxMaskOffset = 1.0e8;

GdipARGB OpaqueARGB(double Red, double Green, double Blue) {
  const auto byte = [](double V) { return static_cast<uint32_t>(std::nearbyint(std::clamp(V, 0.0, 1.0) * 255.0)); };
  return 0xFF000000u | byte(Red) << 16 | byte(Green) << 8 | byte(Blue);
}

// Pen lengths that the layer can take: a dash with a value that is not a
// number draws solid.
bool UsableDash(const TGPDashArray& Dash) {
  return !Dash.empty() && std::all_of(Dash.begin(), Dash.end(), [](float V) { return std::isfinite(V); });
}

}  // namespace

void TPDFPicasso::StrokePath() { Paint(false, true); }

void TPDFPicasso::FillPath() { Paint(true, false); }

void TPDFPicasso::StrokeAndFillPath() { Paint(true, true); }

void TPDFPicasso::Paint(bool Fill, bool Stroke) {
  switch (FModel) {
    case TPDFPicassoModel::pmGDI: GDIPaint(Fill, Stroke); break;
    case TPDFPicassoModel::pmGDIPlus: GDIPlusPaint(Fill, Stroke); break;
    case TPDFPicassoModel::pmHTML5:
      // The script fills a path that is both filled and stroked.
      if (Fill) {
        HTML5FillStatements();
      } else {
        HTML5Write("ctx.strokeStyle = \"" + HTML5Color(FStrokeColor) + "\";");
        HTML5Write("ctx.stroke();");
      }
      break;
    case TPDFPicassoModel::pmUnknown: break;
  }
}

void TPDFPicasso::GDIPaint(bool Fill, bool Stroke) {
  if (FCanvas == nullptr) return;
  FCanvas->Brush = {FFillColor, Fill ? TBrushStyle::bsSolid : TBrushStyle::bsClear};
  const double width = std::isfinite(FLineWidth) ? std::clamp(FLineWidth, 0.0, kMaxDeviceCoordinate) : 0.0;
  FCanvas->Pen = {FStrokeColor, static_cast<int32_t>(std::nearbyint(width)),
                  Stroke ? TPenStyle::psSolid : TPenStyle::psClear};
  DeviceContext* dc = FCanvas->Handle();
  EndPath(dc);
  if (Fill && Stroke) {
    platform::StrokeAndFillPath(dc);
  } else if (Fill) {
    platform::FillPath(dc);
  } else {
    platform::StrokePath(dc);
  }
}

void TPDFPicasso::GDIPlusPaint(bool Fill, bool Stroke) {
  const double width = AlignPathToPixels(Stroke);
  CompleteTwoPointPath();
  if (FPath != nullptr) {
    if (Fill) {
      if (GdiPlusBrush* brush = CreateFillBrush()) {
        GdipFillPath(FGraphics, brush, FPath);
        GdipDeleteBrush(brush);
      }
    }
    if (Stroke) {
      if (GdiPlusPen* pen = CreatePen(width)) {
        GdipDrawPath(FGraphics, pen, FPath);
        GdipDeletePen(pen);
      }
    }
  }
  ApplyPendingClip(true);
}

GdiPlusMask* TPDFPicasso::CreateCoverageMask(const TPDFOutlineRecorder& Outline, int32_t MaxSide, int32_t& Left,
                                             int32_t& Top, size_t& Bytes) const {
  if (!CanFillMasks() || Outline.Empty() || Outline.Path() == nullptr) return nullptr;
  // A pixel of margin: the drawing layer may centre pixels on whole coordinates.
  const double x0 = std::floor(Outline.Left()) - 1, y0 = std::floor(Outline.Top()) - 1;
  const double x1 = std::ceil(Outline.Right()) + 1, y1 = std::ceil(Outline.Bottom()) + 1;
  if (!AllFinite({x0, y0, x1, y1}) || x1 - x0 > MaxSide || y1 - y0 > MaxSide || std::fabs(x0) > kMaxMaskOffset ||
      std::fabs(y0) > kMaxMaskOffset)
    return nullptr;
  GdiPlusMask* mask = nullptr;
  Left = static_cast<int32_t>(x0);
  Top = static_cast<int32_t>(y0);
  const int32_t width = static_cast<int32_t>(x1 - x0), height = static_cast<int32_t>(y1 - y0);
  if (GdipCreatePathMask(FGraphics, Outline.Path(), Left, Top, width, height, &mask) != GdipStatus::Ok) return nullptr;
  Bytes = static_cast<size_t>((width + 3) & ~3) * static_cast<size_t>(height);
  return mask;
}

bool TPDFPicasso::FillMask(const GdiPlusMask* Mask, int32_t X, int32_t Y) {
  if (!CanFillMasks() || Mask == nullptr) return false;
  const uint32_t color = FillARGB();
  const bool same = FMaskBrush != nullptr && FMaskBrushARGB == color && FMaskBrushPattern == FFillPattern &&
                    (FFillPattern == nullptr ||
                     std::memcmp(&FMaskBrushXForm, &FCurrentXForm, sizeof FCurrentXForm) == 0);
  if (!same) {
    if (FMaskBrush != nullptr) GdipDeleteBrush(FMaskBrush);
    FMaskBrush = CreateFillBrush();
    FMaskBrushARGB = color;
    FMaskBrushPattern = FFillPattern;
    FMaskBrushXForm = FCurrentXForm;
  }
  // Without a brush there is nothing to paint, as with a path.
  return FMaskBrush == nullptr || GdipFillMask(FGraphics, FMaskBrush, Mask, X, Y) == GdipStatus::Ok;
}

// A clip set with this path applies now (after any painting), and the path
// ends. Clip is false for a W n that the settings tell to ignore.
void TPDFPicasso::ApplyPendingClip(bool Clip) {
  if (FIsClippingPath && FTextClipping) {
    // A show's glyphs join the text object's clip, which waits for its end.
    if (Clip && FPath != nullptr) JoinTextClip();
    FIsClippingPath = false;
    FTextClipping = false;
  } else if (FIsClippingPath) {
    if (Clip && FPath != nullptr) GdipSetClipPath(FGraphics, FPath, GdipCombineMode::Intersect);
    FLastClipRegion = nullptr;
    FIsClippingPath = false;
  }
  if (FPath != nullptr) GdipDeletePath(FPath);
  FPath = nullptr;
  FStraightPath = false;
  FStraightSteps.clear();
}

// A path of a move and one line gets a zero-length line at its end, as a
// two-point figure would otherwise lose its caps.
void TPDFPicasso::CompleteTwoPointPath() {
  int32_t count = 0;
  if (FPath == nullptr || GdipGetPointCount(FPath, &count) != GdipStatus::Ok || count != 2) return;
  GdipAddPathLine(FPath, DeviceCoord(FX), DeviceCoord(FY), DeviceCoord(FX), DeviceCoord(FY));
}

void TPDFPicasso::NullPath() {
  if (GDIPlus()) {
    CompleteTwoPointPath();
    ApplyPendingClip(FSettings.ProcessNullPath);
  }
  FPath = nullptr;
}

double TPDFPicasso::AlignPathToPixels(bool Stroke) {
  const double width = std::isfinite(FLineWidth) ? std::clamp(FLineWidth, 0.0, kMaxDeviceCoordinate) : 0.0;
  // A line thinner than a pixel is drawn as the thinnest line the device
  // shows, not as a faint grey one.
  const double visible = std::max(width, 1.0);
  // A clip keeps the exact outline.
  if (FPath == nullptr || !FStraightPath || FIsClippingPath) return visible;
  std::vector<TPathStep> steps = FStraightSteps;
  if (!(Stroke ? SnapStrokeToPixels(steps, width) : SnapRectangleToPixels(steps))) return visible;
  GdiPlusPath* path = nullptr;
  if (GdipCreatePath(FPathFillMode, &path) != GdipStatus::Ok) return visible;
  double lastX = 0, lastY = 0, startX = 0, startY = 0;
  for (const TPathStep& s : steps) {
    switch (s.Kind) {
      case TPathStep::TKind::Move:
        GdipStartPathFigure(path);
        startX = s.X;
        startY = s.Y;
        break;
      case TPathStep::TKind::Line:
        GdipAddPathLine(path, DeviceCoord(lastX), DeviceCoord(lastY), DeviceCoord(s.X), DeviceCoord(s.Y));
        break;
      case TPathStep::TKind::Close:
        GdipClosePathFigure(path);
        lastX = startX;
        lastY = startY;
        continue;
    }
    lastX = s.X;
    lastY = s.Y;
  }
  GdipDeletePath(FPath);
  FPath = path;
  SetPoint(lastX, lastY);
  return Stroke ? SnappedStrokeWidth(width) : visible;
}

GdiPlusPen* TPDFPicasso::CreatePen(double Width) const {
  GdiPlusPen* pen = nullptr;
  if (GdipCreatePen1(StrokeARGB(), static_cast<float>(Width), GdipUnit::Pixel, &pen) != GdipStatus::Ok) {
    return nullptr;
  }
  if (UsableDash(FLineDashArray)) {
    GdipSetPenDashArray(pen, FLineDashArray.data(), static_cast<int32_t>(FLineDashArray.size()));
    if (std::isfinite(FLineDashPhase)) GdipSetPenDashOffset(pen, DeviceCoord(FLineDashPhase));
  }
  static constexpr GdipLineJoin kJoins[] = {GdipLineJoin::Miter, GdipLineJoin::Round, GdipLineJoin::Bevel};
  static constexpr GdipLineCap kCaps[] = {GdipLineCap::Flat, GdipLineCap::Round, GdipLineCap::Square};
  // A projecting cap has no dash counterpart: dashes end flat.
  static constexpr GdipDashCap kDashCaps[] = {GdipDashCap::Flat, GdipDashCap::Round, GdipDashCap::Flat};
  if (FLineJoinStyle >= 0 && FLineJoinStyle <= 2) GdipSetPenLineJoin(pen, kJoins[FLineJoinStyle]);
  if (FLineCapStyle >= 0 && FLineCapStyle <= 2) {
    GdipSetPenStartCap(pen, kCaps[FLineCapStyle]);
    GdipSetPenEndCap(pen, kCaps[FLineCapStyle]);
    GdipSetPenDashCap197819(pen, kDashCaps[FLineCapStyle]);
  }
  if (std::isfinite(FMiterLimit)) GdipSetPenMiterLimit(pen, DeviceCoord(FMiterLimit));
  return pen;
}

GdiPlusBrush* TPDFPicasso::CreateFillBrush() const {
  if (FFillPattern != nullptr && FFillPattern->PatternType() != RADOPatternType::ptUnknown) {
    return CreatePatternBrush(*FFillPattern);
  }
  GdiPlusBrush* brush = nullptr;
  return GdipCreateSolidFill(FillARGB(), &brush) == GdipStatus::Ok ? brush : nullptr;
}

GdiPlusBrush* TPDFPicasso::CreatePatternBrush(RADOPattern& Pattern) const {
  switch (Pattern.PatternType()) {
    case RADOPatternType::ptAxial: return CreateAxialBrush(Pattern);
    case RADOPatternType::ptColorTile: return CreateTileBrush(Pattern);
    default: return nullptr;
  }
}

// A linear gradient between the mapped end points of the axis, its colours
// spread evenly along it. Beyond an end the shading paints nothing unless
// that end is extended, and then it goes on in the end colour: the
// gradient is stretched over the visible area with its colours held
// constant past the extended ends, and nothing is painted past its own.
GdiPlusBrush* TPDFPicasso::CreateAxialBrush(RADOPattern& Pattern) const {
  const int32_t count = Pattern.GetRGBCount();
  if (count < 1) return nullptr;
  const TPDFDoublePoint p0 = TransformPoint(FCurrentXForm, {Pattern.GetCoords(0), Pattern.GetCoords(1)});
  const TPDFDoublePoint p1 = TransformPoint(FCurrentXForm, {Pattern.GetCoords(2), Pattern.GetCoords(3)});
  // A gradient along no length has no direction.
  if (!AllFinite({p0.X, p0.Y, p1.X, p1.Y}) || (p0.X == p1.X && p0.Y == p1.Y)) return nullptr;
  double start = 0, end = 1;
  ExtendedAxis(p0, p1, Pattern.GetExtend(0), Pattern.GetExtend(1), start, end);
  std::vector<GdipARGB> colors;
  std::vector<float> positions;
  const auto add = [&](double Position, GdipARGB Color) {
    const float at = static_cast<float>((Position - start) / (end - start));
    if (!positions.empty() && at <= positions.back()) return;
    colors.push_back(Color);
    positions.push_back(at);
  };
  const auto colorOf = [&](int32_t I) {
    return OpaqueARGB(Pattern.GetRGB(I, 0), Pattern.GetRGB(I, 1), Pattern.GetRGB(I, 2));
  };
  add(start, colorOf(0));
  for (int32_t i = 0; i < count; ++i) add(count > 1 ? static_cast<double>(i) / (count - 1) : 0.0, colorOf(i));
  add(end, colorOf(count - 1));
  if (colors.size() < 2) return nullptr;
  const GdipPointF from{DeviceCoord(p0.X + (p1.X - p0.X) * start), DeviceCoord(p0.Y + (p1.Y - p0.Y) * start)};
  const GdipPointF to{DeviceCoord(p0.X + (p1.X - p0.X) * end), DeviceCoord(p0.Y + (p1.Y - p0.Y) * end)};
  GdiPlusBrush* brush = nullptr;
  if (GdipCreateLineBrush(&from, &to, colors.front(), colors.back(), GdipWrapMode::Clamp, &brush) != GdipStatus::Ok) {
    return nullptr;
  }
  if (colors.size() > 2) {
    GdipSetLinePresetBlend(brush, colors.data(), positions.data(), static_cast<int32_t>(colors.size()));
  }
  return brush;
}

// The stretch of the axis, in axis lengths from P0 (0) to P1 (1), that
// reaches every visible pixel on the sides that are extended.
void TPDFPicasso::ExtendedAxis(const TPDFDoublePoint& P0, const TPDFDoublePoint& P1, bool ExtendStart, bool ExtendEnd,
                               double& Start, double& End) const {
  Start = 0;
  End = 1;
  GdipRectF bounds;
  if ((!ExtendStart && !ExtendEnd) || GdipGetVisibleClipBounds(FGraphics, &bounds) != GdipStatus::Ok) return;
  const double dx = P1.X - P0.X, dy = P1.Y - P0.Y, length2 = dx * dx + dy * dy;
  // A pixel of margin keeps the last edge pixels inside the gradient.
  const double left = bounds.X - 1, top = bounds.Y - 1;
  const double right = bounds.X + bounds.Width + 1, bottom = bounds.Y + bounds.Height + 1;
  double low = 0, high = 1;
  for (const auto& [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}}) {
    const double t = ((x - P0.X) * dx + (y - P0.Y) * dy) / length2;
    low = std::min(low, t);
    high = std::max(high, t);
  }
  if (!AllFinite({low, high})) return;
  if (ExtendStart) Start = low;
  if (ExtendEnd) End = high;
}

// A texture of the rendered cell, placed by the pattern matrix.
GdiPlusBrush* TPDFPicasso::CreateTileBrush(RADOPattern& Pattern) const {
  double m[6];
  for (int32_t i = 0; i < 6; ++i) m[i] = Pattern.GetMatrix(i);
  if (FPageHeight > 0) {
    m[4] *= FCurrentXForm.eM11;
    m[5] = (m[5] - FPageHeight) * FCurrentXForm.eM22;
  }
  const double scale = Pattern.TileScale();
  const double determinant = m[0] * m[3] - m[1] * m[2];
  if (!AllFinite({m[0], m[1], m[2], m[3], m[4], m[5], scale, determinant}) || determinant == 0 || scale == 0) {
    return nullptr;
  }
  TMemoryStream& tile = Pattern.TileImageData();
  tile.SetPosition(0);
  GdiPlusImage* image = nullptr;
  if (GdipLoadImageFromStream(&tile, &image) != GdipStatus::Ok) return nullptr;
  uint32_t width = 0, height = 0;
  GdipGetImageWidth(image, &width);
  GdipGetImageHeight(image, &height);
  GdiPlusBrush* brush = nullptr;
  if (GdipCreateTexture2(image, GdipWrapMode::Tile, 0, 0, static_cast<float>(width), static_cast<float>(height),
                         &brush) != GdipStatus::Ok) {
    brush = nullptr;
  }
  GdipDisposeImage(image);
  GdiPlusMatrix* matrix = nullptr;
  if (brush != nullptr &&
      GdipCreateMatrix2(static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]),
                        static_cast<float>(m[3]), DeviceCoord(m[4]), DeviceCoord(m[5]), &matrix) == GdipStatus::Ok) {
    GdipSetTextureTransform(brush, matrix);
    GdipDeleteMatrix(matrix);
    if (scale != 1) {
      GdipScaleTextureTransform(brush, static_cast<float>(scale), static_cast<float>(scale), GdipMatrixOrder::Prepend);
    }
  }
  return brush;
}

void TPDFPicasso::SetClippingPath(TPDFFillMode FillMode) {
  SetFillMode(FillMode);
  if (!GDIPlus()) return;
  FIsClippingPath = true;
  FNeedClipRegion = true;
}

void TPDFPicasso::SetTextClippingPath() {
  SetClippingPath(TPDFFillMode::pfWinding);
  FTextClipping = FIsClippingPath;
}

void TPDFPicasso::JoinTextClip() {
  if (FTextClip == nullptr && GdipCreatePath(GdipFillMode::Winding, &FTextClip) != GdipStatus::Ok) {
    FTextClip = nullptr;
    return;
  }
  GdipAddPathPath(FTextClip, FPath, false);
}

void TPDFPicasso::EndTextClip() {
  if (FTextClip == nullptr) return;
  GdipSetClipPath(FGraphics, FTextClip, GdipCombineMode::Intersect);
  GdipDeletePath(FTextClip);
  FTextClip = nullptr;
  FLastClipRegion = nullptr;
  FNeedClipRegion = true;
}

void TPDFPicasso::FillClippingPath() {
  if (!GDIPlus()) {
    FillPath();
    return;
  }
  GdipRectF bounds;
  if (GdipGetVisibleClipBounds(FGraphics, &bounds) != GdipStatus::Ok) return;
  if (FPath != nullptr) GdipDeletePath(FPath);
  FPath = nullptr;
  // The clip's bounds are filled as they are.
  FStraightPath = false;
  if (GdipCreatePath(GdipFillMode::Winding, &FPath) != GdipStatus::Ok) {
    FPath = nullptr;
    return;
  }
  const float right = bounds.X + bounds.Width, bottom = bounds.Y + bounds.Height;
  GdipAddPathLine(FPath, bounds.X, bounds.Y, right, bounds.Y);
  GdipAddPathLine(FPath, right, bounds.Y, right, bottom);
  GdipAddPathLine(FPath, right, bottom, bounds.X, bottom);
  GdipClosePathFigure(FPath);
  FillPath();
}

GdiPlusRegion* TPDFPicasso::GetCurrentClipRegion() {
  if (!GDIPlus() || FKeepsStates) return nullptr;
  if (!FNeedClipRegion) return FLastClipRegion;
  GdiPlusRegion* region = nullptr;
  if (GdipCreateRegion(&region) != GdipStatus::Ok) return nullptr;
  FNeedClipRegion = false;
  GdipGetClip(FGraphics, region);
  FClipRegions.push_back(region);
  FLastClipRegion = region;
  return region;
}

void TPDFPicasso::SetClippingRegion(GdiPlusRegion* ClipRegion) {
  if (!GDIPlus() || FKeepsStates || ClipRegion == FLastClipRegion) return;
  const auto kept = std::find(FClipRegions.rbegin(), FClipRegions.rend(), ClipRegion);
  if (kept != FClipRegions.rend()) {
    for (auto later = FClipRegions.rbegin(); later != kept; ++later) GdipDeleteRegion(*later);
    FClipRegions.erase(kept.base(), FClipRegions.end());
  }
  FLastClipRegion = ClipRegion;
  if (ClipRegion != nullptr) GdipSetClipRegion(FGraphics, ClipRegion, GdipCombineMode::Replace);
}

}  // namespace pdf

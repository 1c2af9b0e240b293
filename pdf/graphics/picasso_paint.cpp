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
  const auto Byte = [](double V) { return static_cast<uint32_t>(std::nearbyint(std::clamp(V, 0.0, 1.0) * 255.0)); };
  return 0xFF000000u | Byte(Red) << 16 | Byte(Green) << 8 | Byte(Blue);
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
    case TPDFPicassoModel::pmGDI:
      GDIPaint(Fill, Stroke);
      break;
    case TPDFPicassoModel::pmGDIPlus:
      GDIPlusPaint(Fill, Stroke);
      break;
    case TPDFPicassoModel::pmHTML5:
      // The script fills a path that is both filled and stroked.
      if (Fill) {
        HTML5FillStatements();
      } else {
        HTML5Write("ctx.strokeStyle = \"" + HTML5Color(FStrokeColor) + "\";");
        HTML5Write("ctx.stroke();");
      }
      break;
    case TPDFPicassoModel::pmUnknown:
      break;
  }
}

void TPDFPicasso::GDIPaint(bool Fill, bool Stroke) {
  if (FCanvas == nullptr) return;
  FCanvas->Brush = {FFillColor, Fill ? TBrushStyle::bsSolid : TBrushStyle::bsClear};
  const double Width = std::isfinite(FLineWidth) ? std::clamp(FLineWidth, 0.0, kMaxDeviceCoordinate) : 0.0;
  FCanvas->Pen = {FStrokeColor, static_cast<int32_t>(std::nearbyint(Width)),
                  Stroke ? TPenStyle::psSolid : TPenStyle::psClear};
  DeviceContext* DC = FCanvas->Handle();
  EndPath(DC);
  if (Fill && Stroke) {
    platform::StrokeAndFillPath(DC);
  } else if (Fill) {
    platform::FillPath(DC);
  } else {
    platform::StrokePath(DC);
  }
}

void TPDFPicasso::GDIPlusPaint(bool Fill, bool Stroke) {
  const double Width = AlignPathToPixels(Stroke);
  CompleteTwoPointPath();
  if (FPath != nullptr) {
    if (Fill) {
      if (GdiPlusBrush* Brush = CreateFillBrush()) {
        GdipFillPath(FGraphics, Brush, FPath);
        GdipDeleteBrush(Brush);
      }
    }
    if (Stroke) {
      if (GdiPlusPen* Pen = CreatePen(Width)) {
        GdipDrawPath(FGraphics, Pen, FPath);
        GdipDeletePen(Pen);
      }
    }
  }
  ApplyPendingClip(true);
}

GdiPlusMask* TPDFPicasso::CreateCoverageMask(const TPDFOutlineRecorder& Outline, int32_t MaxSide, int32_t& Left,
                                             int32_t& Top, size_t& Bytes) const {
  if (!CanFillMasks() || Outline.Empty() || Outline.Path() == nullptr) return nullptr;
  // A pixel of margin: the drawing layer may centre pixels on whole coordinates.
  const double X0 = std::floor(Outline.Left()) - 1, Y0 = std::floor(Outline.Top()) - 1;
  const double X1 = std::ceil(Outline.Right()) + 1, Y1 = std::ceil(Outline.Bottom()) + 1;
  if (!AllFinite({X0, Y0, X1, Y1}) || X1 - X0 > MaxSide || Y1 - Y0 > MaxSide || std::fabs(X0) > kMaxMaskOffset ||
      std::fabs(Y0) > kMaxMaskOffset)
    return nullptr;
  GdiPlusMask* Mask = nullptr;
  Left = static_cast<int32_t>(X0);
  Top = static_cast<int32_t>(Y0);
  const int32_t Width = static_cast<int32_t>(X1 - X0), Height = static_cast<int32_t>(Y1 - Y0);
  if (GdipCreatePathMask(FGraphics, Outline.Path(), Left, Top, Width, Height, &Mask) != GdipStatus::Ok) return nullptr;
  Bytes = static_cast<size_t>((Width + 3) & ~3) * static_cast<size_t>(Height);
  return Mask;
}

bool TPDFPicasso::FillMask(const GdiPlusMask* Mask, int32_t X, int32_t Y) {
  if (!CanFillMasks() || Mask == nullptr) return false;
  const uint32_t Color = FillARGB();
  const bool Same = FMaskBrush != nullptr && FMaskBrushARGB == Color && FMaskBrushPattern == FFillPattern &&
                    (FFillPattern == nullptr || std::memcmp(&FMaskBrushXForm, &FCurrentXForm, sizeof FCurrentXForm) == 0);
  if (!Same) {
    if (FMaskBrush != nullptr) GdipDeleteBrush(FMaskBrush);
    FMaskBrush = CreateFillBrush();
    FMaskBrushARGB = Color;
    FMaskBrushPattern = FFillPattern;
    FMaskBrushXForm = FCurrentXForm;
  }
  // Without a brush there is nothing to paint, as with a path.
  return FMaskBrush == nullptr || GdipFillMask(FGraphics, FMaskBrush, Mask, X, Y) == GdipStatus::Ok;
}

// A clip set with this path applies now (after any painting), and the path
// ends. Clip is false for a W n that the settings tell to ignore.
void TPDFPicasso::ApplyPendingClip(bool Clip) {
  if (FIsClippingPath) {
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
  int32_t Count = 0;
  if (FPath == nullptr || GdipGetPointCount(FPath, &Count) != GdipStatus::Ok || Count != 2) return;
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
  const double Width = std::isfinite(FLineWidth) ? std::clamp(FLineWidth, 0.0, kMaxDeviceCoordinate) : 0.0;
  // A line thinner than a pixel is drawn as the thinnest line the device
  // shows, not as a faint grey one.
  const double Visible = std::max(Width, 1.0);
  // A clip keeps the exact outline.
  if (FPath == nullptr || !FStraightPath || FIsClippingPath) return Visible;
  std::vector<TPathStep> Steps = FStraightSteps;
  if (!(Stroke ? SnapStrokeToPixels(Steps, Width) : SnapRectangleToPixels(Steps))) return Visible;
  GdiPlusPath* Path = nullptr;
  if (GdipCreatePath(FPathFillMode, &Path) != GdipStatus::Ok) return Visible;
  double LastX = 0, LastY = 0, StartX = 0, StartY = 0;
  for (const TPathStep& S : Steps) {
    switch (S.Kind) {
      case TPathStep::TKind::Move:
        GdipStartPathFigure(Path);
        StartX = S.X;
        StartY = S.Y;
        break;
      case TPathStep::TKind::Line:
        GdipAddPathLine(Path, DeviceCoord(LastX), DeviceCoord(LastY), DeviceCoord(S.X), DeviceCoord(S.Y));
        break;
      case TPathStep::TKind::Close:
        GdipClosePathFigure(Path);
        LastX = StartX;
        LastY = StartY;
        continue;
    }
    LastX = S.X;
    LastY = S.Y;
  }
  GdipDeletePath(FPath);
  FPath = Path;
  SetPoint(LastX, LastY);
  return Stroke ? SnappedStrokeWidth(Width) : Visible;
}

GdiPlusPen* TPDFPicasso::CreatePen(double Width) const {
  GdiPlusPen* Pen = nullptr;
  if (GdipCreatePen1(StrokeARGB(), static_cast<float>(Width), GdipUnit::Pixel, &Pen) != GdipStatus::Ok) {
    return nullptr;
  }
  if (UsableDash(FLineDashArray)) {
    GdipSetPenDashArray(Pen, FLineDashArray.data(), static_cast<int32_t>(FLineDashArray.size()));
    if (std::isfinite(FLineDashPhase)) GdipSetPenDashOffset(Pen, DeviceCoord(FLineDashPhase));
  }
  static constexpr GdipLineJoin kJoins[] = {GdipLineJoin::Miter, GdipLineJoin::Round, GdipLineJoin::Bevel};
  static constexpr GdipLineCap kCaps[] = {GdipLineCap::Flat, GdipLineCap::Round, GdipLineCap::Square};
  // A projecting cap has no dash counterpart: dashes end flat.
  static constexpr GdipDashCap kDashCaps[] = {GdipDashCap::Flat, GdipDashCap::Round, GdipDashCap::Flat};
  if (FLineJoinStyle >= 0 && FLineJoinStyle <= 2) GdipSetPenLineJoin(Pen, kJoins[FLineJoinStyle]);
  if (FLineCapStyle >= 0 && FLineCapStyle <= 2) {
    GdipSetPenStartCap(Pen, kCaps[FLineCapStyle]);
    GdipSetPenEndCap(Pen, kCaps[FLineCapStyle]);
    GdipSetPenDashCap197819(Pen, kDashCaps[FLineCapStyle]);
  }
  if (std::isfinite(FMiterLimit)) GdipSetPenMiterLimit(Pen, DeviceCoord(FMiterLimit));
  return Pen;
}

GdiPlusBrush* TPDFPicasso::CreateFillBrush() const {
  if (FFillPattern != nullptr && FFillPattern->PatternType() != RADOPatternType::ptUnknown) {
    return CreatePatternBrush(*FFillPattern);
  }
  GdiPlusBrush* Brush = nullptr;
  return GdipCreateSolidFill(FillARGB(), &Brush) == GdipStatus::Ok ? Brush : nullptr;
}

GdiPlusBrush* TPDFPicasso::CreatePatternBrush(RADOPattern& Pattern) const {
  switch (Pattern.PatternType()) {
    case RADOPatternType::ptAxial:
      return CreateAxialBrush(Pattern);
    case RADOPatternType::ptColorTile:
      return CreateTileBrush(Pattern);
    default:
      return nullptr;
  }
}

// A linear gradient between the mapped end points of the axis, its colours
// spread evenly along it. Beyond an end the shading paints nothing unless
// that end is extended, and then it goes on in the end colour: the
// gradient is stretched over the visible area with its colours held
// constant past the extended ends, and nothing is painted past its own.
GdiPlusBrush* TPDFPicasso::CreateAxialBrush(RADOPattern& Pattern) const {
  const int32_t Count = Pattern.GetRGBCount();
  if (Count < 1) return nullptr;
  const TPDFDoublePoint P0 = TransformPoint(FCurrentXForm, {Pattern.GetCoords(0), Pattern.GetCoords(1)});
  const TPDFDoublePoint P1 = TransformPoint(FCurrentXForm, {Pattern.GetCoords(2), Pattern.GetCoords(3)});
  // A gradient along no length has no direction.
  if (!AllFinite({P0.X, P0.Y, P1.X, P1.Y}) || (P0.X == P1.X && P0.Y == P1.Y)) return nullptr;
  double Start = 0, End = 1;
  ExtendedAxis(P0, P1, Pattern.GetExtend(0), Pattern.GetExtend(1), Start, End);
  std::vector<GdipARGB> Colors;
  std::vector<float> Positions;
  const auto Add = [&](double Position, GdipARGB Color) {
    const float At = static_cast<float>((Position - Start) / (End - Start));
    if (!Positions.empty() && At <= Positions.back()) return;
    Colors.push_back(Color);
    Positions.push_back(At);
  };
  const auto ColorOf = [&](int32_t I) {
    return OpaqueARGB(Pattern.GetRGB(I, 0), Pattern.GetRGB(I, 1), Pattern.GetRGB(I, 2));
  };
  Add(Start, ColorOf(0));
  for (int32_t I = 0; I < Count; ++I) Add(Count > 1 ? static_cast<double>(I) / (Count - 1) : 0.0, ColorOf(I));
  Add(End, ColorOf(Count - 1));
  if (Colors.size() < 2) return nullptr;
  const GdipPointF From{DeviceCoord(P0.X + (P1.X - P0.X) * Start), DeviceCoord(P0.Y + (P1.Y - P0.Y) * Start)};
  const GdipPointF To{DeviceCoord(P0.X + (P1.X - P0.X) * End), DeviceCoord(P0.Y + (P1.Y - P0.Y) * End)};
  GdiPlusBrush* Brush = nullptr;
  if (GdipCreateLineBrush(&From, &To, Colors.front(), Colors.back(), GdipWrapMode::Clamp, &Brush) !=
      GdipStatus::Ok) {
    return nullptr;
  }
  if (Colors.size() > 2) {
    GdipSetLinePresetBlend(Brush, Colors.data(), Positions.data(), static_cast<int32_t>(Colors.size()));
  }
  return Brush;
}

// The stretch of the axis, in axis lengths from P0 (0) to P1 (1), that
// reaches every visible pixel on the sides that are extended.
void TPDFPicasso::ExtendedAxis(const TPDFDoublePoint& P0, const TPDFDoublePoint& P1, bool ExtendStart,
                               bool ExtendEnd, double& Start, double& End) const {
  Start = 0;
  End = 1;
  GdipRectF Bounds;
  if ((!ExtendStart && !ExtendEnd) || GdipGetVisibleClipBounds(FGraphics, &Bounds) != GdipStatus::Ok) return;
  const double DX = P1.X - P0.X, DY = P1.Y - P0.Y, Length2 = DX * DX + DY * DY;
  // A pixel of margin keeps the last edge pixels inside the gradient.
  const double Left = Bounds.X - 1, Top = Bounds.Y - 1;
  const double Right = Bounds.X + Bounds.Width + 1, Bottom = Bounds.Y + Bounds.Height + 1;
  double Low = 0, High = 1;
  for (const auto& [X, Y] : {std::pair{Left, Top}, {Right, Top}, {Left, Bottom}, {Right, Bottom}}) {
    const double T = ((X - P0.X) * DX + (Y - P0.Y) * DY) / Length2;
    Low = std::min(Low, T);
    High = std::max(High, T);
  }
  if (!AllFinite({Low, High})) return;
  if (ExtendStart) Start = Low;
  if (ExtendEnd) End = High;
}

// A texture of the rendered cell, placed by the pattern matrix.
GdiPlusBrush* TPDFPicasso::CreateTileBrush(RADOPattern& Pattern) const {
  double M[6];
  for (int32_t I = 0; I < 6; ++I) M[I] = Pattern.GetMatrix(I);
  if (FPageHeight > 0) {
    M[4] *= FCurrentXForm.eM11;
    M[5] = (M[5] - FPageHeight) * FCurrentXForm.eM22;
  }
  const double Scale = Pattern.TileScale();
  const double Determinant = M[0] * M[3] - M[1] * M[2];
  if (!AllFinite({M[0], M[1], M[2], M[3], M[4], M[5], Scale, Determinant}) || Determinant == 0 || Scale == 0) {
    return nullptr;
  }
  TMemoryStream& Tile = Pattern.TileImageData();
  Tile.SetPosition(0);
  GdiPlusImage* Image = nullptr;
  if (GdipLoadImageFromStream(&Tile, &Image) != GdipStatus::Ok) return nullptr;
  uint32_t Width = 0, Height = 0;
  GdipGetImageWidth(Image, &Width);
  GdipGetImageHeight(Image, &Height);
  GdiPlusBrush* Brush = nullptr;
  if (GdipCreateTexture2(Image, GdipWrapMode::Tile, 0, 0, static_cast<float>(Width), static_cast<float>(Height),
                         &Brush) != GdipStatus::Ok) {
    Brush = nullptr;
  }
  GdipDisposeImage(Image);
  GdiPlusMatrix* Matrix = nullptr;
  if (Brush != nullptr &&
      GdipCreateMatrix2(static_cast<float>(M[0]), static_cast<float>(M[1]), static_cast<float>(M[2]),
                        static_cast<float>(M[3]), DeviceCoord(M[4]), DeviceCoord(M[5]), &Matrix) == GdipStatus::Ok) {
    GdipSetTextureTransform(Brush, Matrix);
    GdipDeleteMatrix(Matrix);
    if (Scale != 1) {
      GdipScaleTextureTransform(Brush, static_cast<float>(Scale), static_cast<float>(Scale), GdipMatrixOrder::Prepend);
    }
  }
  return Brush;
}

void TPDFPicasso::SetClippingPath(TPDFFillMode FillMode) {
  SetFillMode(FillMode);
  if (!GDIPlus()) return;
  FIsClippingPath = true;
  FNeedClipRegion = true;
}

void TPDFPicasso::FillClippingPath() {
  if (!GDIPlus()) {
    FillPath();
    return;
  }
  GdipRectF Bounds;
  if (GdipGetVisibleClipBounds(FGraphics, &Bounds) != GdipStatus::Ok) return;
  if (FPath != nullptr) GdipDeletePath(FPath);
  FPath = nullptr;
  // The clip's bounds are filled as they are.
  FStraightPath = false;
  if (GdipCreatePath(GdipFillMode::Winding, &FPath) != GdipStatus::Ok) {
    FPath = nullptr;
    return;
  }
  const float Right = Bounds.X + Bounds.Width, Bottom = Bounds.Y + Bounds.Height;
  GdipAddPathLine(FPath, Bounds.X, Bounds.Y, Right, Bounds.Y);
  GdipAddPathLine(FPath, Right, Bounds.Y, Right, Bottom);
  GdipAddPathLine(FPath, Right, Bottom, Bounds.X, Bottom);
  GdipClosePathFigure(FPath);
  FillPath();
}

GdiPlusRegion* TPDFPicasso::GetCurrentClipRegion() {
  if (!GDIPlus()) return nullptr;
  if (!FNeedClipRegion) return FLastClipRegion;
  GdiPlusRegion* Region = nullptr;
  if (GdipCreateRegion(&Region) != GdipStatus::Ok) return nullptr;
  FNeedClipRegion = false;
  GdipGetClip(FGraphics, Region);
  FClipRegions.push_back(Region);
  FLastClipRegion = Region;
  return Region;
}

void TPDFPicasso::SetClippingRegion(GdiPlusRegion* ClipRegion) {
  if (!GDIPlus() || ClipRegion == FLastClipRegion) return;
  const auto kept = std::find(FClipRegions.rbegin(), FClipRegions.rend(), ClipRegion);
  if (kept != FClipRegions.rend()) {
    for (auto later = FClipRegions.rbegin(); later != kept; ++later) GdipDeleteRegion(*later);
    FClipRegions.erase(kept.base(), FClipRegions.end());
  }
  FLastClipRegion = ClipRegion;
  if (ClipRegion != nullptr) GdipSetClipRegion(FGraphics, ClipRegion, GdipCombineMode::Replace);
}

}  // namespace pdf

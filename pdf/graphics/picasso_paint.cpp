// Painting, pens and brushes, patterns and clipping of the raster canvas.
#include <algorithm>
#include <cmath>

#include "pdf/graphics/pattern.h"
#include "pdf/graphics/picasso.h"
#include "pdf/graphics/picasso_internal.h"

namespace pdf {

using namespace platform;

namespace {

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

void TPDFPicasso::StrokePath() {
  switch (FModel) {
    case TPDFPicassoModel::pmGDI:
      GDIPaint(false, true);
      break;
    case TPDFPicassoModel::pmGDIPlus:
      GDIPlusPaint(false, true);
      break;
    case TPDFPicassoModel::pmHTML5:
      HTML5Write("ctx.strokeStyle = \"" + HTML5Color(FStrokeColor) + "\";");
      HTML5Write("ctx.stroke();");
      break;
    case TPDFPicassoModel::pmUnknown:
      break;
  }
}

void TPDFPicasso::FillPath() {
  switch (FModel) {
    case TPDFPicassoModel::pmGDI:
      GDIPaint(true, false);
      break;
    case TPDFPicassoModel::pmGDIPlus:
      GDIPlusPaint(true, false);
      break;
    case TPDFPicassoModel::pmHTML5:
      HTML5FillStatements();
      break;
    case TPDFPicassoModel::pmUnknown:
      break;
  }
}

void TPDFPicasso::StrokeAndFillPath() {
  switch (FModel) {
    case TPDFPicassoModel::pmGDI:
      GDIPaint(true, true);
      break;
    case TPDFPicassoModel::pmGDIPlus:
      GDIPlusPaint(true, true);
      break;
    case TPDFPicassoModel::pmHTML5:
      HTML5FillStatements();
      break;
    case TPDFPicassoModel::pmUnknown:
      break;
  }
}

void TPDFPicasso::GDIPaint(bool Fill, bool Stroke) {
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
  CompleteTwoPointPath();
  if (FPath != nullptr) {
    if (Fill) {
      if (GdiPlusBrush* Brush = CreateFillBrush()) {
        GdipFillPath(FGraphics, Brush, FPath);
        GdipDeleteBrush(Brush);
      }
    }
    if (Stroke) {
      if (GdiPlusPen* Pen = CreatePen()) {
        GdipDrawPath(FGraphics, Pen, FPath);
        GdipDeletePen(Pen);
      }
    }
  }
  ApplyPendingClip(true);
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

GdiPlusPen* TPDFPicasso::CreatePen() const {
  const double Width = std::isfinite(FLineWidth) ? std::clamp(FLineWidth, 0.0, kMaxDeviceCoordinate) : 0.0;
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
// spread evenly along it.
GdiPlusBrush* TPDFPicasso::CreateAxialBrush(RADOPattern& Pattern) const {
  const int32_t Count = Pattern.GetRGBCount();
  if (Count < 1) return nullptr;
  const TPDFDoublePoint P0 = TransformPoint(FCurrentXForm, {Pattern.GetCoords(0), Pattern.GetCoords(1)});
  const TPDFDoublePoint P1 = TransformPoint(FCurrentXForm, {Pattern.GetCoords(2), Pattern.GetCoords(3)});
  // A gradient along no length has no direction.
  if (!AllFinite({P0.X, P0.Y, P1.X, P1.Y}) || (P0.X == P1.X && P0.Y == P1.Y)) return nullptr;
  std::vector<GdipARGB> Colors(static_cast<size_t>(Count));
  std::vector<float> Positions(static_cast<size_t>(Count));
  for (int32_t I = 0; I < Count; ++I) {
    Colors[I] = OpaqueARGB(Pattern.GetRGB(I, 0), Pattern.GetRGB(I, 1), Pattern.GetRGB(I, 2));
    Positions[I] = Count > 1 ? static_cast<float>(I) / static_cast<float>(Count - 1) : 0.0f;
  }
  const GdipPointF From{DeviceCoord(P0.X), DeviceCoord(P0.Y)};
  const GdipPointF To{DeviceCoord(P1.X), DeviceCoord(P1.Y)};
  GdiPlusBrush* Brush = nullptr;
  if (GdipCreateLineBrush(&From, &To, Colors.front(), Colors.back(), GdipWrapMode::Tile, &Brush) != GdipStatus::Ok) {
    return nullptr;
  }
  if (Count > 2) GdipSetLinePresetBlend(Brush, Colors.data(), Positions.data(), Count);
  return Brush;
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
  FLastClipRegion = ClipRegion;
  if (ClipRegion != nullptr) GdipSetClipRegion(FGraphics, ClipRegion, GdipCombineMode::Replace);
}

}  // namespace pdf

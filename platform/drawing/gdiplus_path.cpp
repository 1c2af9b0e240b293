// Paths, regions, pens, brushes and matrices of the drawing layer.
#include <cmath>

#include "platform/drawing/gdiplus_objects.h"

namespace platform {

namespace {

// Larger paths are refused rather than grown.
constexpr size_t kMaxPathSteps = size_t{1} << 22;

using St = GdipStatus;

// Matrices that cairo can invert without producing infinities.
bool SoundMatrix(const cairo_matrix_t& M) {
  if (!AllFinite({M.xx, M.yx, M.xy, M.yy, M.x0, M.y0})) return false;
  const double Det = M.xx * M.yy - M.xy * M.yx;
  if (!std::isfinite(Det) || std::fabs(Det) < 1e-12) return false;
  cairo_matrix_t Inverse = M;
  if (cairo_matrix_invert(&Inverse) != CAIRO_STATUS_SUCCESS) return false;
  return AllFinite({Inverse.xx, Inverse.yx, Inverse.xy, Inverse.yy, Inverse.x0, Inverse.y0});
}

void ContinueFigure(PathData& D, double X, double Y) {
  if (!D.FigureOpen) {
    D.Steps.push_back({PathData::Kind::Start, {X}, {Y}});
    D.FigureOpen = true;
    ++D.PointCount;
  } else if (X != D.LastX || Y != D.LastY) {
    D.Steps.push_back({PathData::Kind::Line, {X}, {Y}});
    ++D.PointCount;
  }
  D.LastX = X;
  D.LastY = Y;
}

// An A8 surface with the combination of Dest and Shape by Mode.
SurfacePtr Combine(SurfacePtr Dest, SurfacePtr Shape, GdipCombineMode Mode) {
  if (Mode == GdipCombineMode::Replace) return Shape;
  cairo_surface_t* Target = Mode == GdipCombineMode::Complement ? Shape.get() : Dest.get();
  cairo_surface_t* Source = Mode == GdipCombineMode::Complement ? Dest.get() : Shape.get();
  cairo_operator_t Op = CAIRO_OPERATOR_IN;
  switch (Mode) {
    case GdipCombineMode::Union: Op = CAIRO_OPERATOR_OVER; break;
    case GdipCombineMode::Xor: Op = CAIRO_OPERATOR_XOR; break;
    case GdipCombineMode::Exclude:
    case GdipCombineMode::Complement: Op = CAIRO_OPERATOR_DEST_OUT; break;
    default: break;
  }
  cairo_t* Cr = cairo_create(Target);
  cairo_set_operator(Cr, Op);
  cairo_set_source_surface(Cr, Source, 0, 0);
  cairo_paint(Cr);
  cairo_destroy(Cr);
  return Mode == GdipCombineMode::Complement ? std::move(Shape) : std::move(Dest);
}

SurfacePtr NewMask(int32_t Width, int32_t Height, double OffsetX, double OffsetY, bool Full) {
  SurfacePtr Mask(cairo_image_surface_create(CAIRO_FORMAT_A8, Width, Height));
  cairo_surface_set_device_offset(Mask.get(), OffsetX, OffsetY);
  if (Full) {
    cairo_t* Cr = cairo_create(Mask.get());
    cairo_paint(Cr);
    cairo_destroy(Cr);
  }
  return Mask;
}

St SetBrushTransform(GdiPlusBrush* Brush, const GdiPlusMatrix* Matrix, GdiPlusBrush::Kind Kind) {
  if (Brush == nullptr || Matrix == nullptr || Brush->K != Kind || !SoundMatrix(Matrix->M))
    return St::InvalidParameter;
  Brush->Transform = Matrix->M;
  return St::Ok;
}

}  // namespace

bool AllFinite(std::initializer_list<double> Values) {
  for (double V : Values)
    if (!std::isfinite(V)) return false;
  return true;
}

void PathData::Emit(cairo_t* Cr) const {
  auto C = [](double V) { return ClampCoordinate(V); };
  for (const Step& S : Steps) {
    switch (S.K) {
      case Kind::Start: cairo_move_to(Cr, C(S.X[0]), C(S.Y[0])); break;
      case Kind::Line: cairo_line_to(Cr, C(S.X[0]), C(S.Y[0])); break;
      case Kind::Curve:
        cairo_curve_to(Cr, C(S.X[0]), C(S.Y[0]), C(S.X[1]), C(S.Y[1]), C(S.X[2]), C(S.Y[2]));
        break;
      case Kind::Close: cairo_close_path(Cr); break;
    }
  }
}

bool RegionData::IntersectionsOnly(bool Nested) const {
  for (size_t I = 0; I < Steps.size(); ++I) {
    const RegionStep& S = Steps[I];
    const bool Replaces = S.Mode == GdipCombineMode::Replace && (!Nested || I == 0);
    if (!Replaces && S.Mode != GdipCombineMode::Intersect) return false;
    if (S.Region && !S.Region->IntersectionsOnly(true)) return false;
  }
  return true;
}

SurfacePtr RegionData::Mask(int32_t Width, int32_t Height, double OffsetX, double OffsetY) const {
  SurfacePtr Result = NewMask(Width, Height, OffsetX, OffsetY, true);
  for (const RegionStep& S : Steps) {
    SurfacePtr Shape;
    if (S.Region) {
      Shape = S.Region->Mask(Width, Height, OffsetX, OffsetY);
    } else {
      Shape = NewMask(Width, Height, OffsetX, OffsetY, false);
      cairo_t* Cr = cairo_create(Shape.get());
      cairo_set_antialias(Cr, CAIRO_ANTIALIAS_NONE);
      cairo_set_fill_rule(Cr, S.Fill == GdipFillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
      S.Path->Emit(Cr);
      cairo_fill(Cr);
      cairo_destroy(Cr);
    }
    Result = Combine(std::move(Result), std::move(Shape), S.Mode);
  }
  return Result;
}

// ---- Paths ----

St GdipCreatePath(GdipFillMode Mode, GdiPlusPath** Path) {
  if (Path == nullptr) return St::InvalidParameter;
  *Path = new GdiPlusPath();
  (*Path)->Fill = Mode == GdipFillMode::Winding ? Mode : GdipFillMode::Alternate;
  return St::Ok;
}

St GdipDeletePath(GdiPlusPath* Path) {
  if (Path == nullptr) return St::InvalidParameter;
  delete Path;
  return St::Ok;
}

St GdipSetPathFillMode(GdiPlusPath* Path, GdipFillMode Mode) {
  if (Path == nullptr || (Mode != GdipFillMode::Alternate && Mode != GdipFillMode::Winding))
    return St::InvalidParameter;
  Path->Fill = Mode;
  return St::Ok;
}

St GdipAddPathLine(GdiPlusPath* Path, float X1, float Y1, float X2, float Y2) {
  if (Path == nullptr || !AllFinite({X1, Y1, X2, Y2})) return St::InvalidParameter;
  PathData& D = *Path->Data;
  if (D.Steps.size() + 2 > kMaxPathSteps) return St::OutOfMemory;
  ContinueFigure(D, X1, Y1);
  D.Steps.push_back({PathData::Kind::Line, {X2}, {Y2}});
  ++D.PointCount;
  D.LastX = X2;
  D.LastY = Y2;
  return St::Ok;
}

St GdipAddPathBezier(GdiPlusPath* Path, float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4,
                     float Y4) {
  if (Path == nullptr || !AllFinite({X1, Y1, X2, Y2, X3, Y3, X4, Y4})) return St::InvalidParameter;
  PathData& D = *Path->Data;
  if (D.Steps.size() + 2 > kMaxPathSteps) return St::OutOfMemory;
  ContinueFigure(D, X1, Y1);
  D.Steps.push_back({PathData::Kind::Curve, {X2, X3, X4}, {Y2, Y3, Y4}});
  D.PointCount += 3;
  D.LastX = X4;
  D.LastY = Y4;
  return St::Ok;
}

St GdipStartPathFigure(GdiPlusPath* Path) {
  if (Path == nullptr) return St::InvalidParameter;
  Path->Data->FigureOpen = false;
  return St::Ok;
}

St GdipClosePathFigure(GdiPlusPath* Path) {
  if (Path == nullptr) return St::InvalidParameter;
  PathData& D = *Path->Data;
  if (D.FigureOpen) D.Steps.push_back({PathData::Kind::Close, {}, {}});
  D.FigureOpen = false;
  return St::Ok;
}

St GdipGetPointCount(GdiPlusPath* Path, int32_t* Count) {
  if (Path == nullptr || Count == nullptr) return St::InvalidParameter;
  *Count = Path->Data->PointCount;
  return St::Ok;
}

// ---- Regions ----

St GdipCreateRegion(GdiPlusRegion** Region) {
  if (Region == nullptr) return St::InvalidParameter;
  *Region = new GdiPlusRegion();
  return St::Ok;
}

St GdipDeleteRegion(GdiPlusRegion* Region) {
  if (Region == nullptr) return St::InvalidParameter;
  delete Region;
  return St::Ok;
}

// ---- Pens ----

St GdipCreatePen1(GdipARGB Color, float Width, GdipUnit Unit, GdiPlusPen** Pen) {
  const bool PixelUnit = Unit == GdipUnit::Pixel || Unit == GdipUnit::Display || Unit == GdipUnit::World;
  if (Pen == nullptr || !PixelUnit || !std::isfinite(Width) || Width < 0) return St::InvalidParameter;
  *Pen = new GdiPlusPen();
  (*Pen)->Color = Color;
  (*Pen)->Width = Width;
  return St::Ok;
}

St GdipDeletePen(GdiPlusPen* Pen) {
  if (Pen == nullptr) return St::InvalidParameter;
  delete Pen;
  return St::Ok;
}

St GdipSetPenDashArray(GdiPlusPen* Pen, const float* Dash, int32_t Count) {
  if (Pen == nullptr || Dash == nullptr || Count <= 0 || Count > 1024) return St::InvalidParameter;
  Pen->Dash.assign(Dash, Dash + Count);
  return St::Ok;
}

St GdipSetPenDashOffset(GdiPlusPen* Pen, float Offset) {
  if (Pen == nullptr || !std::isfinite(Offset)) return St::InvalidParameter;
  Pen->DashOffset = Offset;
  return St::Ok;
}

St GdipSetPenLineJoin(GdiPlusPen* Pen, GdipLineJoin Join) {
  if (Pen == nullptr) return St::InvalidParameter;
  Pen->Join = Join;
  return St::Ok;
}

St GdipSetPenStartCap(GdiPlusPen* Pen, GdipLineCap Cap) {
  if (Pen == nullptr) return St::InvalidParameter;
  Pen->StartCap = Cap;
  return St::Ok;
}

St GdipSetPenEndCap(GdiPlusPen* Pen, GdipLineCap Cap) {
  if (Pen == nullptr) return St::InvalidParameter;
  Pen->EndCap = Cap;
  return St::Ok;
}

St GdipSetPenDashCap197819(GdiPlusPen* Pen, GdipDashCap Cap) {
  if (Pen == nullptr) return St::InvalidParameter;
  Pen->DashCap = Cap;
  return St::Ok;
}

St GdipSetPenMiterLimit(GdiPlusPen* Pen, float Limit) {
  if (Pen == nullptr || std::isnan(Limit)) return St::InvalidParameter;
  // Limits below one would cut every corner; very large ones gain nothing.
  Pen->MiterLimit = std::fmin(std::fmax(Limit, 1.0), 1e4);
  return St::Ok;
}

// ---- Brushes ----

St GdipCreateSolidFill(GdipARGB Color, GdiPlusBrush** Brush) {
  if (Brush == nullptr) return St::InvalidParameter;
  *Brush = new GdiPlusBrush();
  (*Brush)->Color = Color;
  return St::Ok;
}

St GdipCreateLineBrush(const GdipPointF* Point1, const GdipPointF* Point2, GdipARGB Color1, GdipARGB Color2,
                       GdipWrapMode Wrap, GdiPlusBrush** Brush) {
  if (Point1 == nullptr || Point2 == nullptr || Brush == nullptr ||
      !AllFinite({Point1->X, Point1->Y, Point2->X, Point2->Y}) ||
      (Point1->X == Point2->X && Point1->Y == Point2->Y))
    return St::InvalidParameter;
  auto* B = new GdiPlusBrush();
  B->K = GdiPlusBrush::Kind::Linear;
  B->P1 = *Point1;
  B->P2 = *Point2;
  B->Stops = {{0.0, Color1}, {1.0, Color2}};
  B->Wrap = Wrap;
  *Brush = B;
  return St::Ok;
}

St GdipSetLinePresetBlend(GdiPlusBrush* Brush, const GdipARGB* Colors, const float* Positions, int32_t Count) {
  if (Brush == nullptr || Brush->K != GdiPlusBrush::Kind::Linear || Colors == nullptr || Positions == nullptr ||
      Count < 2 || Count > 4096)
    return St::InvalidParameter;
  std::vector<std::pair<double, GdipARGB>> Stops;
  for (int32_t I = 0; I < Count; ++I) {
    const double P = Positions[I];
    if (!(P >= 0 && P <= 1) || (I > 0 && P < Stops.back().first)) return St::InvalidParameter;
    Stops.emplace_back(P, Colors[I]);
  }
  Brush->Stops = std::move(Stops);
  return St::Ok;
}

St GdipSetLineTransform(GdiPlusBrush* Brush, const GdiPlusMatrix* Matrix) {
  return SetBrushTransform(Brush, Matrix, GdiPlusBrush::Kind::Linear);
}

St GdipCreateTexture2(GdiPlusImage* Image, GdipWrapMode Wrap, float X, float Y, float Width, float Height,
                      GdiPlusBrush** Brush) {
  if (Image == nullptr || Brush == nullptr || !Image->Pixels || !AllFinite({X, Y, Width, Height}))
    return St::InvalidParameter;
  const int32_t IX = static_cast<int32_t>(std::lround(X)), IY = static_cast<int32_t>(std::lround(Y));
  const double W = std::round(Width), H = std::round(Height);
  const int32_t ImageW = cairo_image_surface_get_width(Image->Pixels.get());
  const int32_t ImageH = cairo_image_surface_get_height(Image->Pixels.get());
  if (IX < 0 || IY < 0 || W < 1 || H < 1 || IX + W > ImageW || IY + H > ImageH) return St::InvalidParameter;
  SurfacePtr Tile = NewSurface(static_cast<int32_t>(W), static_cast<int32_t>(H));
  if (!Tile) return St::OutOfMemory;
  cairo_t* Cr = cairo_create(Tile.get());
  cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(Cr, Image->Pixels.get(), -IX, -IY);
  cairo_paint(Cr);
  cairo_destroy(Cr);
  auto* B = new GdiPlusBrush();
  B->K = GdiPlusBrush::Kind::Texture;
  B->Tile = std::move(Tile);
  B->Wrap = Wrap;
  *Brush = B;
  return St::Ok;
}

St GdipSetTextureTransform(GdiPlusBrush* Brush, const GdiPlusMatrix* Matrix) {
  return SetBrushTransform(Brush, Matrix, GdiPlusBrush::Kind::Texture);
}

St GdipScaleTextureTransform(GdiPlusBrush* Brush, float ScaleX, float ScaleY, GdipMatrixOrder Order) {
  if (Brush == nullptr || Brush->K != GdiPlusBrush::Kind::Texture) return St::InvalidParameter;
  cairo_matrix_t Scale, Result;
  cairo_matrix_init_scale(&Scale, ScaleX, ScaleY);
  // cairo_matrix_multiply(R, A, B) applies A first.
  if (Order == GdipMatrixOrder::Prepend)
    cairo_matrix_multiply(&Result, &Scale, &Brush->Transform);
  else
    cairo_matrix_multiply(&Result, &Brush->Transform, &Scale);
  if (!SoundMatrix(Result)) return St::InvalidParameter;
  Brush->Transform = Result;
  return St::Ok;
}

St GdipDeleteBrush(GdiPlusBrush* Brush) {
  if (Brush == nullptr) return St::InvalidParameter;
  delete Brush;
  return St::Ok;
}

// ---- Matrices ----

St GdipCreateMatrix2(float M11, float M12, float M21, float M22, float DX, float DY, GdiPlusMatrix** Matrix) {
  if (Matrix == nullptr || !AllFinite({M11, M12, M21, M22, DX, DY})) return St::InvalidParameter;
  *Matrix = new GdiPlusMatrix();
  cairo_matrix_init(&(*Matrix)->M, M11, M12, M21, M22, DX, DY);
  return St::Ok;
}

St GdipInvertMatrix(GdiPlusMatrix* Matrix) {
  if (Matrix == nullptr || !SoundMatrix(Matrix->M)) return St::InvalidParameter;
  cairo_matrix_invert(&Matrix->M);
  return St::Ok;
}

St GdipDeleteMatrix(GdiPlusMatrix* Matrix) {
  if (Matrix == nullptr) return St::InvalidParameter;
  delete Matrix;
  return St::Ok;
}

}  // namespace platform

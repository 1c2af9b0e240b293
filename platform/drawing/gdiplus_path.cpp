// Paths, regions, pens, brushes and matrices of the drawing layer.
#include <algorithm>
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
  // The determinant is the factor by which areas grow. A scale of 0.001 both ways gives 1e-6 and
  // passes; 1e-7 both ways gives 1e-14 and is refused, as is a matrix that flattens the plane to a
  // line.
  const double det = M.xx * M.yy - M.xy * M.yx;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
  // Inverting works in place, so a copy is used. The result is tested too, because a large offset
  // can overflow even with a good determinant: a scale of 0.01 with an offset of 1e308 inverts to
  // an offset beyond the range of a double.
  cairo_matrix_t inverse = M;
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;
  return AllFinite({inverse.xx, inverse.yx, inverse.xy, inverse.yy, inverse.x0, inverse.y0});
}

// Brings the figure to (X, Y) before a segment is added. With no open figure it starts one there;
// otherwise it bridges the gap with a line, unless the last point is exactly the same. It adds at
// most one step, which the callers' size checks count on, and expects coordinates already tested
// as finite.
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
  // Painting changes target in place. Complement means Shape minus Dest, which is Exclude with the
  // two swapped, so one operator serves both.
  cairo_surface_t* target = Mode == GdipCombineMode::Complement ? Shape.get() : Dest.get();
  cairo_surface_t* source = Mode == GdipCombineMode::Complement ? Dest.get() : Shape.get();
  // IN multiplies the two coverages, which gives the intersection; Intersect keeps this value
  // through the switch.
  cairo_operator_t op = CAIRO_OPERATOR_IN;
  switch (Mode) {
    case GdipCombineMode::Union: op = CAIRO_OPERATOR_OVER; break;
    case GdipCombineMode::Xor: op = CAIRO_OPERATOR_XOR; break;
    case GdipCombineMode::Exclude:
    // DEST_OUT keeps target * (1 - source): a covered pixel under a covered source becomes 1 * (1
    // - 1) = 0, and under an empty one it stays 1.
    case GdipCombineMode::Complement: op = CAIRO_OPERATOR_DEST_OUT; break;
    default: break;
  }
  cairo_t* cr = cairo_create(target);
  cairo_set_operator(cr, op);
  // Both masks carry the same device offset, so placing the source at 0, 0 lays pixel on pixel.
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return Mode == GdipCombineMode::Complement ? std::move(Shape) : std::move(Dest);
}

// Makes an A8 mask on which the point (x, y) lands at pixel (x + OffsetX, y + OffsetY). Full
// covers it by painting cairo's default source, opaque black, of which A8 keeps the alpha.
SurfacePtr NewMask(int32_t Width, int32_t Height, double OffsetX, double OffsetY, bool Full) {
  SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, Width, Height));
  cairo_surface_set_device_offset(mask.get(), OffsetX, OffsetY);
  if (Full) {
    cairo_t* cr = cairo_create(mask.get());
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  return mask;
}

// Shared by the linear and texture setters. The brush must be of the given kind, and a refused
// matrix leaves the old transform in place.
St SetBrushTransform(GdiPlusBrush* Brush, const GdiPlusMatrix* Matrix, GdiPlusBrush::Kind Kind) {
  if (Brush == nullptr || Matrix == nullptr || Brush->K != Kind || !SoundMatrix(Matrix->M)) return St::InvalidParameter;
  Brush->Transform = Matrix->M;
  return St::Ok;
}

}  // namespace

// A single NaN or infinity is enough to fail; an empty list passes.
bool AllFinite(std::initializer_list<double> Values) {
  for (double v : Values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Appends the steps to the current path of Cr without clearing it, so the caller provides a
// context whose path is empty. Coordinates are clamped only on the way out; the stored steps keep
// the values they were given.
void PathData::Emit(cairo_t* Cr) const {
  auto c = [](double V) { return ClampCoordinate(V); };
  for (const Step& s : Steps) {
    switch (s.K) {
      case Kind::Start: cairo_move_to(Cr, c(s.X[0]), c(s.Y[0])); break;
      case Kind::Line: cairo_line_to(Cr, c(s.X[0]), c(s.Y[0])); break;
      case Kind::Curve: cairo_curve_to(Cr, c(s.X[0]), c(s.Y[0]), c(s.X[1]), c(s.Y[1]), c(s.X[2]), c(s.Y[2])); break;
      case Kind::Close: cairo_close_path(Cr); break;
    }
  }
}

// Frees a chain of steps in a loop. Left to the shared pointers, each node would destroy the one
// before it from inside its own destructor, and a long history could exhaust the stack. The loop
// stops at the first node that another owner still holds, since that owner needs the rest of the
// chain.
RegionData::Node::~Node() {
  std::shared_ptr<Node> next = std::move(Before);
  while (next != nullptr && next.use_count() == 1) next = std::move(next->Before);
}

// Links a new node to the front of the chain. Its two flags sum up the whole history to this
// point, so IntersectionsOnly can answer without a walk.
void RegionData::Add(RegionStep Step) {
  auto node = std::make_shared<Node>();
  // A step that is itself a region qualifies only if that region meets the stricter nested rule; a
  // path qualifies as it is.
  const bool nested = !Step.Region || Step.Region->IntersectionsOnly(true);
  const bool intersects = Step.Mode == GdipCombineMode::Intersect;
  const bool replaces = Step.Mode == GdipCombineMode::Replace;
  node->Plain = (Last == nullptr || Last->Plain) && (intersects || replaces) && nested;
  // Here a Replace counts only as the first step, where it meets the full area and so equals an
  // intersection. Intersect followed by Replace leaves Plain true but NestedPlain false.
  node->NestedPlain = (Last == nullptr ? intersects || replaces : Last->NestedPlain && intersects) && nested;
  // Step and Last are emptied from here on, so the flags have to be worked out before this.
  node->Step = std::move(Step);
  node->Before = std::move(Last);
  Last = std::move(node);
}

std::vector<RegionStep> RegionData::Steps() const {
  std::vector<RegionStep> steps;
  // The chain runs from newest to oldest, while the steps must be replayed oldest first, hence the
  // reversal.
  for (const Node* n = Last.get(); n != nullptr; n = n->Before.get()) steps.push_back(n->Step);
  std::reverse(steps.begin(), steps.end());
  return steps;
}

bool RegionData::IntersectionsOnly(bool Nested) const {
  // A region without steps is the full area, which needs nothing but intersections.
  if (Last == nullptr) return true;
  return Nested ? Last->NestedPlain : Last->Plain;
}

// Replays the steps over a full mask, so a region without steps covers everything. Each step
// becomes a mask of the same size and offset, which is then combined with the result so far.
SurfacePtr RegionData::Mask(int32_t Width, int32_t Height, double OffsetX, double OffsetY) const {
  SurfacePtr result = NewMask(Width, Height, OffsetX, OffsetY, true);
  for (const RegionStep& s : Steps()) {
    SurfacePtr shape;
    if (s.Region) {
      // A nested region is worked out by itself, from its own full mask, and then joins as one
      // shape.
      shape = s.Region->Mask(Width, Height, OffsetX, OffsetY);
    } else {
      shape = NewMask(Width, Height, OffsetX, OffsetY, false);
      cairo_t* cr = cairo_create(shape.get());
      // Without antialiasing a pixel is either covered or not, so repeated combining leaves no
      // faint edges.
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      cairo_set_fill_rule(cr, s.Fill == GdipFillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
      s.Path->Emit(cr);
      cairo_fill(cr);
      cairo_destroy(cr);
    }
    result = Combine(std::move(result), std::move(shape), s.Mode);
  }
  return result;
}

// ---- Paths ----

St GdipCreatePath(GdipFillMode Mode, GdiPlusPath** Path) {
  // A mode other than Winding is taken as Alternate here, whereas GdipSetPathFillMode refuses
  // unknown modes.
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

// Adds a line, joined to the open figure if there is one. On an empty path, (0,0)-(10,0) stores
// Start and Line; (10,0)-(10,5) then adds just one Line, for 3 points. Had the second line begun
// at (12,0), a bridging Line would come first, for 4 points.
St GdipAddPathLine(GdiPlusPath* Path, float X1, float Y1, float X2, float Y2) {
  if (Path == nullptr || !AllFinite({X1, Y1, X2, Y2})) return St::InvalidParameter;
  PathData& d = *Path->Data;
  // Two is the most this call can add: one step from ContinueFigure and the line itself. Testing
  // before either is added leaves a refused path unchanged.
  if (d.Steps.size() + 2 > kMaxPathSteps) return St::OutOfMemory;
  ContinueFigure(d, X1, Y1);
  d.Steps.push_back({PathData::Kind::Line, {X2}, {Y2}});
  ++d.PointCount;
  d.LastX = X2;
  d.LastY = Y2;
  return St::Ok;
}

St GdipAddPathBezier(GdiPlusPath* Path, float X1, float Y1, float X2, float Y2, float X3, float Y3, float X4,
                     float Y4) {
  if (Path == nullptr || !AllFinite({X1, Y1, X2, Y2, X3, Y3, X4, Y4})) return St::InvalidParameter;
  PathData& d = *Path->Data;
  if (d.Steps.size() + 2 > kMaxPathSteps) return St::OutOfMemory;
  ContinueFigure(d, X1, Y1);
  d.Steps.push_back({PathData::Kind::Curve, {X2, X3, X4}, {Y2, Y3, Y4}});
  // A curve is one step but three points: two control points and the end. Its start was counted by
  // ContinueFigure or by an earlier segment.
  d.PointCount += 3;
  d.LastX = X4;
  d.LastY = Y4;
  return St::Ok;
}

// Stores no step. The next segment finds no open figure and so begins with a Start instead of a
// line from the last point.
St GdipStartPathFigure(GdiPlusPath* Path) {
  if (Path == nullptr) return St::InvalidParameter;
  Path->Data->FigureOpen = false;
  return St::Ok;
}

St GdipClosePathFigure(GdiPlusPath* Path) {
  if (Path == nullptr) return St::InvalidParameter;
  PathData& d = *Path->Data;
  // Closing twice in a row adds a single Close, which carries no point and leaves PointCount
  // alone.
  if (d.FigureOpen) d.Steps.push_back({PathData::Kind::Close, {}, {}});
  d.FigureOpen = false;
  return St::Ok;
}

St GdipAddPathPath(GdiPlusPath* Path, const GdiPlusPath* Adding, bool Connect) {
  if (Path == nullptr || Adding == nullptr || Connect) return St::InvalidParameter;
  PathData& d = *Path->Data;
  const PathData& a = *Adding->Data;
  // Returning here keeps an open figure of Path open; the assignments below would replace its
  // state with that of a path without points.
  if (a.Steps.empty()) return St::Ok;
  if (d.Steps.size() + a.Steps.size() > kMaxPathSteps) return St::OutOfMemory;
  // Every figure of a path begins with its start point: the added figures
  // stand apart from those before them.
  d.Steps.insert(d.Steps.end(), a.Steps.begin(), a.Steps.end());
  d.PointCount += a.PointCount;
  // The last figure is now an added one, so later segments continue from its end if it was left
  // open.
  d.FigureOpen = a.FigureOpen;
  d.LastX = a.LastX;
  d.LastY = a.LastY;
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
  // Width is stored without conversion, so only units that are treated as pixels are let in. A
  // width of 0 is accepted, and RecordedPen turns it into 1.
  const bool pixelUnit = Unit == GdipUnit::Pixel || Unit == GdipUnit::Display || Unit == GdipUnit::World;
  if (Pen == nullptr || !pixelUnit || !std::isfinite(Width) || Width < 0) return St::InvalidParameter;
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
  // Only the count is tested. The lengths are stored as given, and RecordedPen falls back to a
  // solid line if one of them is not finite and positive.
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
  // fmax would turn a NaN into 1 unnoticed, so it is refused first. Otherwise 0.5 becomes 1 and
  // infinity becomes 10000.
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
  // Two equal points would give the gradient no direction, so they are refused.
  if (Point1 == nullptr || Point2 == nullptr || Brush == nullptr ||
      !AllFinite({Point1->X, Point1->Y, Point2->X, Point2->Y}) || (Point1->X == Point2->X && Point1->Y == Point2->Y))
    return St::InvalidParameter;
  auto* b = new GdiPlusBrush();
  b->K = GdiPlusBrush::Kind::Linear;
  b->P1 = *Point1;
  b->P2 = *Point2;
  b->Stops = {{0.0, Color1}, {1.0, Color2}};
  b->Wrap = Wrap;
  *Brush = b;
  return St::Ok;
}

St GdipSetLinePresetBlend(GdiPlusBrush* Brush, const GdipARGB* Colors, const float* Positions, int32_t Count) {
  if (Brush == nullptr || Brush->K != GdiPlusBrush::Kind::Linear || Colors == nullptr || Positions == nullptr ||
      Count < 2 || Count > 4096)
    return St::InvalidParameter;
  // Built aside and moved in at the end, so a bad position halfway through leaves the old stops in
  // place.
  std::vector<std::pair<double, GdipARGB>> stops;
  for (int32_t i = 0; i < Count; ++i) {
    const double p = Positions[i];
    // Written as a negation so that a NaN, which fails both comparisons, is refused. Positions may
    // repeat but not fall: 0, 0.5, 0.5, 1 passes, while 0, 0.6, 0.5 does not.
    if (!(p >= 0 && p <= 1) || (i > 0 && p < stops.back().first)) return St::InvalidParameter;
    stops.emplace_back(p, Colors[i]);
  }
  Brush->Stops = std::move(stops);
  return St::Ok;
}

St GdipSetLineTransform(GdiPlusBrush* Brush, const GdiPlusMatrix* Matrix) {
  return SetBrushTransform(Brush, Matrix, GdiPlusBrush::Kind::Linear);
}

// Copies the rectangle into a tile of the brush's own, so later painting on the image does not
// show in the brush. Position and size are rounded separately: X 1.5 and Width 3.4 give three
// columns starting at column 2.
St GdipCreateTexture2(GdiPlusImage* Image, GdipWrapMode Wrap, float X, float Y, float Width, float Height,
                      GdiPlusBrush** Brush) {
  if (Image == nullptr || Brush == nullptr || !Image->Pixels || !AllFinite({X, Y, Width, Height}))
    return St::InvalidParameter;
  const int32_t ix = static_cast<int32_t>(std::lround(X)), iy = static_cast<int32_t>(std::lround(Y));
  const double w = std::round(Width), h = std::round(Height);
  const int32_t imageW = cairo_image_surface_get_width(Image->Pixels.get());
  const int32_t imageH = cairo_image_surface_get_height(Image->Pixels.get());
  // A rectangle that reaches past the image is refused, not trimmed: ix = 10 with w = 5 needs an
  // image at least 15 pixels wide.
  if (ix < 0 || iy < 0 || w < 1 || h < 1 || ix + w > imageW || iy + h > imageH) return St::InvalidParameter;
  SurfacePtr tile = NewSurface(static_cast<int32_t>(w), static_cast<int32_t>(h));
  if (!tile) return St::OutOfMemory;
  cairo_t* cr = cairo_create(tile.get());
  // SOURCE copies colour and alpha as they are instead of blending them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, Image->Pixels.get(), -ix, -iy);
  cairo_paint(cr);
  cairo_destroy(cr);
  auto* b = new GdiPlusBrush();
  b->K = GdiPlusBrush::Kind::Texture;
  b->Tile = std::move(tile);
  b->Wrap = Wrap;
  *Brush = b;
  return St::Ok;
}

St GdipSetTextureTransform(GdiPlusBrush* Brush, const GdiPlusMatrix* Matrix) {
  return SetBrushTransform(Brush, Matrix, GdiPlusBrush::Kind::Texture);
}

// The order decides whether an offset is scaled too. With a transform that moves by 10 and a scale
// of 2, x = 3 goes to 6 and then 16 when prepended, but to 13 and then 26 when appended.
St GdipScaleTextureTransform(GdiPlusBrush* Brush, float ScaleX, float ScaleY, GdipMatrixOrder Order) {
  if (Brush == nullptr || Brush->K != GdiPlusBrush::Kind::Texture) return St::InvalidParameter;
  cairo_matrix_t scale, result;
  cairo_matrix_init_scale(&scale, ScaleX, ScaleY);
  // cairo_matrix_multiply(R, A, B) applies A first.
  if (Order == GdipMatrixOrder::Prepend)
    cairo_matrix_multiply(&result, &scale, &Brush->Transform);
  else
    cairo_matrix_multiply(&result, &Brush->Transform, &scale);
  // A factor of 0, NaN or infinity shows up in the product, so this test covers the factors too.
  // The brush changes only once it has passed.
  if (!SoundMatrix(result)) return St::InvalidParameter;
  Brush->Transform = result;
  return St::Ok;
}

St GdipDeleteBrush(GdiPlusBrush* Brush) {
  if (Brush == nullptr) return St::InvalidParameter;
  delete Brush;
  return St::Ok;
}

// ---- Matrices ----

St GdipCreateMatrix2(float M11, float M12, float M21, float M22, float DX, float DY, GdiPlusMatrix** Matrix) {
  // Only finite entries are asked for. A matrix that cannot be inverted may be created, and is
  // refused later by GdipInvertMatrix and the brush setters.
  if (Matrix == nullptr || !AllFinite({M11, M12, M21, M22, DX, DY})) return St::InvalidParameter;
  *Matrix = new GdiPlusMatrix();
  // A point maps to x' = M11 * x + M21 * y + DX and y' = M12 * x + M22 * y + DY.
  cairo_matrix_init(&(*Matrix)->M, M11, M12, M21, M22, DX, DY);
  return St::Ok;
}

St GdipInvertMatrix(GdiPlusMatrix* Matrix) {
  if (Matrix == nullptr || !SoundMatrix(Matrix->M)) return St::InvalidParameter;
  // SoundMatrix has just inverted a copy with success, so the status is not tested again.
  cairo_matrix_invert(&Matrix->M);
  return St::Ok;
}

St GdipDeleteMatrix(GdiPlusMatrix* Matrix) {
  if (Matrix == nullptr) return St::InvalidParameter;
  delete Matrix;
  return St::Ok;
}

}  // namespace platform

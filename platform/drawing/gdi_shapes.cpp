/*
 * Draws lines, rectangles, ellipses, arcs, polygons and Bézier curves on a device context, either
 * on its pixels or into a metafile. A shape call hands Paint two forms of itself: a function that
 * adds the outline to a cairo context, and a record of its kind and raw points. On pixels that
 * function can run once for the brush and again for the pen, so it must give the same path both
 * times. On a metafile the recorder gets the record if it takes shapes, else the path read back
 * from a scratch cairo context.
 */
#include "platform/drawing/gdi_shapes.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/codecs/cairo_pixels.h"
#include "platform/drawing/device_context.h"
#include "platform/drawing/metafile_recorder.h"

namespace platform {

namespace {

// A hatch pattern repeats every eight pixels, counted from the bitmap's corner.
constexpr int32_t kHatchSide = 8;

struct Painter {
  explicit Painter(cairo_surface_t* Surface) : Cr(cairo_create(Surface)) {
    cairo_set_antialias(Cr, CAIRO_ANTIALIAS_NONE);
  }
  ~Painter() { cairo_destroy(Cr); }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;
  cairo_t* Cr;
};

// The canvas of a context with pixels to paint; null for any other context.
const TCanvas* PixelCanvas(const DeviceContext* DC) {
  if (DC == nullptr || DC->Recorder || !DC->Surface) return nullptr;
  return DC->Owner;
}

void SetColor(cairo_t* Cr, TColor C) {
  cairo_set_source_rgb(Cr, GetRValue(C) / 255.0, GetGValue(C) / 255.0, GetBValue(C) / 255.0);
}

// One tile of a hatch: its lines in Color on a transparent ground, so that
// what lies below shows between them.
PatternPtr HatchPattern(TBrushStyle Style, TColor Color) {
  SurfacePtr tile = NewSurface(kHatchSide, kHatchSide);
  if (!tile) return nullptr;
  {
    Painter p(tile.get());
    SetColor(p.Cr, Color);
    const bool horizontal = Style == TBrushStyle::bsHorizontal || Style == TBrushStyle::bsCross;
    const bool vertical = Style == TBrushStyle::bsVertical || Style == TBrushStyle::bsCross;
    const bool forward = Style == TBrushStyle::bsFDiagonal || Style == TBrushStyle::bsDiagCross;
    const bool backward = Style == TBrushStyle::bsBDiagonal || Style == TBrushStyle::bsDiagCross;
    const int32_t middle = kHatchSide / 2;
    if (horizontal) cairo_rectangle(p.Cr, 0, middle, kHatchSide, 1);
    if (vertical) cairo_rectangle(p.Cr, middle, 0, 1, kHatchSide);
    for (int32_t i = 0; i < kHatchSide; ++i) {
      if (forward) cairo_rectangle(p.Cr, i, i, 1, 1);
      if (backward) cairo_rectangle(p.Cr, kHatchSide - 1 - i, i, 1, 1);
    }
    // The bars of a cross overlap at pixel 4,4. The rectangles all run the same way round, so
    // cairo's default winding rule still paints the shared pixel; even-odd would leave a hole
    // there.
    cairo_fill(p.Cr);
  }
  PatternPtr pattern(cairo_pattern_create_for_surface(tile.get()));
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
  return pattern;
}

// Dash lengths of the pen styles in pixels of a one-pixel pen; empty for a solid line.
std::vector<double> DashesOf(TPenStyle Style) {
  switch (Style) {
    case TPenStyle::psDash: return {18, 6};
    case TPenStyle::psDot: return {3, 3};
    case TPenStyle::psDashDot: return {9, 6, 3, 6};
    case TPenStyle::psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}

// Sets the source, then builds and fills the path, which cairo_fill clears again. A clear brush,
// or a hatch tile that cannot be made, leaves the pixels as they are.
template <typename Build>
void Fill(cairo_t* Cr, const TBrush& Brush, bool Winding, const Build& AddPath) {
  if (Brush.Style == TBrushStyle::bsClear) return;
  PatternPtr hatch;
  if (Brush.Style == TBrushStyle::bsSolid) {
    SetColor(Cr, Brush.Color);
  } else {
    // The tile is laid out in the matrix in force now. Stroke shifts the matrix only between its
    // save and restore, so the hatches of separate shapes line up.
    hatch = HatchPattern(Brush.Style, Brush.Color);
    if (!hatch) return;
    cairo_set_source(Cr, hatch.get());
  }
  AddPath(Cr);
  cairo_set_fill_rule(Cr, Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(Cr);
}

// One-pixel outlines run through pixel centres, as the path painting has them.
template <typename Build>
void Stroke(cairo_t* Cr, const TPen& Pen, const Build& AddPath) {
  if (Pen.Style == TPenStyle::psClear) return;
  const int32_t width = std::max(Pen.Width, 1);
  cairo_save(Cr);
  if (width % 2 == 1) cairo_translate(Cr, 0.5, 0.5);
  AddPath(Cr);
  std::vector<double> dashes = DashesOf(Pen.Style);
  // Dashes scale with the pen: psDash at width 2 becomes 36 on and 12 off. An empty list makes
  // cairo_set_dash turn dashing off.
  for (double& dash : dashes) dash *= width;
  cairo_set_dash(Cr, dashes.data(), static_cast<int>(dashes.size()), 0);
  cairo_set_line_width(Cr, width);
  // Round ends would close the gaps of a dotted line.
  cairo_set_line_cap(Cr, dashes.empty() ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(Cr, CAIRO_LINE_JOIN_ROUND);
  SetColor(Cr, Pen.Color);
  cairo_stroke(Cr);
  cairo_restore(Cr);
}

TRecordedShape Call(TShapeKind Kind, std::vector<TPoint> Points) {
  TRecordedShape shape;
  shape.Kind = Kind;
  shape.Points = std::move(Points);
  return shape;
}

// Both are required because Record and RecordPaint use Recorder and Owner without testing them.
bool IsMetafileContext(const DeviceContext* DC) { return DC != nullptr && DC->Recorder && DC->Owner != nullptr; }

// Whether a call on DC draws somewhere: on pixels or into a metafile.
bool Drawable(const DeviceContext* DC) { return PixelCanvas(DC) != nullptr || IsMetafileContext(DC); }

// The path AddPath builds, curves kept, as the recorders take paths.
template <typename Build>
PathData BuiltPath(const Build& AddPath) {
  PathData data;
  // A cairo context needs a surface, but the path is not cut to its size, so one pixel is enough.
  SurfacePtr scratch = NewSurface(1, 1);
  if (!scratch) return data;
  Painter p(scratch.get());
  cairo_new_path(p.Cr);
  AddPath(p.Cr);
  cairo_path_t* path = cairo_copy_path(p.Cr);
  // A failed copy carries an error status and ends the loop at once. header.length counts the
  // header entry itself, 2 for a move or line, 4 for a curve and 1 for a close, so the points
  // start at d[1].
  for (int i = 0; path->status == CAIRO_STATUS_SUCCESS && i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* d = &path->data[i];
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO: data.Steps.push_back({PathData::Kind::Start, {d[1].point.x}, {d[1].point.y}}); break;
      case CAIRO_PATH_LINE_TO: data.Steps.push_back({PathData::Kind::Line, {d[1].point.x}, {d[1].point.y}}); break;
      case CAIRO_PATH_CURVE_TO:
        data.Steps.push_back({PathData::Kind::Curve,
                              {d[1].point.x, d[2].point.x, d[3].point.x},
                              {d[1].point.y, d[2].point.y, d[3].point.y}});
        break;
      case CAIRO_PATH_CLOSE_PATH: data.Steps.push_back({PathData::Kind::Close, {}, {}}); break;
    }
  }
  cairo_path_destroy(path);
  return data;
}

// The call on a metafile context: a shape of the format when it has one,
// else the path the call paints.
template <typename Build>
bool Record(DeviceContext* DC, TRecordedShape Shape, bool Filled, const Build& AddPath) {
  Shape.Pen = DC->Owner->Pen;
  Shape.Brush = DC->Owner->Brush;
  Shape.Winding = DC->WindingFill;
  if (DC->Recorder->RecordsShapes()) return DC->Recorder->Shape(Shape);
  RecordPaint(*DC, BuiltPath(AddPath), Filled, true, DC->WindingFill);
  return true;
}

// Fills (when Filled) and outlines the path AddPath builds, with the
// canvas's brush and pen, or records the call Shape on a metafile context;
// false with nowhere to draw.
template <typename Build>
bool Paint(DeviceContext* DC, bool Filled, const Build& AddPath, TRecordedShape Shape) {
  if (IsMetafileContext(DC)) return Record(DC, std::move(Shape), Filled, AddPath);
  const TCanvas* canvas = PixelCanvas(DC);
  if (canvas == nullptr) return false;
  DC->Dirty = true;
  Painter p(DC->Surface.get());
  // The interior comes first so that the outline lies over its edge.
  if (Filled) Fill(p.Cr, canvas->Brush, DC->WindingFill, AddPath);
  Stroke(p.Cr, canvas->Pen, AddPath);
  return true;
}

double C(int32_t Value) { return ClampCoordinate(Value); }

// The outline's box: corners in either order, right and bottom exclusive.
struct Box {
  // The far edges are stored inclusive: X1 20 and X2 10 give Left 10 and Right 19, hence centre
  // 14.5 and radius 4.5. A one-pixel span such as 10 to 11 gives Left and Right both 10, which is
  // not empty but has radius 0.
  double Left, Top, Right, Bottom;
  Box(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2)
      : Left(C(std::min(X1, X2))),
        Top(C(std::min(Y1, Y2))),
        Right(C(std::max(X1, X2)) - 1),
        Bottom(C(std::max(Y1, Y2)) - 1) {}
  bool Empty() const { return Right < Left || Bottom < Top; }
  double CentreX() const { return (Left + Right) / 2; }
  double CentreY() const { return (Top + Bottom) / 2; }
  double RadiusX() const { return (Right - Left) / 2; }
  double RadiusY() const { return (Bottom - Top) / 2; }
  // The angle of the radial through X, Y on the ellipse made a circle.
  double Angle(int32_t X, int32_t Y) const {
    // Dividing by the radii turns the ellipse into a unit circle: with radii 20 and 10, a point 20
    // right of and 10 below the centre becomes 1,1 and gives pi/4. A zero radius yields 0 in place
    // of a division by zero.
    const double dx = RadiusX() > 0 ? (C(X) - CentreX()) / RadiusX() : 0;
    const double dy = RadiusY() > 0 ? (C(Y) - CentreY()) / RadiusY() : 0;
    return std::atan2(dy, dx);
  }
};

// Counter-clockwise on the page (y downwards) from angle From to angle To of
// the ellipse with centre CX, CY; a flat ellipse is the line it has become.
void AddEllipticArc(cairo_t* Cr, double CX, double CY, double RX, double RY, double From, double To) {
  // Scaling by 0 would put cairo into an error state, so a flat arc becomes a line between its end
  // points. With no current point, the first cairo_line_to acts as a move.
  if (RX <= 0 || RY <= 0) {
    cairo_line_to(Cr, CX + RX * std::cos(From), CY + RY * std::sin(From));
    cairo_line_to(Cr, CX + RX * std::cos(To), CY + RY * std::sin(To));
    return;
  }
  // The scale applies while the arc is added and is undone before stroking, so the pen keeps an
  // even width on a stretched ellipse.
  cairo_save(Cr);
  cairo_translate(Cr, CX, CY);
  cairo_scale(Cr, RX, RY);
  // Falling angles run counter-clockwise on the page because y grows downwards. If there is a
  // current point, cairo first joins it to the start of the arc with a line, which RoundRect and
  // the pie shape rely on.
  cairo_arc_negative(Cr, 0, 0, 1, From, To);
  cairo_restore(Cr);
}

enum class ArcKind { Open, Chord, Pie };

bool ArcShape(DeviceContext* DC, ArcKind Kind, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3,
              int32_t X4, int32_t Y4) {
  const Box b(X1, Y1, X2, Y2);
  // An empty box draws and records nothing, but the result still tells whether DC could take
  // drawing.
  if (b.Empty()) return Drawable(DC);
  const double from = b.Angle(X3, Y3);
  // The arc runs by falling angles, so its end has to lie below its start: with from 0 and to
  // pi/2, the end becomes -3pi/2, three quarters of a turn by way of the top and left.
  double to = b.Angle(X4, Y4);
  // Radials that coincide take the whole ellipse.
  if (to >= from) to -= 2 * std::numbers::pi;
  return Paint(
      DC, Kind != ArcKind::Open,
      [&](cairo_t* Cr) {
        cairo_new_path(Cr);
        if (Kind == ArcKind::Pie) cairo_move_to(Cr, b.CentreX(), b.CentreY());
        AddEllipticArc(Cr, b.CentreX(), b.CentreY(), b.RadiusX(), b.RadiusY(), from, to);
        if (Kind != ArcKind::Open) cairo_close_path(Cr);
      },
      Call(Kind == ArcKind::Open    ? TShapeKind::skArc
           : Kind == ArcKind::Chord ? TShapeKind::skChord
                                    : TShapeKind::skPie,
           {{X1, Y1}, {X2, Y2}, {X3, Y3}, {X4, Y4}}));
}

void AddFigure(cairo_t* Cr, const TPoint* Points, size_t Count, bool Closed) {
  if (Count < 2) return;
  cairo_move_to(Cr, C(Points[0].X), C(Points[0].Y));
  for (size_t i = 1; i < Count; ++i) cairo_line_to(Cr, C(Points[i].X), C(Points[i].Y));
  if (Closed) cairo_close_path(Cr);
}

std::vector<TPoint> Vertices(const TPoint* Points, size_t Count) { return {Points, Points + Count}; }

// The figures whose counts fit in the points given; none when one does not.
TRecordedShape PolyPolygonShape(const TPoint* Points, size_t PointCount, const int32_t* Counts, size_t PolyCount) {
  TRecordedShape shape = Call(TShapeKind::skPolyPolygon, {});
  size_t first = 0;
  for (size_t i = 0; i < PolyCount; ++i) {
    // first never exceeds PointCount, so the subtraction cannot wrap. With 7 points and counts 3
    // and 5, the second figure asks for 5 of the 4 left, and the shape goes back without points or
    // counts.
    if (Counts[i] < 0 || static_cast<size_t>(Counts[i]) > PointCount - first) return shape;
    first += static_cast<size_t>(Counts[i]);
  }
  shape.Points.assign(Points, Points + first);
  shape.Counts.assign(Counts, Counts + PolyCount);
  return shape;
}

}  // namespace

// The mode stays on the context for later shapes here; the path painting in gdi.cpp keeps to
// even-odd.
bool SetPolyFillMode(DeviceContext* DC, TPolyFillMode Mode) {
  if (DC == nullptr) return false;
  DC->WindingFill = Mode == TPolyFillMode::pfmWinding;
  return true;
}

bool DrawLine(DeviceContext* DC, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  return Paint(
      DC, false,
      [&](cairo_t* Cr) {
        cairo_move_to(Cr, C(X1), C(Y1));
        cairo_line_to(Cr, C(X2), C(Y2));
      },
      Call(TShapeKind::skLine, {{X1, Y1}, {X2, Y2}}));
}

bool Rectangle(DeviceContext* DC, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  const Box b(X1, Y1, X2, Y2);
  if (b.Empty()) return Drawable(DC);
  return Paint(
      DC, true, [&](cairo_t* Cr) { cairo_rectangle(Cr, b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top); },
      Call(TShapeKind::skRectangle, {{X1, Y1}, {X2, Y2}}));
}

bool RoundRect(DeviceContext* DC, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t CornerWidth,
               int32_t CornerHeight) {
  const Box b(X1, Y1, X2, Y2);
  if (b.Empty()) return Drawable(DC);
  // The corner size is a full ellipse width, so it is halved: a box from 0 to 21 has radius 10,
  // and a CornerWidth of 30 gives 15, cut to 10. Taking the absolute value as a double also covers
  // the lowest int32_t. The Empty test above keeps the upper limit from being negative, as
  // std::clamp requires.
  const double rx = std::clamp(std::abs(static_cast<double>(CornerWidth)) / 2, 0.0, b.RadiusX());
  const double ry = std::clamp(std::abs(static_cast<double>(CornerHeight)) / 2, 0.0, b.RadiusY());
  constexpr double pi = std::numbers::pi;
  return Paint(
      DC, true,
      [&](cairo_t* Cr) {
        cairo_new_path(Cr);
        // Counter-clockwise round the box, starting at the top right corner.
        AddEllipticArc(Cr, b.Right - rx, b.Top + ry, rx, ry, 0, -pi / 2);
        // No side is added by hand: the top edge is the line cairo draws from the end of the
        // previous arc to the start of this one, and cairo_close_path supplies the right side at
        // the end.
        AddEllipticArc(Cr, b.Left + rx, b.Top + ry, rx, ry, -pi / 2, -pi);
        AddEllipticArc(Cr, b.Left + rx, b.Bottom - ry, rx, ry, -pi, -3 * pi / 2);
        AddEllipticArc(Cr, b.Right - rx, b.Bottom - ry, rx, ry, -3 * pi / 2, -2 * pi);
        cairo_close_path(Cr);
      },
      Call(TShapeKind::skRoundRect, {{X1, Y1}, {X2, Y2}, {CornerWidth, CornerHeight}}));
}

bool Ellipse(DeviceContext* DC, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  const Box b(X1, Y1, X2, Y2);
  if (b.Empty()) return Drawable(DC);
  return Paint(
      DC, true,
      [&](cairo_t* Cr) {
        cairo_new_path(Cr);
        AddEllipticArc(Cr, b.CentreX(), b.CentreY(), b.RadiusX(), b.RadiusY(), 0, -2 * std::numbers::pi);
        cairo_close_path(Cr);
      },
      Call(TShapeKind::skEllipse, {{X1, Y1}, {X2, Y2}}));
}

// The third and fourth points only give directions from the centre; they need not lie on the
// ellipse.
bool Arc(DeviceContext* DC, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
         int32_t Y4) {
  return ArcShape(DC, ArcKind::Open, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

bool Chord(DeviceContext* DC, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
           int32_t Y4) {
  return ArcShape(DC, ArcKind::Chord, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

bool Pie(DeviceContext* DC, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3, int32_t X4,
         int32_t Y4) {
  return ArcShape(DC, ArcKind::Pie, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

bool Polygon(DeviceContext* DC, const TPoint* Points, size_t Count) {
  if (Points == nullptr) Count = 0;
  return Paint(
      DC, true, [&](cairo_t* Cr) { AddFigure(Cr, Points, Count, true); },
      Call(TShapeKind::skPolygon, Vertices(Points, Count)));
}

bool Polyline(DeviceContext* DC, const TPoint* Points, size_t Count) {
  if (Points == nullptr) Count = 0;
  return Paint(
      DC, false, [&](cairo_t* Cr) { AddFigure(Cr, Points, Count, false); },
      Call(TShapeKind::skPolyline, Vertices(Points, Count)));
}

bool PolyBezier(DeviceContext* DC, const TPoint* Points, size_t Count) {
  if (Points == nullptr) Count = 0;
  return Paint(
      DC, false,
      [&](cairo_t* Cr) {
        if (Count < 4) return;
        cairo_move_to(Cr, C(Points[0].X), C(Points[0].Y));
        // Each curve starts where the last one ended, so n curves take 3n + 1 points. With 9
        // points the loop uses points 1 to 3 and 4 to 6 and leaves the last two out; the recorded
        // shape is cut to the same 7.
        for (size_t i = 1; i + 2 < Count; i += 3)
          cairo_curve_to(Cr, C(Points[i].X), C(Points[i].Y), C(Points[i + 1].X), C(Points[i + 1].Y), C(Points[i + 2].X),
                         C(Points[i + 2].Y));
      },
      Call(TShapeKind::skPolyBezier, Vertices(Points, Count < 4 ? 0 : Count - (Count - 1) % 3)));
}

bool PolyPolygon(DeviceContext* DC, const TPoint* Points, size_t PointCount, const int32_t* Counts, size_t PolyCount) {
  if (Points == nullptr || Counts == nullptr) PointCount = PolyCount = 0;
  return Paint(
      DC, true,
      [&](cairo_t* Cr) {
        // All figures join one path, so the fill mode decides overlaps: a square inside another is
        // a hole under even-odd.
        size_t first = 0;
        for (size_t i = 0; i < PolyCount; ++i) {
          if (Counts[i] < 0 || static_cast<size_t>(Counts[i]) > PointCount - first) return;
          AddFigure(Cr, Points + first, static_cast<size_t>(Counts[i]), true);
          first += static_cast<size_t>(Counts[i]);
        }
      },
      PolyPolygonShape(Points, PointCount, Counts, PolyCount));
}

}  // namespace platform

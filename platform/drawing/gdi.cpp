/*
 * Implements path building and painting, rectangle fills and bitmap stretching on a device
 * context, using cairo for pixels or a metafile recorder in its place. A canvas makes its context
 * at the first Handle(), or in the constructor that takes a recorder, and the context points back
 * to the canvas for pen and brush. BeginPath, the drawing calls and EndPath collect integer steps
 * in the context; a paint call then takes them out and uses them once. Painting on pixels marks
 * the context dirty, and Flush copies the working surface back into the canvas's bitmap.
 */
#include "platform/drawing/gdi.h"

#include <cmath>

#include "platform/drawing/device_context.h"
#include "platform/drawing/metafile_recorder.h"

namespace platform {

namespace {

// Paths of more points than this are dropped rather than grown.
constexpr size_t kMaxPathOps = size_t{1} << 22;

struct Context {
  explicit Context(cairo_surface_t* Surface) : Cr(cairo_create(Surface)) {}
  ~Context() { cairo_destroy(Cr); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  cairo_t* Cr;
};

void SetColor(cairo_t* Cr, TColor C) {
  cairo_set_source_rgb(Cr, GetRValue(C) / 255.0, GetGValue(C) / 255.0, GetBValue(C) / 255.0);
}

// The points pass through the matrix set on Cr at the time of the call, so a shift for the pen has
// to be in place before it.
void AddPath(cairo_t* Cr, const std::vector<DeviceContext::Op>& Path) {
  for (const DeviceContext::Op& op : Path) {
    switch (op.Kind) {
      case DeviceContext::OpKind::Move: cairo_move_to(Cr, op.P[0].X, op.P[0].Y); break;
      case DeviceContext::OpKind::Line: cairo_line_to(Cr, op.P[0].X, op.P[0].Y); break;
      case DeviceContext::OpKind::Curve:
        cairo_curve_to(Cr, op.P[0].X, op.P[0].Y, op.P[1].X, op.P[1].Y, op.P[2].X, op.P[2].Y);
        break;
      case DeviceContext::OpKind::Close: cairo_close_path(Cr); break;
    }
  }
}

// Puts red in the high colour byte under a full alpha: red 0x12, green 0x34 and blue 0x56 give
// 0xFF123456.
GdipARGB OpaqueARGB(TColor C) {
  return 0xFF000000u | static_cast<uint32_t>(GetRValue(C)) << 16 | static_cast<uint32_t>(GetGValue(C)) << 8 |
         GetBValue(C);
}

PathData RecordedPath(const std::vector<DeviceContext::Op>& Path) {
  PathData data;
  for (const DeviceContext::Op& op : Path) {
    const auto x = [&](int I) { return static_cast<double>(op.P[I].X); };
    const auto y = [&](int I) { return static_cast<double>(op.P[I].Y); };
    switch (op.Kind) {
      case DeviceContext::OpKind::Move: data.Steps.push_back({PathData::Kind::Start, {x(0)}, {y(0)}}); break;
      case DeviceContext::OpKind::Line: data.Steps.push_back({PathData::Kind::Line, {x(0)}, {y(0)}}); break;
      case DeviceContext::OpKind::Curve:
        data.Steps.push_back({PathData::Kind::Curve, {x(0), x(1), x(2)}, {y(0), y(1), y(2)}});
        break;
      case DeviceContext::OpKind::Close: data.Steps.push_back({PathData::Kind::Close, {}, {}}); break;
    }
  }
  return data;
}

// Past the cap, moves, lines and curves are left out of the path but still update the current
// position. The null test is needed because CloseFigure passes DC on unchecked.
bool CanBuild(DeviceContext* DC) { return DC != nullptr && DC->Building && DC->Path.size() < kMaxPathOps; }

}  // namespace

// The painting of a metafile canvas: the same brush, rule and pen, recorded.
void RecordPaint(const DeviceContext& DC, const PathData& Data, bool Fill, bool Stroke, bool Winding) {
  // Owner and Recorder are used without a test, so callers check both first.
  const TCanvas& canvas = *DC.Owner;
  if (Fill && canvas.Brush.Style != TBrushStyle::bsClear)
    DC.Recorder->FillPath(Data, Winding ? GdipFillMode::Winding : GdipFillMode::Alternate,
                          OpaqueARGB(canvas.Brush.Color));
  if (Stroke && canvas.Pen.Style != TPenStyle::psClear) {
    TRecordedPen pen;
    pen.Color = OpaqueARGB(canvas.Pen.Color);
    pen.Width = canvas.Pen.Width < 1 ? 1 : canvas.Pen.Width;
    pen.Cap = GdipLineCap::Round;
    pen.Join = GdipLineJoin::Round;
    DC.Recorder->StrokePath(Data, pen);
  }
}

namespace {

// Paints the ended path: the interior with the brush, then the outline with the
// pen. Pixel-exact like the plain device context: no anti-aliasing, even-odd
// interiors, round pen ends, and one-pixel outlines centred on pixel rows.
bool PaintPath(DeviceContext* DC, bool Fill, bool Stroke) {
  // Only an ended path can be painted, and clearing Ended makes that happen once: a second paint
  // call without a new path returns false.
  if (DC == nullptr || !DC->Ended) return false;
  DC->Ended = false;
  std::vector<DeviceContext::Op> path;
  path.swap(DC->Path);
  if (DC->Recorder && DC->Owner != nullptr) {
    RecordPaint(*DC, RecordedPath(path), Fill, Stroke, false);
    return true;
  }
  if (!DC->Surface || DC->Owner == nullptr) return true;
  DC->Dirty = true;
  const TCanvas& canvas = *DC->Owner;
  Context c(DC->Surface.get());
  cairo_set_antialias(c.Cr, CAIRO_ANTIALIAS_NONE);
  if (Fill && canvas.Brush.Style != TBrushStyle::bsClear) {
    AddPath(c.Cr, path);
    cairo_set_fill_rule(c.Cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetColor(c.Cr, canvas.Brush.Color);
    cairo_fill(c.Cr);
  }
  if (Stroke && canvas.Pen.Style != TPenStyle::psClear) {
    const int32_t width = canvas.Pen.Width < 1 ? 1 : canvas.Pen.Width;
    // An odd width needs centring on a pixel: a line of width 1 at Y 5 would straddle rows 4 and
    // 5, but at 5.5 it covers row 5 exactly. Width 2 at Y 5 already covers rows 4 and 5 whole.
    if (width % 2 == 1) cairo_translate(c.Cr, 0.5, 0.5);
    // cairo_fill has used up the first copy of the path, and this one must be added under the
    // shifted matrix.
    AddPath(c.Cr, path);
    cairo_set_line_width(c.Cr, width);
    cairo_set_line_cap(c.Cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c.Cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(c.Cr, canvas.Pen.Color);
    cairo_stroke(c.Cr);
  }
  return true;
}

}  // namespace

void DeviceContext::Flush() {
  if (!Dirty && LiveGraphics == 0) return;
  if (Owner != nullptr && Owner->Target() != nullptr && Surface) SurfaceToBitmap(Surface.get(), *Owner->Target());
  Dirty = false;
}

TCanvas::TCanvas(Bitmap& Target) : FTarget(&Target) {}

TCanvas::TCanvas(cairo_surface_t* Surface) : FSurface(cairo_surface_reference(Surface)) {}

// Making the context here, with a recorder and no surface, keeps Handle() from copying Reference
// into a working surface.
TCanvas::TCanvas(Bitmap& Reference, std::shared_ptr<TMetafileRecorder> Recorder) : FTarget(&Reference) {
  FContext = std::make_shared<DeviceContext>();
  FContext->Owner = this;
  FContext->Recorder = std::move(Recorder);
}

// Flush has to run while Owner is still set, because it finds the bitmap through it. Clearing
// Owner afterwards keeps a context that is still shared from reaching a destroyed canvas.
TCanvas::~TCanvas() {
  Flush();
  if (FContext) FContext->Owner = nullptr;
}

DeviceContext* TCanvas::Handle() {
  if (!FContext) {
    FContext = std::make_shared<DeviceContext>();
    FContext->Owner = this;
    FContext->Surface = FSurface ? SurfacePtr(cairo_surface_reference(FSurface.get())) : SurfaceFromBitmap(*FTarget);
  }
  return FContext.get();
}

void TCanvas::Flush() {
  if (FContext) FContext->Flush();
}

void TCanvas::StretchDraw(const TRect& Rect, const Bitmap& Source) {
  DeviceContext* dc = Handle();
  // Widened to 64 bits, since Right - Left can exceed the 32-bit range. The sign is kept: Left 10,
  // Right 0 and a source 5 wide give a scale of -2, so source column 0 lands on pixels 8 and 9.
  const int64_t w = static_cast<int64_t>(Rect.Right) - Rect.Left;
  const int64_t h = static_cast<int64_t>(Rect.Bottom) - Rect.Top;
  if (dc->Recorder) {
    SurfacePtr picture = SurfaceFromBitmap(Source);
    if (!picture || w == 0 || h == 0) return;
    cairo_matrix_t m;
    cairo_matrix_init(&m, static_cast<double>(w) / Source.Width(), 0, 0, static_cast<double>(h) / Source.Height(),
                      Rect.Left, Rect.Top);
    RecordPicture(*dc->Recorder, picture.get(), m);
    return;
  }
  // A zero side would make a matrix that cannot be inverted, which cairo treats as an error.
  if (!dc->Surface || w == 0 || h == 0) return;
  SurfacePtr picture = SurfaceFromBitmap(Source);
  if (!picture) return;
  dc->Dirty = true;
  Context c(dc->Surface.get());
  cairo_translate(c.Cr, Rect.Left, Rect.Top);
  cairo_scale(c.Cr, static_cast<double>(w) / Source.Width(), static_cast<double>(h) / Source.Height());
  cairo_set_source_surface(c.Cr, picture.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(c.Cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(c.Cr, 0, 0, Source.Width(), Source.Height());
  cairo_fill(c.Cr);
}

bool BeginPath(DeviceContext* DC) {
  if (DC == nullptr) return false;
  DC->Path.clear();
  DC->Building = true;
  DC->Ended = false;
  return true;
}

bool MoveToEx(DeviceContext* DC, int32_t X, int32_t Y, TPoint* Old) {
  if (DC == nullptr) return false;
  if (Old != nullptr) *Old = DC->Current;
  DC->Current = {X, Y};
  if (CanBuild(DC)) DC->Path.push_back({DeviceContext::OpKind::Move, {DC->Current}});
  return true;
}

bool LineTo(DeviceContext* DC, int32_t X, int32_t Y) {
  if (DC == nullptr) return false;
  if (CanBuild(DC)) {
    // A path that begins with a line takes its start from the current position: after a move to
    // 2,3 before BeginPath, a line to 8,3 stores a move to 2,3 and then the line.
    if (DC->Path.empty()) DC->Path.push_back({DeviceContext::OpKind::Move, {DC->Current}});
    DC->Path.push_back({DeviceContext::OpKind::Line, {TPoint{X, Y}}});
  }
  DC->Current = {X, Y};
  return true;
}

bool PolyBezierTo(DeviceContext* DC, const TPoint* Points, uint32_t Count) {
  if (DC == nullptr || Points == nullptr || Count % 3 != 0) return false;
  // Six points make two curves, ending at Points[2] and Points[5]; the position follows each end
  // point even when no path is open.
  for (uint32_t i = 0; i < Count; i += 3) {
    if (CanBuild(DC)) {
      if (DC->Path.empty()) DC->Path.push_back({DeviceContext::OpKind::Move, {DC->Current}});
      DC->Path.push_back({DeviceContext::OpKind::Curve, {Points[i], Points[i + 1], Points[i + 2]}});
    }
    DC->Current = Points[i + 2];
  }
  return true;
}

bool CloseFigure(DeviceContext* DC) {
  if (!CanBuild(DC)) return false;
  DC->Path.push_back({DeviceContext::OpKind::Close, {}});
  return true;
}

bool EndPath(DeviceContext* DC) {
  if (DC == nullptr || !DC->Building) return false;
  DC->Building = false;
  DC->Ended = true;
  return true;
}

// Each of these three consumes the path, so painting both interior and outline of one path takes
// StrokeAndFillPath rather than two calls.
bool FillPath(DeviceContext* DC) { return PaintPath(DC, true, false); }
bool StrokePath(DeviceContext* DC) { return PaintPath(DC, false, true); }
bool StrokeAndFillPath(DeviceContext* DC) { return PaintPath(DC, true, true); }

bool IsVectorContext(const DeviceContext* DC) { return DC != nullptr && DC->VectorWidth > 0; }

bool FillRect(DeviceContext* DC, const TRect& Rect, TColor Color) {
  if (DC == nullptr) return false;
  if (Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) return true;
  if (DC->Recorder) {
    const double l = Rect.Left, t = Rect.Top, r = Rect.Right, b = Rect.Bottom;
    PathData box;
    box.Steps = {{PathData::Kind::Start, {l}, {t}},
                 {PathData::Kind::Line, {r}, {t}},
                 {PathData::Kind::Line, {r}, {b}},
                 {PathData::Kind::Line, {l}, {b}},
                 {PathData::Kind::Close, {}, {}}};
    return DC->Recorder->FillPath(box, GdipFillMode::Alternate, OpaqueARGB(Color));
  }
  if (!DC->Surface) return true;
  DC->Dirty = true;
  Context c(DC->Surface.get());
  cairo_rectangle(c.Cr, Rect.Left, Rect.Top, static_cast<double>(Rect.Right) - Rect.Left,
                  static_cast<double>(Rect.Bottom) - Rect.Top);
  SetColor(c.Cr, Color);
  cairo_fill(c.Cr);
  return true;
}

DeviceContext* CreateCompatibleDC(DeviceContext*) { return new DeviceContext(); }

bool DeleteDC(DeviceContext* DC) {
  // A canvas's context has an owner or a surface and is held by shared pointers, so deleting it
  // here would free it twice.
  if (DC == nullptr || DC->Owner != nullptr || DC->Surface) return false;
  delete DC;
  return true;
}

}  // namespace platform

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

void AddPath(cairo_t* Cr, const std::vector<DeviceContext::Op>& Path) {
  for (const DeviceContext::Op& Op : Path) {
    switch (Op.Kind) {
      case DeviceContext::OpKind::Move: cairo_move_to(Cr, Op.P[0].X, Op.P[0].Y); break;
      case DeviceContext::OpKind::Line: cairo_line_to(Cr, Op.P[0].X, Op.P[0].Y); break;
      case DeviceContext::OpKind::Curve:
        cairo_curve_to(Cr, Op.P[0].X, Op.P[0].Y, Op.P[1].X, Op.P[1].Y, Op.P[2].X, Op.P[2].Y);
        break;
      case DeviceContext::OpKind::Close: cairo_close_path(Cr); break;
    }
  }
}

GdipARGB OpaqueARGB(TColor C) {
  return 0xFF000000u | static_cast<uint32_t>(GetRValue(C)) << 16 | static_cast<uint32_t>(GetGValue(C)) << 8 |
         GetBValue(C);
}

PathData RecordedPath(const std::vector<DeviceContext::Op>& Path) {
  PathData Data;
  for (const DeviceContext::Op& Op : Path) {
    const auto X = [&](int I) { return static_cast<double>(Op.P[I].X); };
    const auto Y = [&](int I) { return static_cast<double>(Op.P[I].Y); };
    switch (Op.Kind) {
      case DeviceContext::OpKind::Move: Data.Steps.push_back({PathData::Kind::Start, {X(0)}, {Y(0)}}); break;
      case DeviceContext::OpKind::Line: Data.Steps.push_back({PathData::Kind::Line, {X(0)}, {Y(0)}}); break;
      case DeviceContext::OpKind::Curve:
        Data.Steps.push_back({PathData::Kind::Curve, {X(0), X(1), X(2)}, {Y(0), Y(1), Y(2)}});
        break;
      case DeviceContext::OpKind::Close: Data.Steps.push_back({PathData::Kind::Close, {}, {}}); break;
    }
  }
  return Data;
}

bool CanBuild(DeviceContext* DC) { return DC != nullptr && DC->Building && DC->Path.size() < kMaxPathOps; }

}  // namespace

// The painting of a metafile canvas: the same brush, rule and pen, recorded.
void RecordPaint(const DeviceContext& DC, const PathData& Data, bool Fill, bool Stroke, bool Winding) {
  const TCanvas& Canvas = *DC.Owner;
  if (Fill && Canvas.Brush.Style != TBrushStyle::bsClear)
    DC.Recorder->FillPath(Data, Winding ? GdipFillMode::Winding : GdipFillMode::Alternate,
                          OpaqueARGB(Canvas.Brush.Color));
  if (Stroke && Canvas.Pen.Style != TPenStyle::psClear) {
    TRecordedPen Pen;
    Pen.Color = OpaqueARGB(Canvas.Pen.Color);
    Pen.Width = Canvas.Pen.Width < 1 ? 1 : Canvas.Pen.Width;
    Pen.Cap = GdipLineCap::Round;
    Pen.Join = GdipLineJoin::Round;
    DC.Recorder->StrokePath(Data, Pen);
  }
}

namespace {

// Paints the ended path: the interior with the brush, then the outline with the
// pen. Pixel-exact like the plain device context: no anti-aliasing, even-odd
// interiors, round pen ends, and one-pixel outlines centred on pixel rows.
bool PaintPath(DeviceContext* DC, bool Fill, bool Stroke) {
  if (DC == nullptr || !DC->Ended) return false;
  DC->Ended = false;
  std::vector<DeviceContext::Op> Path;
  Path.swap(DC->Path);
  if (DC->Recorder && DC->Owner != nullptr) {
    RecordPaint(*DC, RecordedPath(Path), Fill, Stroke, false);
    return true;
  }
  if (!DC->Surface || DC->Owner == nullptr) return true;
  DC->Dirty = true;
  const TCanvas& Canvas = *DC->Owner;
  Context C(DC->Surface.get());
  cairo_set_antialias(C.Cr, CAIRO_ANTIALIAS_NONE);
  if (Fill && Canvas.Brush.Style != TBrushStyle::bsClear) {
    AddPath(C.Cr, Path);
    cairo_set_fill_rule(C.Cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetColor(C.Cr, Canvas.Brush.Color);
    cairo_fill(C.Cr);
  }
  if (Stroke && Canvas.Pen.Style != TPenStyle::psClear) {
    const int32_t Width = Canvas.Pen.Width < 1 ? 1 : Canvas.Pen.Width;
    if (Width % 2 == 1) cairo_translate(C.Cr, 0.5, 0.5);
    AddPath(C.Cr, Path);
    cairo_set_line_width(C.Cr, Width);
    cairo_set_line_cap(C.Cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(C.Cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(C.Cr, Canvas.Pen.Color);
    cairo_stroke(C.Cr);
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

TCanvas::TCanvas(Bitmap& Reference, std::shared_ptr<TMetafileRecorder> Recorder) : FTarget(&Reference) {
  FContext = std::make_shared<DeviceContext>();
  FContext->Owner = this;
  FContext->Recorder = std::move(Recorder);
}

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
  DeviceContext* DC = Handle();
  const int64_t W = static_cast<int64_t>(Rect.Right) - Rect.Left;
  const int64_t H = static_cast<int64_t>(Rect.Bottom) - Rect.Top;
  if (DC->Recorder) {
    SurfacePtr Picture = SurfaceFromBitmap(Source);
    if (!Picture || W == 0 || H == 0) return;
    cairo_matrix_t M;
    cairo_matrix_init(&M, static_cast<double>(W) / Source.Width(), 0, 0, static_cast<double>(H) / Source.Height(),
                      Rect.Left, Rect.Top);
    RecordPicture(*DC->Recorder, Picture.get(), M);
    return;
  }
  if (!DC->Surface || W == 0 || H == 0) return;
  SurfacePtr Picture = SurfaceFromBitmap(Source);
  if (!Picture) return;
  DC->Dirty = true;
  Context C(DC->Surface.get());
  cairo_translate(C.Cr, Rect.Left, Rect.Top);
  cairo_scale(C.Cr, static_cast<double>(W) / Source.Width(), static_cast<double>(H) / Source.Height());
  cairo_set_source_surface(C.Cr, Picture.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(C.Cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(C.Cr, 0, 0, Source.Width(), Source.Height());
  cairo_fill(C.Cr);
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
    if (DC->Path.empty()) DC->Path.push_back({DeviceContext::OpKind::Move, {DC->Current}});
    DC->Path.push_back({DeviceContext::OpKind::Line, {TPoint{X, Y}}});
  }
  DC->Current = {X, Y};
  return true;
}

bool PolyBezierTo(DeviceContext* DC, const TPoint* Points, uint32_t Count) {
  if (DC == nullptr || Points == nullptr || Count % 3 != 0) return false;
  for (uint32_t I = 0; I < Count; I += 3) {
    if (CanBuild(DC)) {
      if (DC->Path.empty()) DC->Path.push_back({DeviceContext::OpKind::Move, {DC->Current}});
      DC->Path.push_back({DeviceContext::OpKind::Curve, {Points[I], Points[I + 1], Points[I + 2]}});
    }
    DC->Current = Points[I + 2];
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

bool FillPath(DeviceContext* DC) { return PaintPath(DC, true, false); }
bool StrokePath(DeviceContext* DC) { return PaintPath(DC, false, true); }
bool StrokeAndFillPath(DeviceContext* DC) { return PaintPath(DC, true, true); }

bool IsVectorContext(const DeviceContext* DC) { return DC != nullptr && DC->VectorWidth > 0; }

bool FillRect(DeviceContext* DC, const TRect& Rect, TColor Color) {
  if (DC == nullptr) return false;
  if (Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) return true;
  if (DC->Recorder) {
    const double L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
    PathData Box;
    Box.Steps = {{PathData::Kind::Start, {L}, {T}},
                 {PathData::Kind::Line, {R}, {T}},
                 {PathData::Kind::Line, {R}, {B}},
                 {PathData::Kind::Line, {L}, {B}},
                 {PathData::Kind::Close, {}, {}}};
    return DC->Recorder->FillPath(Box, GdipFillMode::Alternate, OpaqueARGB(Color));
  }
  if (!DC->Surface) return true;
  DC->Dirty = true;
  Context C(DC->Surface.get());
  cairo_rectangle(C.Cr, Rect.Left, Rect.Top, static_cast<double>(Rect.Right) - Rect.Left,
                  static_cast<double>(Rect.Bottom) - Rect.Top);
  SetColor(C.Cr, Color);
  cairo_fill(C.Cr);
  return true;
}

DeviceContext* CreateCompatibleDC(DeviceContext*) { return new DeviceContext(); }

bool DeleteDC(DeviceContext* DC) {
  if (DC == nullptr || DC->Owner != nullptr || DC->Surface) return false;
  delete DC;
  return true;
}

}  // namespace platform

// Graphics objects over metafiles: what they paint is recorded. Paint a
// recorder cannot hold (gradients, textures, and translucent colours for
// the formats without alpha) is rendered here into a picture of the area it
// covers, which the recorder then keeps.
#include <algorithm>
#include <cmath>

#include "platform/drawing/emf_writer.h"
#include "platform/drawing/gdiplus_objects.h"
#include "platform/drawing/metafile_recorder.h"
#include "platform/runtime/file.h"

namespace platform {

namespace {

using St = GdipStatus;

St Result(bool Recorded) { return Recorded ? St::Ok : St::ValueOverflow; }

// The recorder's clip follows the graphics object's.
void SyncClip(GdiPlusGraphics& G) {
  if (G.ClipRecorded) return;
  G.Recorder->SetClip(G.Clip);
  G.ClipRecorded = true;
}

bool Opaque(GdipARGB Color) { return (Color >> 24) == 0xFF; }

// A context for measuring on the graphics object's recording surface.
struct Measure {
  explicit Measure(const GdiPlusGraphics& G) : Cr(cairo_create(G.Surface.get())) {}
  ~Measure() { cairo_destroy(Cr); }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;
  cairo_t* Cr;
};

// Renders Body into a picture of the device area X0..X1, Y0..Y1 (clipped to
// the picture) and records it there.
template <class F>
St RecordRendered(GdiPlusGraphics& G, double X0, double Y0, double X1, double Y1, F&& Body) {
  const TMetafileRecorder& R = *G.Recorder;
  X0 = std::max(std::floor(X0), 0.0);
  Y0 = std::max(std::floor(Y0), 0.0);
  X1 = std::min(std::ceil(X1), static_cast<double>(R.Width()));
  Y1 = std::min(std::ceil(Y1), static_cast<double>(R.Height()));
  if (!AllFinite({X0, Y0, X1, Y1}) || X1 <= X0 || Y1 <= Y0) return St::Ok;
  const double W = X1 - X0, H = Y1 - Y0;
  if (W * H > static_cast<double>(kMaxRecordedPixels)) return St::ValueOverflow;
  SurfacePtr Pixels = NewSurface(static_cast<int32_t>(W), static_cast<int32_t>(H));
  if (!Pixels) return St::OutOfMemory;
  cairo_t* Cr = cairo_create(Pixels.get());
  cairo_set_antialias(Cr, AntiAliased(G.Smoothing) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_translate(Cr, -X0, -Y0);
  Body(Cr);
  const bool Failed = cairo_status(Cr) != CAIRO_STATUS_SUCCESS;
  cairo_destroy(Cr);
  if (Failed) return St::GenericError;
  cairo_surface_flush(Pixels.get());
  SyncClip(G);
  return Result(G.Recorder->DrawImage(Pixels.get(), {X0, Y0, X1, Y1}));
}

TRecordedPen RecordedPen(const GdiPlusPen& Pen) {
  TRecordedPen R;
  R.Color = Pen.Color;
  R.Width = Pen.Width > 0 ? Pen.Width : 1.0;
  double Period = 0;
  bool Sound = true;
  for (double D : Pen.Dash) {
    Sound = Sound && std::isfinite(D) && D > 0;
    Period += D * R.Width;
  }
  // As painting does: dashes too fine to see, or unsound, draw solid.
  if (Sound && Period >= kMinDashPeriod) {
    R.Dash = Pen.Dash;
    R.DashOffset = Pen.DashOffset;
  }
  R.Join = Pen.Join;
  R.Cap = Pen.StartCap;
  R.DashCap = Pen.DashCap;
  R.MiterLimit = Pen.MiterLimit;
  return R;
}

}  // namespace

St NewRecordingGraphics(std::shared_ptr<TMetafileRecorder> Recorder, GdiPlusGraphics** Graphics) {
  const cairo_rectangle_t Extents{0, 0, static_cast<double>(Recorder->Width()), static_cast<double>(Recorder->Height())};
  SurfacePtr Surface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &Extents));
  if (cairo_surface_status(Surface.get()) != CAIRO_STATUS_SUCCESS) return St::OutOfMemory;
  auto* G = new GdiPlusGraphics();
  G->Surface = std::move(Surface);
  G->Cr = cairo_create(G->Surface.get());
  G->Recorder = std::move(Recorder);
  *Graphics = G;
  return St::Ok;
}

St RecordFillPath(GdiPlusGraphics& G, const GdiPlusBrush& Brush, const GdiPlusPath& Path) {
  if (Brush.K == GdiPlusBrush::Kind::Solid && (Brush.Color >> 24) == 0) return St::Ok;
  if (Brush.K == GdiPlusBrush::Kind::Solid && (Opaque(Brush.Color) || G.Recorder->TranslucentFills())) {
    SyncClip(G);
    return Result(G.Recorder->FillPath(*Path.Data, Path.Fill, Brush.Color));
  }
  const cairo_fill_rule_t Rule = Path.Fill == GdipFillMode::Winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
  double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  {
    Measure M(G);
    Path.Data->Emit(M.Cr);
    cairo_fill_extents(M.Cr, &X0, &Y0, &X1, &Y1);
  }
  return RecordRendered(G, X0, Y0, X1, Y1, [&](cairo_t* Cr) {
    SetBrushSource(Cr, Brush, G.Interpolation);
    cairo_set_fill_rule(Cr, Rule);
    Path.Data->Emit(Cr);
    cairo_fill(Cr);
  });
}

St RecordDrawPath(GdiPlusGraphics& G, const GdiPlusPen& Pen, const GdiPlusPath& Path) {
  if ((Pen.Color >> 24) == 0) return St::Ok;
  if (Opaque(Pen.Color) || G.Recorder->TranslucentStrokes()) {
    SyncClip(G);
    return Result(G.Recorder->StrokePath(*Path.Data, RecordedPen(Pen)));
  }
  double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  {
    Measure M(G);
    SetPen(M.Cr, Pen);
    Path.Data->Emit(M.Cr);
    cairo_stroke_extents(M.Cr, &X0, &Y0, &X1, &Y1);
  }
  return RecordRendered(G, X0, Y0, X1, Y1, [&](cairo_t* Cr) {
    SetPen(Cr, Pen);
    Path.Data->Emit(Cr);
    cairo_stroke(Cr);
  });
}

St RecordImage(GdiPlusGraphics& G, cairo_surface_t* Source, const cairo_matrix_t& M, double X0, double Y0, double X1,
               double Y1) {
  // Whole source pixels: the part drawn, widened to the pixels it touches.
  const int32_t SX = static_cast<int32_t>(std::floor(X0)), SY = static_cast<int32_t>(std::floor(Y0));
  const int32_t SW = static_cast<int32_t>(std::ceil(X1)) - SX, SH = static_cast<int32_t>(std::ceil(Y1)) - SY;
  if (SW <= 0 || SH <= 0) return St::Ok;
  if (static_cast<double>(SW) * SH > static_cast<double>(kMaxRecordedPixels)) return St::ValueOverflow;
  SurfacePtr Part;
  cairo_surface_t* Pixels = Source;
  if (SX != 0 || SY != 0 || SW != cairo_image_surface_get_width(Source) ||
      SH != cairo_image_surface_get_height(Source) || cairo_image_surface_get_format(Source) != CAIRO_FORMAT_ARGB32) {
    Part = NewSurface(SW, SH);
    if (!Part) return St::OutOfMemory;
    cairo_t* Cr = cairo_create(Part.get());
    cairo_set_source_surface(Cr, Source, -SX, -SY);
    cairo_paint(Cr);
    cairo_destroy(Cr);
    cairo_surface_flush(Part.get());
    Pixels = Part.get();
  }
  // The part's pixel space is the source's, moved to the part's corner.
  cairo_matrix_t FromPart, PartM;
  cairo_matrix_init_translate(&FromPart, SX, SY);
  cairo_matrix_multiply(&PartM, &FromPart, &M);
  SyncClip(G);
  return Result(RecordPicture(*G.Recorder, Pixels, PartM));
}

St RecordClear(GdiPlusGraphics& G, GdipARGB Color) {
  // Clearing ignores the clip: the fill is recorded without one.
  RegionData Clip = std::move(G.Clip);
  G.Clip = RegionData();
  G.ClipRecorded = false;
  const double W = G.Recorder->Width(), H = G.Recorder->Height();
  GdiPlusPath Path;
  Path.Data->Steps = {{PathData::Kind::Start, {0}, {0}},
                      {PathData::Kind::Line, {W}, {0}},
                      {PathData::Kind::Line, {W}, {H}},
                      {PathData::Kind::Line, {0}, {H}},
                      {PathData::Kind::Close, {}, {}}};
  GdiPlusBrush Brush;
  Brush.Color = Color;
  const St S = RecordFillPath(G, Brush, Path);
  G.Clip = std::move(Clip);
  G.ClipRecorded = false;
  return S;
}

St FinishMetafileImage(GdiPlusImage& Image) {
  const std::string File = Image.Recorder->Finish();
  if (File.empty()) return St::Ok;  // finished before
  if (Image.Target != nullptr) {
    try {
      Image.Target->WriteString(File);
    } catch (const EStreamError&) {
      return St::Win32Error;
    }
    return St::Ok;
  }
  const TFileHandle F = FileCreate(Image.FileName);
  if (F == kInvalidFileHandle) return St::Win32Error;
  const bool Written = FileWrite(F, File.data(), static_cast<int64_t>(File.size())) == static_cast<int64_t>(File.size());
  return FileCloseChecked(F) && Written ? St::Ok : St::Win32Error;
}

namespace {

// Pixels of the reference screen per frame unit.
double PixelsPerUnit(GdipMetafileFrameUnit Unit) {
  switch (Unit) {
    case GdipMetafileFrameUnit::Pixel: return 1.0;
    case GdipMetafileFrameUnit::Point: return kMetafilePixelsPerInch / 72.0;
    case GdipMetafileFrameUnit::Inch: return kMetafilePixelsPerInch;
    case GdipMetafileFrameUnit::Document: return kMetafilePixelsPerInch / 300.0;
    case GdipMetafileFrameUnit::Millimeter: return kMetafilePixelsPerInch / 25.4;
    case GdipMetafileFrameUnit::Gdi: return kMetafilePixelsPerInch / 2540.0;
  }
  return 0;
}

St StartRecording(GdipEmfType Type, const GdipRectF* FrameRect, GdipMetafileFrameUnit FrameUnit,
                  GdiPlusImage** Metafile) {
  if (FrameRect == nullptr || Metafile == nullptr) return St::InvalidParameter;
  const double Scale = PixelsPerUnit(FrameUnit);
  const double W = std::ceil(FrameRect->Width * Scale), H = std::ceil(FrameRect->Height * Scale);
  // A picture's sides are bounded as a drawing surface's are.
  if (!AllFinite({W, H}) || Scale <= 0 || W < 1 || H < 1 || W > kMaxSurfaceSide || H > kMaxSurfaceSide)
    return St::InvalidParameter;
  const TMetafileKind Kind = Type == GdipEmfType::EmfOnly ? TMetafileKind::mkEMF : TMetafileKind::mkEMFPlus;
  auto* I = new GdiPlusImage();
  I->Recorder = NewMetafileRecorder(Kind, static_cast<int32_t>(W), static_cast<int32_t>(H));
  I->Format = TGraphicFormat::gfUnknown;
  *Metafile = I;
  return St::Ok;
}

}  // namespace

St GdipRecordMetafileFileName(const char16_t* FileName, DeviceContext*, GdipEmfType Type, const GdipRectF* FrameRect,
                              GdipMetafileFrameUnit FrameUnit, const char16_t*, GdiPlusImage** Metafile) {
  if (FileName == nullptr) return St::InvalidParameter;
  const St S = StartRecording(Type, FrameRect, FrameUnit, Metafile);
  if (S == St::Ok) (*Metafile)->FileName = FileName;
  return S;
}

St GdipRecordMetafileStream(TStream* Stream, DeviceContext*, GdipEmfType Type, const GdipRectF* FrameRect,
                            GdipMetafileFrameUnit FrameUnit, const char16_t*, GdiPlusImage** Metafile) {
  if (Stream == nullptr) return St::InvalidParameter;
  const St S = StartRecording(Type, FrameRect, FrameUnit, Metafile);
  if (S == St::Ok) (*Metafile)->Target = Stream;
  return S;
}

}  // namespace platform

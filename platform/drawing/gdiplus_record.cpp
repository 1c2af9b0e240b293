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

// A recorder that turns a drawing down is reported to the caller as an overflow.
St Result(bool Recorded) { return Recorded ? St::Ok : St::ValueOverflow; }

// The recorder's clip follows the graphics object's.
void SyncClip(GdiPlusGraphics& G) {
  // The flag saves sending an unchanged clip before each drawing. Code that changes G.Clip has to
  // clear it, as RecordClear does, or the recorder goes on using the old clip.
  if (G.ClipRecorded) return;
  G.Recorder->SetClip(G.Clip);
  G.ClipRecorded = true;
}

// Alpha is the top byte: 0xFF102030 is opaque, 0x80102030 is not.
bool Opaque(GdipARGB Color) { return (Color >> 24) == 0xFF; }

// A context for measuring on the graphics object's recording surface.
struct Measure {
  // A context of its own keeps the measured path and pen settings out of G.Cr.
  explicit Measure(const GdiPlusGraphics& G) : Cr(cairo_create(G.Surface.get())) {}
  ~Measure() { cairo_destroy(Cr); }
  // A copy would destroy the same cairo context a second time.
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;
  cairo_t* Cr;
};

// Renders Body into a picture of the device area X0..X1, Y0..Y1 (clipped to
// the picture) and records it there.
template <class F>
St RecordRendered(GdiPlusGraphics& G, double X0, double Y0, double X1, double Y1, F&& Body) {
  const TMetafileRecorder& r = *G.Recorder;
  // Widened to whole pixels and cut to the picture: a span from 2.3 to 5.1 becomes 2 to 6, four
  // pixels.
  X0 = std::max(std::floor(X0), 0.0);
  Y0 = std::max(std::floor(Y0), 0.0);
  X1 = std::min(std::ceil(X1), static_cast<double>(r.Width()));
  Y1 = std::min(std::ceil(Y1), static_cast<double>(r.Height()));
  // An area that is empty, outside the picture or not a number has nothing to show, which counts
  // as success.
  if (!AllFinite({X0, Y0, X1, Y1}) || X1 <= X0 || Y1 <= Y0) return St::Ok;
  const double w = X1 - X0, h = Y1 - Y0;
  // Tested in double before anything is allocated, so a huge area cannot overflow the product.
  if (w * h > static_cast<double>(kMaxRecordedPixels)) return St::ValueOverflow;
  SurfacePtr pixels = NewSurface(static_cast<int32_t>(w), static_cast<int32_t>(h));
  if (!pixels) return St::OutOfMemory;
  cairo_t* cr = cairo_create(pixels.get());
  cairo_set_antialias(cr, AntiAliased(G.Smoothing) ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  // Body draws in device coordinates; the shift puts the area's corner at pixel 0, 0 of the small
  // surface.
  cairo_translate(cr, -X0, -Y0);
  Body(cr);
  // Cairo keeps the first error in the context, so one test after Body covers its drawing calls.
  // It has to be read before the context is destroyed.
  const bool failed = cairo_status(cr) != CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  if (failed) return St::GenericError;
  cairo_surface_flush(pixels.get());
  // The clip played no part in the rendering above, so the recorder must have the current one
  // before it takes the picture.
  SyncClip(G);
  return Result(G.Recorder->DrawImage(pixels.get(), {X0, Y0, X1, Y1}));
}

TRecordedPen RecordedPen(const GdiPlusPen& Pen) {
  TRecordedPen r;
  r.Color = Pen.Color;
  // A width of 0 is recorded as one pixel, so such a pen still leaves a line.
  r.Width = Pen.Width > 0 ? Pen.Width : 1.0;
  double period = 0;
  bool sound = true;
  for (double d : Pen.Dash) {
    sound = sound && std::isfinite(d) && d > 0;
    // Dash lengths are multiples of the pen width: dashes 3 and 1 with a width of 2 make a period
    // of 8 pixels.
    period += d * r.Width;
  }
  // As painting does: dashes too fine to see, or unsound, draw solid.
  if (sound && period >= kMinDashPeriod) {
    r.Dash = Pen.Dash;
    r.DashOffset = Pen.DashOffset;
  }
  r.Join = Pen.Join;
  r.Cap = Pen.StartCap;
  r.DashCap = Pen.DashCap;
  r.MiterLimit = Pen.MiterLimit;
  return r;
}

}  // namespace

// Creates a graphics object whose cairo surface serves for measuring, while the drawing itself
// goes to Recorder. The surface takes the picture's size, read before Recorder is moved into the
// object.
St NewRecordingGraphics(std::shared_ptr<TMetafileRecorder> Recorder, GdiPlusGraphics** Graphics) {
  const cairo_rectangle_t extents{0, 0, static_cast<double>(Recorder->Width()),
                                  static_cast<double>(Recorder->Height())};
  SurfacePtr surface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
  // Cairo reports a failed creation through the status of the surface it returns, not through a
  // null pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return St::OutOfMemory;
  auto* g = new GdiPlusGraphics();
  g->Surface = std::move(surface);
  g->Cr = cairo_create(g->Surface.get());
  g->Recorder = std::move(Recorder);
  *Graphics = g;
  return St::Ok;
}

// Fills a path in one of three ways: a fully transparent solid brush records nothing, a solid
// colour the recorder can hold is kept as a path, and the rest is rendered to pixels over the
// path's extents.
St RecordFillPath(GdiPlusGraphics& G, const GdiPlusBrush& Brush, const GdiPlusPath& Path) {
  if (Brush.K == GdiPlusBrush::Kind::Solid && (Brush.Color >> 24) == 0) return St::Ok;
  if (Brush.K == GdiPlusBrush::Kind::Solid && (Opaque(Brush.Color) || G.Recorder->TranslucentFills())) {
    SyncClip(G);
    return Result(G.Recorder->FillPath(*Path.Data, Path.Fill, Brush.Color));
  }
  const cairo_fill_rule_t rule = Path.Fill == GdipFillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                                    : CAIRO_FILL_RULE_EVEN_ODD;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  {
    Measure m(G);
    Path.Data->Emit(m.Cr);
    // Measured with cairo's default winding rule whatever the path's own rule is. That area
    // contains the even-odd one, so the picture is large enough for both.
    cairo_fill_extents(m.Cr, &x0, &y0, &x1, &y1);
  }
  return RecordRendered(G, x0, y0, x1, y1, [&](cairo_t* Cr) {
    SetBrushSource(Cr, Brush, G.Interpolation);
    cairo_set_fill_rule(Cr, rule);
    Path.Data->Emit(Cr);
    cairo_fill(Cr);
  });
}

// Follows the same choice as RecordFillPath, with the recorder asked about translucent strokes
// instead of fills.
St RecordDrawPath(GdiPlusGraphics& G, const GdiPlusPen& Pen, const GdiPlusPath& Path) {
  if ((Pen.Color >> 24) == 0) return St::Ok;
  if (Opaque(Pen.Color) || G.Recorder->TranslucentStrokes()) {
    SyncClip(G);
    return Result(G.Recorder->StrokePath(*Path.Data, RecordedPen(Pen)));
  }
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  {
    Measure m(G);
    // Width, joins and caps widen the stroke beyond the path, so the pen must be set before
    // measuring, just as it is for drawing.
    SetPen(m.Cr, Pen);
    Path.Data->Emit(m.Cr);
    cairo_stroke_extents(m.Cr, &x0, &y0, &x1, &y1);
  }
  return RecordRendered(G, x0, y0, x1, y1, [&](cairo_t* Cr) {
    SetPen(Cr, Pen);
    Path.Data->Emit(Cr);
    cairo_stroke(Cr);
  });
}

St RecordImage(GdiPlusGraphics& G, cairo_surface_t* Source, const cairo_matrix_t& M, double X0, double Y0, double X1,
               double Y1) {
  // Whole source pixels: the part drawn, widened to the pixels it touches.
  const int32_t sx = static_cast<int32_t>(std::floor(X0)), sy = static_cast<int32_t>(std::floor(Y0));
  // The far edge is rounded up: X0 = 2.5 and X1 = 7.2 give sx = 2 and sw = 8 - 2 = 6, columns 2 to
  // 7.
  const int32_t sw = static_cast<int32_t>(std::ceil(X1)) - sx, sh = static_cast<int32_t>(std::ceil(Y1)) - sy;
  if (sw <= 0 || sh <= 0) return St::Ok;
  if (static_cast<double>(sw) * sh > static_cast<double>(kMaxRecordedPixels)) return St::ValueOverflow;
  SurfacePtr part;
  cairo_surface_t* pixels = Source;
  // The source is used directly only if it is wanted whole and is already ARGB32. Otherwise the
  // part is copied, and part keeps that copy alive until the picture is recorded.
  if (sx != 0 || sy != 0 || sw != cairo_image_surface_get_width(Source) ||
      sh != cairo_image_surface_get_height(Source) || cairo_image_surface_get_format(Source) != CAIRO_FORMAT_ARGB32) {
    part = NewSurface(sw, sh);
    if (!part) return St::OutOfMemory;
    cairo_t* cr = cairo_create(part.get());
    cairo_set_source_surface(cr, Source, -sx, -sy);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(part.get());
    pixels = part.get();
  }
  // The part's pixel space is the source's, moved to the part's corner.
  cairo_matrix_t fromPart, partM;
  cairo_matrix_init_translate(&fromPart, sx, sy);
  // The shift is applied first: pixel (0, 0) of the part becomes (sx, sy) of the source, and M
  // then places it as before.
  cairo_matrix_multiply(&partM, &fromPart, &M);
  SyncClip(G);
  return Result(RecordPicture(*G.Recorder, pixels, partM));
}

St RecordClear(GdiPlusGraphics& G, GdipARGB Color) {
  // Clearing ignores the clip: the fill is recorded without one.
  RegionData clip = std::move(G.Clip);
  // With an empty clip and the flag cleared, the fill's SyncClip sends the recorder a clip without
  // steps.
  G.Clip = RegionData();
  G.ClipRecorded = false;
  const double w = G.Recorder->Width(), h = G.Recorder->Height();
  GdiPlusPath path;
  path.Data->Steps = {{PathData::Kind::Start, {0}, {0}},
                      {PathData::Kind::Line, {w}, {0}},
                      {PathData::Kind::Line, {w}, {h}},
                      {PathData::Kind::Line, {0}, {h}},
                      {PathData::Kind::Close, {}, {}}};
  GdiPlusBrush brush;
  brush.Color = Color;
  const St s = RecordFillPath(G, brush, path);
  G.Clip = std::move(clip);
  // The recorder may still hold the empty clip, so the restored one must be sent again before the
  // next drawing.
  G.ClipRecorded = false;
  return s;
}

// Ends the recording and writes the file, to the stream if one was given and otherwise under
// FileName. Failures to write come back as Win32Error, and a stream's exception does not leave
// this function.
St FinishMetafileImage(GdiPlusImage& Image) {
  const std::string file = Image.Recorder->Finish();
  if (file.empty()) return St::Ok;  // finished before
  if (Image.Target != nullptr) {
    try {
      Image.Target->WriteString(file);
    } catch (const EStreamError&) {
      return St::Win32Error;
    }
    return St::Ok;
  }
  const TFileHandle f = FileCreate(Image.FileName);
  if (f == kInvalidFileHandle) return St::Win32Error;
  // A short write counts as a failure.
  const bool written = FileWrite(f, file.data(), static_cast<int64_t>(file.size())) ==
                       static_cast<int64_t>(file.size());
  // Closing comes first in the condition, so the file is closed even when writing failed.
  return FileCloseChecked(f) && written ? St::Ok : St::Win32Error;
}

namespace {

// Pixels of the reference screen per frame unit.
double PixelsPerUnit(GdipMetafileFrameUnit Unit) {
  // Each case divides pixels per inch by units per inch: 72 points, 300 document units, 25.4
  // millimetres or 2540 hundredths of a millimetre make one inch.
  switch (Unit) {
    case GdipMetafileFrameUnit::Pixel: return 1.0;
    case GdipMetafileFrameUnit::Point: return kMetafilePixelsPerInch / 72.0;
    case GdipMetafileFrameUnit::Inch: return kMetafilePixelsPerInch;
    case GdipMetafileFrameUnit::Document: return kMetafilePixelsPerInch / 300.0;
    case GdipMetafileFrameUnit::Millimeter: return kMetafilePixelsPerInch / 25.4;
    case GdipMetafileFrameUnit::Gdi: return kMetafilePixelsPerInch / 2540.0;
  }
  // An unknown unit gives 0, which StartRecording refuses.
  return 0;
}

St StartRecording(GdipEmfType Type, const GdipRectF* FrameRect, GdipMetafileFrameUnit FrameUnit,
                  GdiPlusImage** Metafile) {
  if (FrameRect == nullptr || Metafile == nullptr) return St::InvalidParameter;
  const double scale = PixelsPerUnit(FrameUnit);
  // Part of a pixel counts as a whole one, so a side of 10.2 pixels becomes 11.
  const double w = std::ceil(FrameRect->Width * scale), h = std::ceil(FrameRect->Height * scale);
  // A picture's sides are bounded as a drawing surface's are.
  if (!AllFinite({w, h}) || scale <= 0 || w < 1 || h < 1 || w > kMaxSurfaceSide || h > kMaxSurfaceSide)
    return St::InvalidParameter;
  const TMetafileKind kind = Type == GdipEmfType::EmfOnly ? TMetafileKind::mkEMF : TMetafileKind::mkEMFPlus;
  auto* i = new GdiPlusImage();
  i->Recorder = NewMetafileRecorder(kind, static_cast<int32_t>(w), static_cast<int32_t>(h));
  i->Format = TGraphicFormat::gfUnknown;
  *Metafile = i;
  return St::Ok;
}

}  // namespace

// Nothing is created on disk yet: FileName is only remembered, and a path that cannot be written
// shows up in FinishMetafileImage.
St GdipRecordMetafileFileName(const char16_t* FileName, DeviceContext*, GdipEmfType Type, const GdipRectF* FrameRect,
                              GdipMetafileFrameUnit FrameUnit, const char16_t*, GdiPlusImage** Metafile) {
  if (FileName == nullptr) return St::InvalidParameter;
  const St s = StartRecording(Type, FrameRect, FrameUnit, Metafile);
  if (s == St::Ok) (*Metafile)->FileName = FileName;
  return s;
}

// Stream is written to only by FinishMetafileImage, so it has to stay alive until then.
St GdipRecordMetafileStream(TStream* Stream, DeviceContext*, GdipEmfType Type, const GdipRectF* FrameRect,
                            GdipMetafileFrameUnit FrameUnit, const char16_t*, GdiPlusImage** Metafile) {
  if (Stream == nullptr) return St::InvalidParameter;
  const St s = StartRecording(Type, FrameRect, FrameUnit, Metafile);
  if (s == St::Ok) (*Metafile)->Target = Stream;
  return s;
}

}  // namespace platform

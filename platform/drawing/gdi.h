// The plain device-context drawing of the raster canvas's fallback model: a
// canvas over a bitmap with a pen and a brush, integer path building, and the
// painting of the built path. No transparency, anti-aliasing or clipping.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/codecs/bitmap.h"
#include "platform/codecs/cairo_pixels.h"
#include "platform/runtime/graphics_types.h"

namespace platform {

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

class TCanvas;
class TMetafileRecorder;

// A device context: the drawing state of one canvas (its path), or a memory
// context without pixels from CreateCompatibleDC, on which drawing does
// nothing. The graphics objects of gdiplus.h draw on a context's pixels.
class DeviceContext;

// A canvas on a bitmap. Drawing goes into a 32-bit working copy of the
// bitmap's pixels, made at the first use of Handle(); the bitmap receives the
// drawing at Flush(), at the deletion of a graphics object made on Handle(),
// and when the canvas is destroyed. 24- and 32-bit bitmaps take the drawing;
// 1- and 8-bit bitmaps can be drawn on but are not written back. The bitmap
// must not change size while the canvas lives, and should not be written
// directly between the first Handle() and the next Flush().
//
// A canvas made on a surface draws on the surface's own pixels: nothing is
// copied in or written back, so a page drawn in many steps stays in one
// surface until its output is made.
class TCanvas {
 public:
  explicit TCanvas(Bitmap& Target);
  // Surface is an ARGB32 image surface; the canvas holds a reference to it.
  explicit TCanvas(cairo_surface_t* Surface);
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // Read when a path is painted: Pen.Style psClear draws no outline, Brush.Style
  // bsClear no interior; Pen.Width 0 draws one pixel wide.
  TPen Pen;
  TBrush Brush;

  DeviceContext* Handle();
  // The bitmap that receives the drawing; null for a canvas on a surface.
  Bitmap* Target() { return FTarget; }
  // Copies the whole of Source into Rect (right and bottom exclusive), scaled
  // by nearest pixel; Rect may be mirrored (Right < Left, Bottom < Top).
  void StretchDraw(const TRect& Rect, const Bitmap& Source);
  // Writes the drawing done so far into the bitmap.
  void Flush();

 protected:
  // A canvas whose context records into Recorder; Reference is the bitmap
  // that stands for the device it measures on, and is never drawn on.
  TCanvas(Bitmap& Reference, std::shared_ptr<TMetafileRecorder> Recorder);

 private:
  Bitmap* FTarget = nullptr;
  SurfacePtr FSurface;
  std::shared_ptr<DeviceContext> FContext;
};

// True for a context on a vector surface (a document page such as an EPS
// page): what is drawn there should stay shapes rather than pixel masks.
bool IsVectorContext(const DeviceContext* DC);

// Path building (coordinates in pixels). A path lives from BeginPath to
// EndPath; painting consumes it. Each function returns false on a null context
// or a call out of order.
bool BeginPath(DeviceContext* DC);
// Old, when given, receives the previous current position.
bool MoveToEx(DeviceContext* DC, int32_t X, int32_t Y, TPoint* Old);
bool LineTo(DeviceContext* DC, int32_t X, int32_t Y);
// Count must be a multiple of 3: control point, control point, end point.
bool PolyBezierTo(DeviceContext* DC, const TPoint* Points, uint32_t Count);
bool CloseFigure(DeviceContext* DC);
bool EndPath(DeviceContext* DC);
// Paint the ended path with the canvas's brush (alternate fill rule) and/or
// pen, then discard it.
bool FillPath(DeviceContext* DC);
bool StrokePath(DeviceContext* DC);
bool StrokeAndFillPath(DeviceContext* DC);

// Paints (or records) Rect, right and bottom exclusive, in Color; the
// canvas's pen and brush stay as they are.
bool FillRect(DeviceContext* DC, const TRect& Rect, TColor Color);

// A memory context without pixels, usable as a reference context; free it
// with DeleteDC. DC may be null.
DeviceContext* CreateCompatibleDC(DeviceContext* DC);
// Frees a context made by CreateCompatibleDC; false for anything else.
bool DeleteDC(DeviceContext* DC);

}  // namespace platform

// What the drawing layer records into a metafile: filled and stroked paths,
// the clip, and pictures. One recorder writes one file in one of three
// formats: the enhanced metafile's GDI records, EMF+ records inside an
// enhanced metafile, or a Windows metafile. Coordinates are device pixels of
// the picture.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/gdi.h"
#include "platform/drawing/gdiplus_objects.h"
#include "platform/runtime/graphics_types.h"

namespace platform {

struct TRecordedPen {
  GdipARGB Color = 0xFF000000;
  double Width = 1;
  std::vector<double> Dash;  // in pen widths; empty draws solid
  double DashOffset = 0;     // in pen widths
  GdipLineJoin Join = GdipLineJoin::Miter;
  GdipLineCap Cap = GdipLineCap::Flat;
  GdipDashCap DashCap = GdipDashCap::Flat;
  double MiterLimit = 10;
};

// Device pixels.
struct TPictureRect {
  double Left = 0, Top = 0, Right = -1, Bottom = -1;
  bool Empty() const { return Right < Left || Bottom < Top; }
};

enum class TShapeKind {
  skLine,
  skRectangle,
  skRoundRect,
  skEllipse,
  skArc,
  skChord,
  skPie,
  skPolygon,
  skPolyline,
  skPolyBezier,
  skPolyPolygon
};

// One shape call of a device context, in device pixels, with the canvas's
// pen and brush. Points: the box's corners for the boxed shapes, then the
// corner size of a rounded rectangle or the two radial points of an arc,
// chord or pie; the ends of a line; the vertices of the others, a
// poly-polygon's figures one after another as Counts tells.
struct TRecordedShape {
  TShapeKind Kind = TShapeKind::skLine;
  std::vector<TPoint> Points;
  std::vector<int32_t> Counts;
  TPen Pen;
  TBrush Brush;
  bool Winding = false;
};

// The box of a path's points, control points included and clamped as
// drawing clamps them; empty for a path without points.
TPictureRect PathBox(const PathData& Path);

class TMetafileRecorder {
 public:
  virtual ~TMetafileRecorder() = default;

  // Whether fills and strokes in colours with alpha below 255 are recorded
  // as they are; otherwise the drawing layer gives the recorder such paint
  // as pictures.
  virtual bool TranslucentFills() const = 0;
  virtual bool TranslucentStrokes() const = 0;
  // Each returns false, recording nothing, when the record is refused (too
  // large for the format or the file) or the file is finished.
  virtual bool FillPath(const PathData& Path, GdipFillMode Fill, GdipARGB Color) = 0;
  virtual bool StrokePath(const PathData& Path, const TRecordedPen& Pen) = 0;
  // Replaces the clip; a region without steps clips nothing.
  virtual bool SetClip(const RegionData& Clip) = 0;
  // Draws the whole of Pixels (ARGB32, premultiplied) upright into Rect,
  // which is not empty.
  virtual bool DrawImage(cairo_surface_t* Pixels, const TPictureRect& Rect) = 0;
  // Whether shape calls are recorded as shapes of the format; otherwise they
  // are given to the recorder as the paths they paint.
  virtual bool RecordsShapes() const { return false; }
  virtual bool Shape(const TRecordedShape&) { return false; }
  // Text in Font, the top-left corner of its cell at (X, Y), each character
  // advancing as the screen measures it.
  virtual bool TextOut(double X, double Y, const std::u16string& Text, const TFont& Font) = 0;
  // The whole file; later calls record nothing.
  virtual std::string Finish() = 0;

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }

 protected:
  TMetafileRecorder(int32_t Width, int32_t Height) : FWidth(Width), FHeight(Height) {}

 private:
  int32_t FWidth;
  int32_t FHeight;
};

enum class TMetafileKind { mkEMF, mkEMFPlus, mkWMF };

// A recorder of a Width x Height pixel picture.
std::unique_ptr<TMetafileRecorder> NewMetafileRecorder(TMetafileKind Kind, int32_t Width, int32_t Height);

// Records Pixels (ARGB32) drawn through M (its pixel space to the device)
// as an upright picture, which readers draw best: a picture turned by
// quarter turns or mirrored has its pixels moved, and one turned otherwise
// or skewed is rendered at the device's resolution into its bounding box
// (within the picture's rectangle). False when refused, as DrawImage is.
bool RecordPicture(TMetafileRecorder& Recorder, cairo_surface_t* Pixels, const cairo_matrix_t& M);

// The advance of each character of Text in Font, in screen pixels.
std::vector<int32_t> CharacterAdvances(const TFont& Font, const std::u16string& Text);

// Characters of one text record at most.
inline constexpr size_t kMaxRecordedText = 0x7FFF;

// Pictures larger than this many pixels are refused: a record holds a
// picture's pixels whole.
inline constexpr uint64_t kMaxRecordedPixels = uint64_t{1} << 25;

}  // namespace platform

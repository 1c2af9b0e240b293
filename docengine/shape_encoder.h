// The engine's own drawing of shapes: every shape painted into a bitmap of
// its box, one bitmap pixel per page pixel, with the shape's pen and brush,
// and handed to the engine's EncodeBitmap at the box's top-left corner. An
// output format that writes shapes natively overrides the engine's encoder
// operations; the rest reach it as these bitmaps. The engine's encoder
// operations of the same names hand their calls to it.
#pragma once

#include <cstdint>

#include "docengine/utilities.h"
#include "platform/codecs/bitmap.h"
#include "platform/drawing/gdi.h"
#include "platform/runtime/graphics_types.h"

namespace de {

class TdeCustomDocumentEngine;
class TdePolyPolygonItem;
class TdePolyShapeItem;

class TdeShapeEncoder {
 public:
  explicit TdeShapeEncoder(TdeCustomDocumentEngine& Engine) : FEngine(Engine) {}

  void EncodeLine(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen);
  // Brush null: the shape is not filled.
  void EncodeRectangle(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                       const platform::TBrush* Brush);
  // X3, Y3: the size of the corner's ellipse.
  void EncodeRoundRect(double X1, double Y1, double X2, double Y2, double X3, double Y3, const platform::TPen& Pen,
                       const platform::TBrush* Brush);
  void EncodeEllipse(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                     const platform::TBrush* Brush);
  // P1, P2: the ellipse's box; P3, P4: the points fixing the start and end radials.
  void EncodeArc(const TdePoint& P1, const TdePoint& P2, const TdePoint& P3, const TdePoint& P4,
                 const platform::TPen& Pen);
  void EncodeChord(const TdePoint& P1, const TdePoint& P2, const TdePoint& P3, const TdePoint& P4,
                   const platform::TPen& Pen, const platform::TBrush* Brush);
  void EncodePie(const TdePoint& P1, const TdePoint& P2, const TdePoint& P3, const TdePoint& P4,
                 const platform::TPen& Pen, const platform::TBrush* Brush);
  // The first NoPoints points, as a closed polygon (filled with Brush) or an open polyline.
  void EncodePolygon(const TdePoints& Points, int32_t NoPoints, bool Closed, const platform::TPen& Pen,
                     const platform::TBrush* Brush);
  void EncodePolyBezier(const TdePoints& Points, int32_t NoPoints, const platform::TPen& Pen);
  // The item's figures drawn together: closed and filled, or open lines.
  void EncodePolyShape(TdePolyShapeItem& Item, bool Closed);
  void EncodePolyPolygon(TdePolyPolygonItem& Item);

 private:
  // Where a shape's bitmap lies on the page, in pixels; its sides are whole.
  struct TBox {
    double Left = 0.0;
    double Top = 0.0;
    double Width = 0.0;
    double Height = 0.0;
  };
  // The drawing of one shape into the bitmap of its box.
  class TSheet;

  // The box spanned by two corners.
  static TBox CornerBox(double X1, double Y1, double X2, double Y2);
  // The box of the first Count points: its top-left corner the smallest
  // coordinates, its bottom-right corner the largest taken together with 0,
  // Grow pixels added to each side's length.
  static TBox PointsBox(const TdePoint* Points, size_t Count, int32_t Grow);
  using TArcCall = bool (*)(platform::DeviceContext*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                            int32_t);
  void EncodeArcShape(TArcCall Draw, const TdePoint& P1, const TdePoint& P2, const TdePoint& P3, const TdePoint& P4,
                      const platform::TPen& Pen, const platform::TBrush* Brush);

  TdeCustomDocumentEngine& FEngine;
};

}  // namespace de

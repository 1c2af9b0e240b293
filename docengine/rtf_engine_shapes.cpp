// The RTF writer's drawing objects: lines, rectangles, rounded rectangles,
// ellipses, polygons and polylines placed on the page. Arcs, chords, pies,
// Bezier curves and the metafile's composite figures keep the engine's
// drawing and arrive as pictures.
#include <algorithm>
#include <string>

#include "docengine/rtf_engine.h"
#include "docengine/rtf_text.h"

namespace de {

namespace {

constexpr const char16_t* kDrawingObject = u"{\\*\\do\\dobxpage\\dobypage";

// A filled figure's group is kept apart from the text's language.
std::u16string Wrapped(const std::u16string& Group) { return u"{\\lang1024 " + Group + u"}"; }

}  // namespace

std::u16string TdeRTFEngine::DrawingObject(const std::u16string& Kind, double X1, double Y1, double X2, double Y2,
                                           const platform::TPen& Pen, const platform::TBrush* Brush) const {
  std::u16string group = kDrawingObject + Kind + u"\\dpx" + R(X1) + u"\\dpy" + R(Y1) + u"\\dpxsize" + R(X2 - X1) +
                         u"\\dpysize" + R(Y2 - Y1) + LinePropsToRTF(Pen);
  if (Brush) group += FillPropsToRTF(*Brush);
  return group + u"}";
}

void TdeRTFEngine::WriteToBody(const std::u16string& Text) {
  if (FRTFStream) FRTFStream->WriteString(RTFToBytes(Text));
}

// Lines, and every figure but the rectangle, stay in the body whatever band
// is being encoded; a reader places them by the page all the same.
void TdeRTFEngine::EncodeLine(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen) {
  WriteToBody(DrawingObject(u"\\dpline", X1, Y1, X2, Y2, Pen, nullptr));
}

void TdeRTFEngine::EncodeRectangle(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                                   const platform::TBrush* Brush) {
  WriteToBand(Wrapped(DrawingObject(u"\\dprect", X1, Y1, X2, Y2, Pen, Brush)));
}

// The corner's size is not written: the reader rounds the corners its own way.
void TdeRTFEngine::EncodeRoundRect(double X1, double Y1, double X2, double Y2, double, double,
                                   const platform::TPen& Pen, const platform::TBrush* Brush) {
  WriteToBody(Wrapped(DrawingObject(u"\\dprect\\dproundr", X1, Y1, X2, Y2, Pen, Brush)));
}

void TdeRTFEngine::EncodeEllipse(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                                 const platform::TBrush* Brush) {
  WriteToBody(Wrapped(DrawingObject(u"\\dpellipse", X1, Y1, X2, Y2, Pen, Brush)));
}

// The vertices are written relative to their own box, which is placed on the page.
void TdeRTFEngine::EncodePolygon(const TdePoints& Points, int32_t NoPoints, bool Closed, const platform::TPen& Pen,
                                 const platform::TBrush* Brush) {
  const size_t count = std::min(Points.size(), static_cast<size_t>(std::max(NoPoints, 0)));
  if (count == 0) return;
  double minX = Points[0].X, minY = Points[0].Y, maxX = Points[0].X, maxY = Points[0].Y;
  for (size_t i = 1; i < count; ++i) {
    minX = std::min(minX, Points[i].X);
    minY = std::min(minY, Points[i].Y);
    maxX = std::max(maxX, Points[i].X);
    maxY = std::max(maxY, Points[i].Y);
  }
  std::u16string group = kDrawingObject;
  group += Closed ? u"\\dppolygon" : u"\\dppolyline";
  group += u"\\dppolycount" + IntToRTF(static_cast<int64_t>(count));
  for (size_t i = 0; i < count; ++i) group += u"\\dpptx" + R(Points[i].X - minX) + u"\\dppty" + R(Points[i].Y - minY);
  group += u"\\dpx" + R(minX) + u"\\dpy" + R(minY) + u"\\dpxsize" + R(maxX - minX) + u"\\dpysize" + R(maxY - minY) +
           LinePropsToRTF(Pen);
  if (Brush) group += FillPropsToRTF(*Brush);
  WriteToBody(Wrapped(group + u"}"));
}

}  // namespace de

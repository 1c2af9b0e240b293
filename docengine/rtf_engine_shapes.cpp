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
  std::u16string Group = kDrawingObject + Kind + u"\\dpx" + R(X1) + u"\\dpy" + R(Y1) + u"\\dpxsize" + R(X2 - X1) +
                         u"\\dpysize" + R(Y2 - Y1) + LinePropsToRTF(Pen);
  if (Brush) Group += FillPropsToRTF(*Brush);
  return Group + u"}";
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
  const size_t Count = std::min(Points.size(), static_cast<size_t>(std::max(NoPoints, 0)));
  if (Count == 0) return;
  double MinX = Points[0].X, MinY = Points[0].Y, MaxX = Points[0].X, MaxY = Points[0].Y;
  for (size_t I = 1; I < Count; ++I) {
    MinX = std::min(MinX, Points[I].X);
    MinY = std::min(MinY, Points[I].Y);
    MaxX = std::max(MaxX, Points[I].X);
    MaxY = std::max(MaxY, Points[I].Y);
  }
  std::u16string Group = kDrawingObject;
  Group += Closed ? u"\\dppolygon" : u"\\dppolyline";
  Group += u"\\dppolycount" + IntToRTF(static_cast<int64_t>(Count));
  for (size_t I = 0; I < Count; ++I) Group += u"\\dpptx" + R(Points[I].X - MinX) + u"\\dppty" + R(Points[I].Y - MinY);
  Group += u"\\dpx" + R(MinX) + u"\\dpy" + R(MinY) + u"\\dpxsize" + R(MaxX - MinX) + u"\\dpysize" + R(MaxY - MinY) +
           LinePropsToRTF(Pen);
  if (Brush) Group += FillPropsToRTF(*Brush);
  WriteToBody(Wrapped(Group + u"}"));
}

}  // namespace de

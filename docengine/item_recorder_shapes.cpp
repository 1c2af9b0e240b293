// The shape operations of the drawing interface, recorded as shape items.
#include <memory>
#include <utility>

#include "docengine/document_engine.h"
#include "docengine/item_recorder.h"
#include "docengine/items.h"

namespace de {

// The common path of all shape calls below. Points is taken by value, so the conversion to pixels
// works on a copy and the caller's points keep their units.
void TdeItemRecorder::RecordShape(TdeShapeType Type, bool IsFill, TdePoints Points,
                                  std::optional<TdePoint> CornerSize) {
  if (!FEngine.CanRecordShape()) return;
  // IsFill is handed to the item, while pen and brush are set below in either case; an unfilled
  // shape carries a brush too.
  auto item = std::make_unique<TdeShapeItem>(IsFill, Type);
  FEngine.PointsToPixels(Points, static_cast<int32_t>(Points.size()));
  // Appended only after PointsToPixels has run, so the size does not get the band origin added. It
  // is always the last point: a rounded rectangle ends up with three, its two corners and then
  // this size.
  if (CornerSize) Points.push_back({FEngine.ToPixelsX(CornerSize->X), FEngine.ToPixelsY(CornerSize->Y)});
  item->SetPoints(Points);
  item->SetPen(FEngine.Pen());
  item->SetBrush(FEngine.Brush());
  AddItem(std::move(item));
}

void TdeCustomDocumentEngine::Line(double X1, double Y1, double X2, double Y2) {
  // A line has no inside, so the fill flag is fixed to false, as it is for the polyline, arc and
  // Bezier calls.
  FItemRecorder.RecordShape(TdeShapeType::stLine, false, {dePoint(X1, Y1), dePoint(X2, Y2)});
}

void TdeCustomDocumentEngine::Rectangle(double X1, double Y1, double X2, double Y2, bool IsFill) {
  FItemRecorder.RecordShape(TdeShapeType::stRectangle, IsFill, {dePoint(X1, Y1), dePoint(X2, Y2)});
}

void TdeCustomDocumentEngine::RoundRect(double X1, double Y1, double X2, double Y2, double X3, double Y3, bool IsFill) {
  // X3 and Y3 go in as the corner size and not as a third position, which keeps them free of the
  // band origin.
  FItemRecorder.RecordShape(TdeShapeType::stRoundRect, IsFill, {dePoint(X1, Y1), dePoint(X2, Y2)}, dePoint(X3, Y3));
}

void TdeCustomDocumentEngine::Ellipse(double X1, double Y1, double X2, double Y2, bool IsFill) {
  FItemRecorder.RecordShape(TdeShapeType::stEllipse, IsFill, {dePoint(X1, Y1), dePoint(X2, Y2)});
}

void TdeCustomDocumentEngine::Polygon(const TdePoints& Points, bool IsFill) {
  // Any number of points is passed on, even none; no count is checked here or in RecordShape.
  FItemRecorder.RecordShape(TdeShapeType::stPolygon, IsFill, Points);
}

void TdeCustomDocumentEngine::PolyLine(const TdePoints& Points) {
  FItemRecorder.RecordShape(TdeShapeType::stPolyLine, false, Points);
}

void TdeCustomDocumentEngine::Arc(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
                                  double Y4) {
  // The four points are stored in argument order, and chord and pie use the same layout, so code
  // reading these items can tell them apart only by the shape type.
  FItemRecorder.RecordShape(TdeShapeType::stArc, false,
                            {dePoint(X1, Y1), dePoint(X2, Y2), dePoint(X3, Y3), dePoint(X4, Y4)});
}

void TdeCustomDocumentEngine::Chord(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
                                    double Y4, bool IsFill) {
  FItemRecorder.RecordShape(TdeShapeType::stChord, IsFill,
                            {dePoint(X1, Y1), dePoint(X2, Y2), dePoint(X3, Y3), dePoint(X4, Y4)});
}

void TdeCustomDocumentEngine::Pie(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
                                  double Y4, bool IsFill) {
  FItemRecorder.RecordShape(TdeShapeType::stPie, IsFill,
                            {dePoint(X1, Y1), dePoint(X2, Y2), dePoint(X3, Y3), dePoint(X4, Y4)});
}

void TdeCustomDocumentEngine::PolyBezier(const TdePoints& Points) {
  FItemRecorder.RecordShape(TdeShapeType::stPolyBezier, false, Points);
}

}  // namespace de

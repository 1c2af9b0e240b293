/*
 * Carries out the item operations that do more than store a value. Counts from a record size the
 * arrays, which callers then fill through the items' references. Polygon and point-operation items
 * need their count set before the sizing call.
 */
#include "docengine/items.h"

#include <cmath>

namespace de {

namespace {

// A negative count from a damaged record sizes an array to nothing.
size_t CountOrZero(int32_t Count) { return Count > 0 ? static_cast<size_t>(Count) : 0; }

}  // namespace

TdePoint dePoint(double X, double Y) { return TdePoint{X, Y}; }

void TdeTextItem::SetIsClipRect(bool Value) {
  FIsClipRect = Value;
  if (!Value) FClipRect = TdeRect{};
}

// Left 30 and Right 10 give FX 10 and FWidth 20.
TdeImageItem::TdeImageItem(const TdeRect& AImageRect) {
  FX = AImageRect.Left < AImageRect.Right ? AImageRect.Left : AImageRect.Right;
  FY = AImageRect.Top < AImageRect.Bottom ? AImageRect.Top : AImageRect.Bottom;
  FWidth = std::fabs(AImageRect.Right - AImageRect.Left);
  FHeight = std::fabs(AImageRect.Bottom - AImageRect.Top);
  FDisplayRect = deRect(FX, FY, FX + FWidth, FY + FHeight);
}

// Whether FBrush exists is the only record of being filled, and it is settled here.
TdeShapeItem::TdeShapeItem(bool IsFill, TdeShapeType ShapeType) : FShapeType(ShapeType) {
  if (IsFill) FBrush = std::make_unique<platform::TBrush>();
}

void TdeShapeItem::SetBrush(const platform::TBrush& Value) {
  if (FBrush) *FBrush = Value;
}

void TdeShapeItem::SetPoints(const TdePoints& Points) {
  FNoPoints = static_cast<int32_t>(Points.size());
  FPoints = Points;
}

// Three polygons need four entries, as entry 0 holds the total.
void TdePolyPolygonItem::SetNoPoints() { FNoPoints.resize(CountOrZero(FNoPoly) + 1); }

// Entry 0 must be filled in first; while it is zero the list ends up empty.
void TdePolyPolygonItem::SetPoints() { FPoints.resize(FNoPoints.empty() ? 0 : CountOrZero(FNoPoints[0])); }

void TdePolyPolygonItem::GetPoints(int32_t Position, TdePoint& Result) const {
  if (Position >= 0 && Position < FNoPoly && static_cast<size_t>(Position) < FPoints.size()) Result = FPoints[Position];
}

// Equal sizes keep each operation paired with its point.
void TdePolyDrawItem::SetPoints() {
  FOperations.resize(CountOrZero(FNoPoints));
  FPoints.resize(CountOrZero(FNoPoints));
}

void TdeClipItem::SetRects(int32_t FRectNo) {
  FNoRects = FRectNo;
  FClipRects.resize(CountOrZero(FRectNo));
}

TRect TdeClipItem::GetRects(int32_t Position) const {
  // Tests the list's size because FNoRects keeps a negative count as given.
  if (Position < 0 || static_cast<size_t>(Position) >= FClipRects.size()) return TRect{};
  return FClipRects[Position];
}

// Frees the previous brush, so pointers obtained earlier from Brush() become invalid.
void TdePathItem::SetBrush(const platform::TBrush& Value) { FBrush = std::make_unique<platform::TBrush>(Value); }

void TdePathItem::SetPen(const platform::TPen& Value) { FPen = std::make_unique<platform::TPen>(Value); }

}  // namespace de

/*
 * Draws lines, rectangles, ellipses, arcs, curves and polygons into white bitmaps and passes these
 * to the engine as pictures. Each shape gets a bounding box in page pixels, a TSheet opened on it,
 * and drawing calls with coordinates relative to the box. The sheet has no canvas when nothing of
 * the box is left on the page or the bitmap cannot be made, so Ready must be checked before DC is
 * used. The sheet's Encode comes last, as it gives up the canvas.
 */
#include "docengine/shape_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/items.h"
#include "platform/codecs/cairo_pixels.h"
#include "platform/drawing/gdi_shapes.h"

namespace de {

namespace {

// Shapes without a brush are outlined only.
const platform::TBrush kNoFill{platform::clWhite, platform::TBrushStyle::bsClear};

// A page pixel coordinate as a whole pixel, rounded half to even and held
// inside the range the drawing layer takes.
int32_t WholePixel(double Value) { return static_cast<int32_t>(std::nearbyint(platform::ClampCoordinate(Value))); }

}  // namespace

// A white 24-bit bitmap the size of the box, with a canvas holding the
// shape's pen and brush; white is the colour a picture of a shape leaves
// transparent. A box that reaches beyond the page is cut to the page first:
// what lies outside it is never seen, and a stray point far away would
// otherwise cost a bitmap of its distance.
class TdeShapeEncoder::TSheet {
 public:
  TSheet(TdeCustomDocumentEngine& Engine, TBox Box, const platform::TPen& Pen, const platform::TBrush* Brush)
      : FEngine(Engine), FBox(Box) {
    FitToPage();
    // Leaves the canvas null, which Ready reports. The condition is negated so that a NaN side is
    // turned away too.
    if (!(FBox.Width >= 1 && FBox.Height >= 1)) return;
    std::string error;
    // The side limits are tested first, so the casts to int32_t only see values in range. When
    // they fail, SetSize has not run and error is empty, hence the substitute text.
    if (FBox.Width > platform::kMaxSurfaceSide || FBox.Height > platform::kMaxSurfaceSide ||
        !FBitmap.SetSize(static_cast<int32_t>(FBox.Width), static_cast<int32_t>(FBox.Height),
                         platform::TPixelFormat::pf24bit, error)) {
      FEngine.LeaveOut("a shape", std::length_error(error.empty() ? "too large a picture" : error));
      return;
    }
    // Three bytes of 0xFF make a white pixel; the whole stride is set, padding included.
    for (int32_t y = 0; y < FBitmap.Height(); ++y) std::memset(FBitmap.ScanLine(y), 0xFF, FBitmap.Stride());
    FCanvas = std::make_unique<platform::TCanvas>(FBitmap);
    FCanvas->Pen = Pen;
    FCanvas->Brush = Brush ? *Brush : kNoFill;
  }

  // False when nothing of the shape can be seen.
  bool Ready() const { return FCanvas != nullptr; }
  // Requires Ready; the canvas is gone again after Encode.
  platform::DeviceContext* DC() { return FCanvas->Handle(); }
  // Page pixels made relative to the box.
  int32_t X(double Value) const { return WholePixel(Value - FBox.Left); }
  // The origin is taken off before rounding: with Top 10.4, a value of 12.6 gives 2.2 and so 2. In
  // a box cut to the page, points outside it turn negative or exceed its size, which keeps the
  // figure's form.
  int32_t Y(double Value) const { return WholePixel(Value - FBox.Top); }
  std::vector<platform::TPoint> Relative(const TdePoints& Points, size_t Count) const {
    std::vector<platform::TPoint> result(Count);
    for (size_t i = 0; i < Count; ++i) result[i] = {X(Points[i].X), Y(Points[i].Y)};
    return result;
  }
  // Figures are filled by the even-odd rule when Alternate, else by winding.
  void SetFillRule(bool Alternate) {
    platform::SetPolyFillMode(DC(),
                              Alternate ? platform::TPolyFillMode::pfmAlternate : platform::TPolyFillMode::pfmWinding);
  }
  // Hands the drawing to the engine's bitmap encoder.
  void Encode() {
    // The canvas draws on FBitmap, so it is released before the bitmap is handed over.
    FCanvas.reset();
    FEngine.EncodeBitmap(FBitmap, FBox.Left, FBox.Top);
  }

 private:
  void FitToPage() {
    // CurrentPage counts from 1, GetPageItem from 0. Without a page item the box stays uncut.
    const TdePageItem* page = FEngine.GetPageItem(FEngine.CurrentPage() - 1);
    if (page == nullptr) return;
    FitSide(FBox.Left, FBox.Width, page->Settings().Width());
    FitSide(FBox.Top, FBox.Height, page->Settings().Height());
  }
  // A start of -30 with length 100 becomes 0 with length 70. On a page 800 long, a start of 700.5
  // with length 200 leaves 99.5, raised to 100 to make room for the part pixel; a start of 900
  // gets length 0 and is not drawn.
  static void FitSide(double& Start, double& Length, double PageLength) {
    if (Start >= 0 && Start + Length <= PageLength) return;
    const double first = std::max(Start, 0.0);
    const double last = std::min(Start + Length, PageLength);
    Length = last > first ? std::ceil(last - first) : 0.0;
    Start = first;
  }

  TdeCustomDocumentEngine& FEngine;
  TBox FBox;
  platform::Bitmap FBitmap;
  // Declared after FBitmap so that it is destroyed before the bitmap it draws on.
  std::unique_ptr<platform::TCanvas> FCanvas;
};

// Takes the corners in either order and rounds only the sizes: 20.2 and 10.6 give Left 10.6 and
// Width 10.
TdeShapeEncoder::TBox TdeShapeEncoder::CornerBox(double X1, double Y1, double X2, double Y2) {
  TBox box;
  box.Left = std::min(X1, X2);
  box.Top = std::min(Y1, Y2);
  box.Width = std::nearbyint(std::abs(X2 - X1));
  box.Height = std::nearbyint(std::abs(Y2 - Y1));
  return box;
}

TdeShapeEncoder::TBox TdeShapeEncoder::PointsBox(const TdePoint* Points, size_t Count, int32_t Grow) {
  TBox box;
  if (Count == 0) return box;
  double right = 0.0, bottom = 0.0;
  box.Left = Points[0].X;
  box.Top = Points[0].Y;
  for (size_t i = 0; i < Count; ++i) {
    box.Left = std::min(box.Left, Points[i].X);
    box.Top = std::min(box.Top, Points[i].Y);
    right = std::max(right, Points[i].X);
    bottom = std::max(bottom, Points[i].Y);
  }
  // Without Grow, a point on the right edge would fall one past the last column. For x from 10 to
  // 50 and Grow 2 the width is 42, so column 40 fits.
  box.Width = std::nearbyint(right - box.Left) + Grow;
  box.Height = std::nearbyint(bottom - box.Top) + Grow;
  return box;
}

void TdeShapeEncoder::EncodeLine(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen) {
  TSheet sheet(FEngine, CornerBox(X1, Y1, X2, Y2), Pen, nullptr);
  if (!sheet.Ready()) return;
  // The ends keep their order, so the slope survives the sorting in CornerBox: (10, 50) to (40,
  // 20) is drawn from (0, 30) to (30, 0).
  platform::DrawLine(sheet.DC(), sheet.X(X1), sheet.Y(Y1), sheet.X(X2), sheet.Y(Y2));
  sheet.Encode();
}

void TdeShapeEncoder::EncodeRectangle(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                                      const platform::TBrush* Brush) {
  TSheet sheet(FEngine, CornerBox(X1, Y1, X2, Y2), Pen, Brush);
  if (!sheet.Ready()) return;
  platform::Rectangle(sheet.DC(), sheet.X(X1), sheet.Y(Y1), sheet.X(X2), sheet.Y(Y2));
  sheet.Encode();
}

void TdeShapeEncoder::EncodeRoundRect(double X1, double Y1, double X2, double Y2, double X3, double Y3,
                                      const platform::TPen& Pen, const platform::TBrush* Brush) {
  TSheet sheet(FEngine, CornerBox(X1, Y1, X2, Y2), Pen, Brush);
  if (!sheet.Ready()) return;
  // X3 and Y3 are the size of the corner ellipse, not a position, so the box's origin is not taken
  // off.
  platform::RoundRect(sheet.DC(), sheet.X(X1), sheet.Y(Y1), sheet.X(X2), sheet.Y(Y2), WholePixel(X3), WholePixel(Y3));
  sheet.Encode();
}

void TdeShapeEncoder::EncodeEllipse(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                                    const platform::TBrush* Brush) {
  TSheet sheet(FEngine, CornerBox(X1, Y1, X2, Y2), Pen, Brush);
  if (!sheet.Ready()) return;
  platform::Ellipse(sheet.DC(), sheet.X(X1), sheet.Y(Y1), sheet.X(X2), sheet.Y(Y2));
  sheet.Encode();
}

// Arc, chord and pie take the same arguments, so Draw selects between them. P1 and P2 bound the
// full ellipse and alone size the sheet; P3 and P4 give the directions of the arc's ends and may
// lie outside it.
void TdeShapeEncoder::EncodeArcShape(TArcCall Draw, const TdePoint& P1, const TdePoint& P2, const TdePoint& P3,
                                     const TdePoint& P4, const platform::TPen& Pen, const platform::TBrush* Brush) {
  TSheet sheet(FEngine, CornerBox(P1.X, P1.Y, P2.X, P2.Y), Pen, Brush);
  if (!sheet.Ready()) return;
  Draw(sheet.DC(), sheet.X(P1.X), sheet.Y(P1.Y), sheet.X(P2.X), sheet.Y(P2.Y), sheet.X(P3.X), sheet.Y(P3.Y),
       sheet.X(P4.X), sheet.Y(P4.Y));
  sheet.Encode();
}

void TdeShapeEncoder::EncodeArc(const TdePoint& P1, const TdePoint& P2, const TdePoint& P3, const TdePoint& P4,
                                const platform::TPen& Pen) {
  EncodeArcShape(&platform::Arc, P1, P2, P3, P4, Pen, nullptr);
}

void TdeShapeEncoder::EncodeChord(const TdePoint& P1, const TdePoint& P2, const TdePoint& P3, const TdePoint& P4,
                                  const platform::TPen& Pen, const platform::TBrush* Brush) {
  EncodeArcShape(&platform::Chord, P1, P2, P3, P4, Pen, Brush);
}

void TdeShapeEncoder::EncodePie(const TdePoint& P1, const TdePoint& P2, const TdePoint& P3, const TdePoint& P4,
                                const platform::TPen& Pen, const platform::TBrush* Brush) {
  EncodeArcShape(&platform::Pie, P1, P2, P3, P4, Pen, Brush);
}

void TdeShapeEncoder::EncodePolygon(const TdePoints& Points, int32_t NoPoints, bool Closed, const platform::TPen& Pen,
                                    const platform::TBrush* Brush) {
  // A negative count is raised to 0 before the cast, which would turn -1 into a huge number and
  // let the whole list be drawn. A count of 8 for 5 points is cut to 5.
  const size_t count = std::min(Points.size(), static_cast<size_t>(std::max(NoPoints, 0)));
  if (count == 0) return;
  TSheet sheet(FEngine, PointsBox(Points.data(), count, 2), Pen, Closed ? Brush : nullptr);
  if (!sheet.Ready()) return;
  const std::vector<platform::TPoint> relative = sheet.Relative(Points, count);
  if (Closed)
    platform::Polygon(sheet.DC(), relative.data(), count);
  else
    platform::Polyline(sheet.DC(), relative.data(), count);
  sheet.Encode();
}

void TdeShapeEncoder::EncodePolyBezier(const TdePoints& Points, int32_t NoPoints, const platform::TPen& Pen) {
  const size_t count = std::min(Points.size(), static_cast<size_t>(std::max(NoPoints, 0)));
  if (count == 0) return;
  // A Bezier curve stays within the hull of its control points, so their box bounds it too.
  TSheet sheet(FEngine, PointsBox(Points.data(), count, 0), Pen, nullptr);
  if (!sheet.Ready()) return;
  const std::vector<platform::TPoint> relative = sheet.Relative(Points, count);
  platform::PolyBezier(sheet.DC(), relative.data(), count);
  sheet.Encode();
}

// All figures take the first one's pen and brush and share one bitmap, so that the fill rule can
// act between them, for instance to leave holes.
void TdeShapeEncoder::EncodePolyShape(TdePolyShapeItem& Item, bool Closed) {
  if (Item.Shapes().empty() || !Item.Shapes().front()) return;
  const TdeShapeItem& first = *Item.Shapes().front();
  const platform::TPen& pen = first.Pen();
  const platform::TBrush* brush = first.Brush();
  const bool penInvisible = pen.Width == 0 || pen.Style == platform::TPenStyle::psClear;
  // Returns before making a bitmap that would stay white. Open figures are not filled, so their
  // brush does not count.
  if (penInvisible && (!Closed || !brush || brush->Style == platform::TBrushStyle::bsClear)) return;
  // Every figure's points rounded, each closed figure ending on its first point again.
  TdePoints points;
  // One entry per figure, adding up to points.size(): a closed triangle and square give 4 and 5
  // for 9 points, open ones 3 and 4 for 7.
  std::vector<int32_t> counts;
  for (const auto& shape : Item.Shapes()) {
    // A skipped figure adds neither points nor a count, which keeps the two lists in step.
    if (!shape || shape->GetPoints().empty()) continue;
    const size_t figureStart = points.size();
    for (const TdePoint& p : shape->GetPoints()) points.push_back({std::nearbyint(p.X), std::nearbyint(p.Y)});
    if (Closed) {
      const TdePoint start = points[figureStart];
      points.push_back(start);
    }
    counts.push_back(static_cast<int32_t>(shape->GetPoints().size() + (Closed ? 1 : 0)));
  }
  if (points.empty()) return;
  TSheet sheet(FEngine, PointsBox(points.data(), points.size(), 2), pen, Closed ? brush : nullptr);
  if (!sheet.Ready()) return;
  sheet.SetFillRule(Item.FillAlternate());
  const std::vector<platform::TPoint> relative = sheet.Relative(points, points.size());
  if (Closed) {
    platform::PolyPolygon(sheet.DC(), relative.data(), relative.size(), counts.data(), counts.size());
  } else {
    // Open figures stay open: each is its own polyline, and nothing is filled.
    size_t start = 0;
    // With counts 3 and 4 the lines start at points 0 and 3.
    for (int32_t count : counts) {
      platform::Polyline(sheet.DC(), relative.data() + start, static_cast<size_t>(count));
      start += static_cast<size_t>(count);
    }
  }
  sheet.Encode();
}

void TdeShapeEncoder::EncodePolyPolygon(TdePolyPolygonItem& Item) {
  if (Item.Points().empty()) return;
  TdePoints points;
  points.reserve(Item.Points().size());
  // Rounding before the box is taken makes its corner whole, so the relative coordinates are
  // exact.
  for (const TdePoint& p : Item.Points()) points.push_back({std::nearbyint(p.X), std::nearbyint(p.Y)});
  // The figures' counts follow the total; a count list shorter than NoPoly ends the figures early.
  const std::vector<int32_t>& noPoints = Item.NoPoints();
  // The total is not a figure: NoPoly 3 with {9, 4, 5} gives 2 figures. An empty list is handled
  // apart because size() - 1 would wrap around.
  const size_t figures = std::min(static_cast<size_t>(std::max(Item.NoPoly(), 0)),
                                  noPoints.empty() ? size_t{0} : noPoints.size() - 1);
  TSheet sheet(FEngine, PointsBox(points.data(), points.size(), 2), Item.Pen(), &Item.Brush());
  if (!sheet.Ready()) return;
  sheet.SetFillRule(Item.FillAlternate());
  const std::vector<platform::TPoint> relative = sheet.Relative(points, points.size());
  platform::PolyPolygon(sheet.DC(), relative.data(), relative.size(), figures ? noPoints.data() + 1 : nullptr, figures);
  sheet.Encode();
}

}  // namespace de

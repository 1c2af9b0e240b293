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
    if (!(FBox.Width >= 1 && FBox.Height >= 1)) return;
    std::string Error;
    if (FBox.Width > platform::kMaxSurfaceSide || FBox.Height > platform::kMaxSurfaceSide ||
        !FBitmap.SetSize(static_cast<int32_t>(FBox.Width), static_cast<int32_t>(FBox.Height),
                         platform::TPixelFormat::pf24bit, Error)) {
      FEngine.LeaveOut("a shape", std::length_error(Error.empty() ? "too large a picture" : Error));
      return;
    }
    for (int32_t Y = 0; Y < FBitmap.Height(); ++Y) std::memset(FBitmap.ScanLine(Y), 0xFF, FBitmap.Stride());
    FCanvas = std::make_unique<platform::TCanvas>(FBitmap);
    FCanvas->Pen = Pen;
    FCanvas->Brush = Brush ? *Brush : kNoFill;
  }

  // False when nothing of the shape can be seen.
  bool Ready() const { return FCanvas != nullptr; }
  platform::DeviceContext* DC() { return FCanvas->Handle(); }
  // Page pixels made relative to the box.
  int32_t X(double Value) const { return WholePixel(Value - FBox.Left); }
  int32_t Y(double Value) const { return WholePixel(Value - FBox.Top); }
  std::vector<platform::TPoint> Relative(const TdePoints& Points, size_t Count) const {
    std::vector<platform::TPoint> Result(Count);
    for (size_t I = 0; I < Count; ++I) Result[I] = {X(Points[I].X), Y(Points[I].Y)};
    return Result;
  }
  // Figures are filled by the even-odd rule when Alternate, else by winding.
  void SetFillRule(bool Alternate) {
    platform::SetPolyFillMode(DC(),
                              Alternate ? platform::TPolyFillMode::pfmAlternate : platform::TPolyFillMode::pfmWinding);
  }
  // Hands the drawing to the engine's bitmap encoder.
  void Encode() {
    FCanvas.reset();
    FEngine.EncodeBitmap(FBitmap, FBox.Left, FBox.Top);
  }

 private:
  void FitToPage() {
    const TdePageItem* Page = FEngine.GetPageItem(FEngine.CurrentPage() - 1);
    if (Page == nullptr) return;
    FitSide(FBox.Left, FBox.Width, Page->Settings().Width());
    FitSide(FBox.Top, FBox.Height, Page->Settings().Height());
  }
  static void FitSide(double& Start, double& Length, double PageLength) {
    if (Start >= 0 && Start + Length <= PageLength) return;
    const double First = std::max(Start, 0.0);
    const double Last = std::min(Start + Length, PageLength);
    Length = Last > First ? std::ceil(Last - First) : 0.0;
    Start = First;
  }

  TdeCustomDocumentEngine& FEngine;
  TBox FBox;
  platform::Bitmap FBitmap;
  std::unique_ptr<platform::TCanvas> FCanvas;
};

TdeShapeEncoder::TBox TdeShapeEncoder::CornerBox(double X1, double Y1, double X2, double Y2) {
  TBox Box;
  Box.Left = std::min(X1, X2);
  Box.Top = std::min(Y1, Y2);
  Box.Width = std::nearbyint(std::abs(X2 - X1));
  Box.Height = std::nearbyint(std::abs(Y2 - Y1));
  return Box;
}

TdeShapeEncoder::TBox TdeShapeEncoder::PointsBox(const TdePoint* Points, size_t Count, int32_t Grow) {
  TBox Box;
  if (Count == 0) return Box;
  double Right = 0.0, Bottom = 0.0;
  Box.Left = Points[0].X;
  Box.Top = Points[0].Y;
  for (size_t I = 0; I < Count; ++I) {
    Box.Left = std::min(Box.Left, Points[I].X);
    Box.Top = std::min(Box.Top, Points[I].Y);
    Right = std::max(Right, Points[I].X);
    Bottom = std::max(Bottom, Points[I].Y);
  }
  Box.Width = std::nearbyint(Right - Box.Left) + Grow;
  Box.Height = std::nearbyint(Bottom - Box.Top) + Grow;
  return Box;
}

void TdeShapeEncoder::EncodeLine(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen) {
  TSheet Sheet(FEngine, CornerBox(X1, Y1, X2, Y2), Pen, nullptr);
  if (!Sheet.Ready()) return;
  platform::DrawLine(Sheet.DC(), Sheet.X(X1), Sheet.Y(Y1), Sheet.X(X2), Sheet.Y(Y2));
  Sheet.Encode();
}

void TdeShapeEncoder::EncodeRectangle(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                                      const platform::TBrush* Brush) {
  TSheet Sheet(FEngine, CornerBox(X1, Y1, X2, Y2), Pen, Brush);
  if (!Sheet.Ready()) return;
  platform::Rectangle(Sheet.DC(), Sheet.X(X1), Sheet.Y(Y1), Sheet.X(X2), Sheet.Y(Y2));
  Sheet.Encode();
}

void TdeShapeEncoder::EncodeRoundRect(double X1, double Y1, double X2, double Y2, double X3, double Y3,
                                      const platform::TPen& Pen, const platform::TBrush* Brush) {
  TSheet Sheet(FEngine, CornerBox(X1, Y1, X2, Y2), Pen, Brush);
  if (!Sheet.Ready()) return;
  platform::RoundRect(Sheet.DC(), Sheet.X(X1), Sheet.Y(Y1), Sheet.X(X2), Sheet.Y(Y2), WholePixel(X3), WholePixel(Y3));
  Sheet.Encode();
}

void TdeShapeEncoder::EncodeEllipse(double X1, double Y1, double X2, double Y2, const platform::TPen& Pen,
                                    const platform::TBrush* Brush) {
  TSheet Sheet(FEngine, CornerBox(X1, Y1, X2, Y2), Pen, Brush);
  if (!Sheet.Ready()) return;
  platform::Ellipse(Sheet.DC(), Sheet.X(X1), Sheet.Y(Y1), Sheet.X(X2), Sheet.Y(Y2));
  Sheet.Encode();
}

void TdeShapeEncoder::EncodeArcShape(TArcCall Draw, const TdePoint& P1, const TdePoint& P2, const TdePoint& P3,
                                     const TdePoint& P4, const platform::TPen& Pen, const platform::TBrush* Brush) {
  TSheet Sheet(FEngine, CornerBox(P1.X, P1.Y, P2.X, P2.Y), Pen, Brush);
  if (!Sheet.Ready()) return;
  Draw(Sheet.DC(), Sheet.X(P1.X), Sheet.Y(P1.Y), Sheet.X(P2.X), Sheet.Y(P2.Y), Sheet.X(P3.X), Sheet.Y(P3.Y),
       Sheet.X(P4.X), Sheet.Y(P4.Y));
  Sheet.Encode();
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
  const size_t Count = std::min(Points.size(), static_cast<size_t>(std::max(NoPoints, 0)));
  if (Count == 0) return;
  TSheet Sheet(FEngine, PointsBox(Points.data(), Count, 2), Pen, Closed ? Brush : nullptr);
  if (!Sheet.Ready()) return;
  const std::vector<platform::TPoint> Relative = Sheet.Relative(Points, Count);
  if (Closed)
    platform::Polygon(Sheet.DC(), Relative.data(), Count);
  else
    platform::Polyline(Sheet.DC(), Relative.data(), Count);
  Sheet.Encode();
}

void TdeShapeEncoder::EncodePolyBezier(const TdePoints& Points, int32_t NoPoints, const platform::TPen& Pen) {
  const size_t Count = std::min(Points.size(), static_cast<size_t>(std::max(NoPoints, 0)));
  if (Count == 0) return;
  TSheet Sheet(FEngine, PointsBox(Points.data(), Count, 0), Pen, nullptr);
  if (!Sheet.Ready()) return;
  const std::vector<platform::TPoint> Relative = Sheet.Relative(Points, Count);
  platform::PolyBezier(Sheet.DC(), Relative.data(), Count);
  Sheet.Encode();
}

void TdeShapeEncoder::EncodePolyShape(TdePolyShapeItem& Item, bool Closed) {
  if (Item.Shapes().empty() || !Item.Shapes().front()) return;
  const TdeShapeItem& First = *Item.Shapes().front();
  const platform::TPen& Pen = First.Pen();
  const platform::TBrush* Brush = First.Brush();
  const bool PenInvisible = Pen.Width == 0 || Pen.Style == platform::TPenStyle::psClear;
  if (PenInvisible && (!Closed || !Brush || Brush->Style == platform::TBrushStyle::bsClear)) return;
  // Every figure's points rounded, each closed figure ending on its first point again.
  TdePoints Points;
  std::vector<int32_t> Counts;
  for (const auto& Shape : Item.Shapes()) {
    if (!Shape || Shape->GetPoints().empty()) continue;
    const size_t FigureStart = Points.size();
    for (const TdePoint& P : Shape->GetPoints()) Points.push_back({std::nearbyint(P.X), std::nearbyint(P.Y)});
    if (Closed) {
      const TdePoint Start = Points[FigureStart];
      Points.push_back(Start);
    }
    Counts.push_back(static_cast<int32_t>(Shape->GetPoints().size() + (Closed ? 1 : 0)));
  }
  if (Points.empty()) return;
  TSheet Sheet(FEngine, PointsBox(Points.data(), Points.size(), 2), Pen, Closed ? Brush : nullptr);
  if (!Sheet.Ready()) return;
  Sheet.SetFillRule(Item.FillAlternate());
  const std::vector<platform::TPoint> Relative = Sheet.Relative(Points, Points.size());
  if (Closed) {
    platform::PolyPolygon(Sheet.DC(), Relative.data(), Relative.size(), Counts.data(), Counts.size());
  } else {
    // Open figures stay open: each is its own polyline, and nothing is filled.
    size_t Start = 0;
    for (int32_t Count : Counts) {
      platform::Polyline(Sheet.DC(), Relative.data() + Start, static_cast<size_t>(Count));
      Start += static_cast<size_t>(Count);
    }
  }
  Sheet.Encode();
}

void TdeShapeEncoder::EncodePolyPolygon(TdePolyPolygonItem& Item) {
  if (Item.Points().empty()) return;
  TdePoints Points;
  Points.reserve(Item.Points().size());
  for (const TdePoint& P : Item.Points()) Points.push_back({std::nearbyint(P.X), std::nearbyint(P.Y)});
  // The figures' counts follow the total; a count list shorter than NoPoly ends the figures early.
  const std::vector<int32_t>& NoPoints = Item.NoPoints();
  const size_t Figures = std::min(static_cast<size_t>(std::max(Item.NoPoly(), 0)),
                                  NoPoints.empty() ? size_t{0} : NoPoints.size() - 1);
  TSheet Sheet(FEngine, PointsBox(Points.data(), Points.size(), 2), Item.Pen(), &Item.Brush());
  if (!Sheet.Ready()) return;
  Sheet.SetFillRule(Item.FillAlternate());
  const std::vector<platform::TPoint> Relative = Sheet.Relative(Points, Points.size());
  platform::PolyPolygon(Sheet.DC(), Relative.data(), Relative.size(), Figures ? NoPoints.data() + 1 : nullptr, Figures);
  Sheet.Encode();
}

}  // namespace de

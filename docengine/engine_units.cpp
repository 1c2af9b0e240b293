#include "docengine/engine_units.h"

#include <algorithm>

#include "docengine/document_engine.h"

namespace de {

double TdeEngineUnits::ToPixelsX(double X) const {
  const double pixels = X * FEngine.FNativeConversionFactor;
  // Caller pixels are at the input resolution, not the screen's.
  if (FEngine.FNativeConversionFactor == 1.0) return pixels * ScreenPixelsPerInch / FEngine.FInputXRes;
  return pixels;
}

double TdeEngineUnits::ToPixelsY(double Y) const {
  const double pixels = Y * FEngine.FNativeConversionFactor;
  if (FEngine.FNativeConversionFactor == 1.0) return pixels * ScreenPixelsPerInch / FEngine.FInputYRes;
  return pixels;
}

TdeRect TdeEngineUnits::RectToPixels(const TdeRect& Rect) const {
  return TdeRect{ToPixelsX(Rect.Left), ToPixelsY(Rect.Top), ToPixelsX(Rect.Right), ToPixelsY(Rect.Bottom)};
}

void TdeEngineUnits::PointsToPixels(TdePoints& Points, int32_t Count) const {
  const size_t count = Count < 0 ? 0 : std::min(static_cast<size_t>(Count), Points.size());
  for (size_t i = 0; i < count; ++i) {
    Points[i].X = ToPixelsX(Points[i].X) + FEngine.FBandRect.Left;
    Points[i].Y = ToPixelsY(Points[i].Y) + FEngine.FBandRect.Top;
  }
}

bool TdeEngineUnits::IsInsideBand(double X, double Y) const {
  return FEngine.FBandRect.Left <= X && X < FEngine.FBandRect.Right && FEngine.FBandRect.Top <= Y &&
         Y < FEngine.FBandRect.Bottom;
}

void TdeEngineUnits::UpdateBandRect(TdeRect& BandRect) const {
  if (!FEngine.FIsDocumentStarted) return;
  const TdePageItem* page = FEngine.GetPageItem(FEngine.FCurrentPage - 1);
  if (page == nullptr) return;
  const TdePageSettings& s = page->Settings();
  const double w = s.Width();
  const double h = s.Height();
  switch (FEngine.FReferencePoint) {
    case TdeReferencePoint::rpPage: BandRect = deRect(0.0, 0.0, w, h); return;
    case TdeReferencePoint::rpMargin:
      BandRect = deRect(s.LeftMargin(), s.TopMargin(), w - s.RightMargin(), h - s.BottomMargin());
      return;
    case TdeReferencePoint::rpBand: break;
  }
  const double sx = static_cast<double>(FEngine.FInputXRes) / ScreenPixelsPerInch;
  const double sy = static_cast<double>(FEngine.FInputYRes) / ScreenPixelsPerInch;
  double top = s.TopMargin();
  double bottom = h - s.BottomMargin();
  switch (FEngine.FBandType) {
    case TdeBandType::btContent:
      top = s.TopMargin() + s.HeaderHeight();
      bottom = h - s.FooterHeight() - s.BottomMargin();
      break;
    case TdeBandType::btHeader: bottom = s.TopMargin() + s.HeaderHeight(); break;
    case TdeBandType::btFooter: top = h - s.FooterHeight() - s.BottomMargin(); break;
    case TdeBandType::btWatermark:
    case TdeBandType::btStamp: break;
  }
  BandRect = deRect(s.LeftMargin() * sx, top * sy, (w - s.RightMargin()) * sx, bottom * sy);
}

}  // namespace de

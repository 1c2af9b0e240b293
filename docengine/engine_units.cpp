/*
 * Scales caller lengths to screen pixels and keeps the band rectangle that point conversion and
 * the hit test rely on. The conversions read the factor set with the measurement unit, and the
 * input resolution when that factor is exactly 1. The rectangle is computed only in
 * UpdateBandRect, so a new reference point, page or input resolution has no effect on it until
 * that is called again.
 */
#include "docengine/engine_units.h"

#include <algorithm>

#include "docengine/settings.h"

namespace de {

// With a factor of 1 and an input resolution of 300, an X of 300 comes out as ScreenPixelsPerInch,
// one inch on screen.
double TdeEngineUnits::ToPixelsX(double X) const {
  const double pixels = X * FNativeConversionFactor;
  // Caller pixels are at the input resolution, not the screen's.
  if (FNativeConversionFactor == 1.0) return pixels * ScreenPixelsPerInch / FInputXRes;
  return pixels;
}

double TdeEngineUnits::ToPixelsY(double Y) const {
  const double pixels = Y * FNativeConversionFactor;
  if (FNativeConversionFactor == 1.0) return pixels * ScreenPixelsPerInch / FInputYRes;
  return pixels;
}

TdeRect TdeEngineUnits::RectToPixels(const TdeRect& Rect) const {
  return TdeRect{ToPixelsX(Rect.Left), ToPixelsY(Rect.Top), ToPixelsX(Rect.Right), ToPixelsY(Rect.Bottom)};
}

void TdeEngineUnits::PointsToPixels(TdePoints& Points, int32_t Count) const {
  // A negative Count is caught before the cast, which would make it huge and convert every point.
  const size_t count = Count < 0 ? 0 : std::min(static_cast<size_t>(Count), Points.size());
  for (size_t i = 0; i < count; ++i) {
    Points[i].X = ToPixelsX(Points[i].X) + FBandRect.Left;
    Points[i].Y = ToPixelsY(Points[i].Y) + FBandRect.Top;
  }
}

// The half-open ranges give a point on the edge shared by two adjoining bands to just one of them.
bool TdeEngineUnits::IsInsideBand(double X, double Y) const {
  return FBandRect.Left <= X && X < FBandRect.Right && FBandRect.Top <= Y && Y < FBandRect.Bottom;
}

void TdeEngineUnits::SetMeasurementUnit(TdeUnitType Value) {
  FMeasurementUnit = Value;
  FNativeConversionFactor = UnitConversionFactor(Value);
}

void TdeEngineUnits::UpdateBandRect(const TdePageSettings* Page, TdeBandType BandType) {
  if (Page == nullptr) return;
  const TdePageSettings& s = *Page;
  const double w = s.Width();
  const double h = s.Height();
  switch (FReferencePoint) {
    case TdeReferencePoint::rpPage: FBandRect = deRect(0.0, 0.0, w, h); return;
    case TdeReferencePoint::rpMargin:
      FBandRect = deRect(s.LeftMargin(), s.TopMargin(), w - s.RightMargin(), h - s.BottomMargin());
      return;
    case TdeReferencePoint::rpBand: break;
  }
  const double sx = static_cast<double>(FInputXRes) / ScreenPixelsPerInch;
  const double sy = static_cast<double>(FInputYRes) / ScreenPixelsPerInch;
  // Starts from the full height between the margins, which watermark and stamp keep. With h 1000,
  // margins 50, header 30 and footer 20, the header runs from 50 to 80, the content from 80 to 930
  // and the footer from 930 to 950, before scaling.
  double top = s.TopMargin();
  double bottom = h - s.BottomMargin();
  switch (BandType) {
    case TdeBandType::btContent:
      top = s.TopMargin() + s.HeaderHeight();
      bottom = h - s.FooterHeight() - s.BottomMargin();
      break;
    case TdeBandType::btHeader: bottom = s.TopMargin() + s.HeaderHeight(); break;
    case TdeBandType::btFooter: top = h - s.FooterHeight() - s.BottomMargin(); break;
    case TdeBandType::btWatermark:
    case TdeBandType::btStamp: break;
  }
  FBandRect = deRect(s.LeftMargin() * sx, top * sy, (w - s.RightMargin()) * sx, bottom * sy);
}

}  // namespace de

// Caller lengths to screen pixels, and the band rectangle that gives the
// origin of caller coordinates.
#include <algorithm>

#include "docengine/document_engine.h"

namespace de {

// The conversions read the stored factor, not the unit, so the two must change together; the page
// is given the same factor.
void TdeCustomDocumentEngine::SetMeasurementUnit(TdeUnitType Value) {
  FMeasurementUnit = Value;
  FNativeConversionFactor = UnitConversionFactor(Value);
  FPage.SetNativeFactor(FNativeConversionFactor);
}

// Scales only, without the band's origin, so it serves lengths as well as positions. A factor of
// exactly 1.0 stands for caller pixels: at an input resolution twice ScreenPixelsPerInch, 200 of
// them become 100.
double TdeCustomDocumentEngine::ToPixelsX(double X) const {
  const double pixels = X * FNativeConversionFactor;
  // Caller pixels are at the input resolution, not the screen's.
  if (FNativeConversionFactor == 1.0) return pixels * ScreenPixelsPerInch / FInputXRes;
  return pixels;
}

double TdeCustomDocumentEngine::ToPixelsY(double Y) const {
  const double pixels = Y * FNativeConversionFactor;
  if (FNativeConversionFactor == 1.0) return pixels * ScreenPixelsPerInch / FInputYRes;
  return pixels;
}

// The band's origin is not added; a caller that needs page positions adds it, as TextBox does.
TdeRect TdeCustomDocumentEngine::RectToPixels(const TdeRect& Rect) const {
  return TdeRect{ToPixelsX(Rect.Left), ToPixelsY(Rect.Top), ToPixelsX(Rect.Right), ToPixelsY(Rect.Bottom)};
}

// Converts in place and adds the band's origin, so it must run only once on the same points. A
// negative Count converts none, and one too large stops at the last point.
void TdeCustomDocumentEngine::PointsToPixels(TdePoints& Points, int32_t Count) const {
  const size_t count = Count < 0 ? 0 : std::min(static_cast<size_t>(Count), Points.size());
  for (size_t i = 0; i < count; ++i) {
    Points[i].X = ToPixelsX(Points[i].X) + FBandRect.Left;
    Points[i].Y = ToPixelsY(Points[i].Y) + FBandRect.Top;
  }
}

// The left and top edges belong to the band, the right and bottom ones do not, so a point on the
// border of two adjoining bands lies in just one.
bool TdeCustomDocumentEngine::IsInsideBand(double X, double Y) const {
  return FBandRect.Left <= X && X < FBandRect.Right && FBandRect.Top <= Y && Y < FBandRect.Bottom;
}

void TdeCustomDocumentEngine::SetBandType(TdeBandType Value) {
  FBandType = Value;
  UpdateBandRect();
}

void TdeCustomDocumentEngine::SetReferencePoint(TdeReferencePoint Value) {
  FReferencePoint = Value;
  UpdateBandRect();
}

// Before the document starts, or without a current page, the old rectangle stays. The setters have
// stored their values by then, so a later call picks them up.
void TdeCustomDocumentEngine::UpdateBandRect() {
  if (!FIsDocumentStarted) return;
  const TdePageItem* page = GetPageItem(FCurrentPage - 1);
  if (page == nullptr) return;
  const TdePageSettings& s = page->Settings();
  const double w = s.Width();
  const double h = s.Height();
  switch (FReferencePoint) {
    case TdeReferencePoint::rpPage:
      FBandRect = deRect(0.0, 0.0, w, h);
      return;
    case TdeReferencePoint::rpMargin:
      FBandRect = deRect(s.LeftMargin(), s.TopMargin(), w - s.RightMargin(), h - s.BottomMargin());
      return;
    case TdeReferencePoint::rpBand:
      break;
  }
  const double sx = static_cast<double>(FInputXRes) / ScreenPixelsPerInch;
  const double sy = static_cast<double>(FInputYRes) / ScreenPixelsPerInch;
  // Watermark and stamp bands keep this span between the margins. With height 1000, margins of 50,
  // header 100 and footer 80, the header runs from 50 to 150, the content to 870 and the footer to
  // 950, before scaling.
  double top = s.TopMargin();
  double bottom = h - s.BottomMargin();
  switch (FBandType) {
    case TdeBandType::btContent:
      top = s.TopMargin() + s.HeaderHeight();
      bottom = h - s.FooterHeight() - s.BottomMargin();
      break;
    case TdeBandType::btHeader:
      bottom = s.TopMargin() + s.HeaderHeight();
      break;
    case TdeBandType::btFooter:
      top = h - s.FooterHeight() - s.BottomMargin();
      break;
    case TdeBandType::btWatermark:
    case TdeBandType::btStamp:
      break;
  }
  FBandRect = deRect(s.LeftMargin() * sx, top * sy, (w - s.RightMargin()) * sx, bottom * sy);
}

}  // namespace de

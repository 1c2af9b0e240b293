// The units part of the document engine: caller lengths (in the measurement
// unit, or pixels at the input resolution) to screen pixels, and the band
// rectangle that gives the origin of caller coordinates. It owns the unit,
// its factor, the input resolution, the reference point and the band
// rectangle; the engine's methods of the same names hand their calls to it.
#pragma once

#include <cstdint>

#include "docengine/utilities.h"

namespace de {

class TdePageSettings;

enum class TdeReferencePoint { rpPage, rpMargin, rpBand };
enum class TdeBandType { btContent, btHeader, btFooter, btWatermark, btStamp };

class TdeEngineUnits {
 public:
  double ToPixelsX(double X) const;
  double ToPixelsY(double Y) const;
  TdeRect RectToPixels(const TdeRect& Rect) const;
  // Converts the first Count points in place, band origin added.
  void PointsToPixels(TdePoints& Points, int32_t Count) const;
  // Left and top edges inside, right and bottom edges outside.
  bool IsInsideBand(double X, double Y) const;
  // Sets BandRect to the band of Page that the reference point and BandType
  // select; leaves it as it is without a page.
  void UpdateBandRect(const TdePageSettings* Page, TdeBandType BandType);

  const TdeRect& BandRect() const { return FBandRect; }
  TdeUnitType MeasurementUnit() const { return FMeasurementUnit; }
  // The unit and the pixels it stands for.
  void SetMeasurementUnit(TdeUnitType Value);
  double NativeConversionFactor() const { return FNativeConversionFactor; }
  TdeReferencePoint ReferencePoint() const { return FReferencePoint; }
  void SetReferencePoint(TdeReferencePoint Value) { FReferencePoint = Value; }
  int32_t InputXRes() const { return FInputXRes; }
  void SetInputXRes(int32_t Value) { FInputXRes = Value; }
  int32_t InputYRes() const { return FInputYRes; }
  void SetInputYRes(int32_t Value) { FInputYRes = Value; }

 private:
  TdeRect FBandRect;
  double FNativeConversionFactor = 1.0;
  TdeUnitType FMeasurementUnit = TdeUnitType::muInches;
  TdeReferencePoint FReferencePoint = TdeReferencePoint::rpBand;
  int32_t FInputXRes = ScreenPixelsPerInch;
  int32_t FInputYRes = ScreenPixelsPerInch;
};

}  // namespace de

// The units part of the document engine: caller lengths (in the measurement
// unit, or pixels at the input resolution) to screen pixels, and the band
// rectangle that gives the origin of caller coordinates. It reads the state
// of the engine it is made for; the engine's methods of the same names hand
// their calls to it.
#pragma once

#include <cstdint>

#include "docengine/utilities.h"

namespace de {

class TdeCustomDocumentEngine;

class TdeEngineUnits {
 public:
  explicit TdeEngineUnits(const TdeCustomDocumentEngine& Engine) : FEngine(Engine) {}

  double ToPixelsX(double X) const;
  double ToPixelsY(double Y) const;
  TdeRect RectToPixels(const TdeRect& Rect) const;
  // Converts the first Count points in place, band origin added.
  void PointsToPixels(TdePoints& Points, int32_t Count) const;
  // Left and top edges inside, right and bottom edges outside.
  bool IsInsideBand(double X, double Y) const;
  // Sets BandRect to the band of the current page that the reference point
  // and the band type select; leaves it as it is while no page is started.
  void UpdateBandRect(TdeRect& BandRect) const;

 private:
  const TdeCustomDocumentEngine& FEngine;
};

}  // namespace de

#include "pdf/render/vertical_pen.h"

#include <cmath>
#include <optional>

#include "pdf/fonts/font_collection.h"

namespace pdf {

namespace {

// Glyph-space units per unit of text space: composite fonts are never Type 3.
constexpr double kUnits = 1000.0;

}  // namespace

TPDFVerticalPen::TPDFVerticalPen(const TPDFGlyphRun& Run) : FRun(Run) {}

TPDFVerticalPen::TGlyph TPDFVerticalPen::Place(uint16_t Code) const {
  double width = kUnits;
  if (const std::optional<int32_t> w = FRun.Fonts.GetCIDWidth(Code)) width = *w;
  if (const std::optional<TPDFCIDVerticalMetric> metric = FRun.Fonts.GetCIDVerticalMetric(Code))
    return {-static_cast<double>(metric->VX), FPen - metric->VY, width};
  return {-width / 2, FPen - FRun.Font.DW2_v, width};
}

void TPDFVerticalPen::Advance(uint16_t Code) {
  const std::optional<TPDFCIDVerticalMetric> metric = FRun.Fonts.GetCIDVerticalMetric(Code);
  // As in horizontal writing the spacing is added to the advance, and the
  // advance down a column is negative.
  const double size = std::fabs(FRun.State.TextSize);
  FPen += (metric ? metric->W1 : FRun.Font.DW2_w1) + (size > 0 ? FRun.State.CharSpacing * kUnits / size : 0.0);
}

void TPDFVerticalPen::Adjust(double Number) { FPen -= Number * kUnits / 1000; }

double TPDFVerticalPen::Move() const { return std::fabs(FRun.State.TextSize) * FPen / kUnits; }

}  // namespace pdf

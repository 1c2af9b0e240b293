#include "pdf/render/vertical_pen.h"

#include <optional>

#include "pdf/fonts/font_collection.h"

namespace pdf {

namespace {

// Glyph-space units per unit of text space: composite fonts are never Type 3.
constexpr double kUnits = 1000.0;

}  // namespace

TPDFVerticalPen::TPDFVerticalPen(const TPDFFontCollection& Fonts, const TPDFFontCollectionData& Font, double Size,
                                 double CharSpacing)
    : FFonts(Fonts), FFont(Font), FSize(Size), FCharSpacing(CharSpacing) {}

TPDFVerticalPen::TGlyph TPDFVerticalPen::Place(uint16_t Code) const {
  double width = kUnits;
  if (const std::optional<int32_t> w = FFonts.GetCIDWidth(Code)) width = *w;
  if (const std::optional<TPDFCIDVerticalMetric> metric = FFonts.GetCIDVerticalMetric(Code))
    return {-static_cast<double>(metric->VX), FPen - metric->VY, width};
  return {-width / 2, FPen - FFont.DW2_v, width};
}

void TPDFVerticalPen::Advance(uint16_t Code) {
  const std::optional<TPDFCIDVerticalMetric> metric = FFonts.GetCIDVerticalMetric(Code);
  // As in horizontal writing the spacing is added to the advance, and the
  // advance down a column is negative.
  FPen += (metric ? metric->W1 : FFont.DW2_w1) + (FSize > 0 ? FCharSpacing * kUnits / FSize : 0.0);
}

void TPDFVerticalPen::Adjust(double Number) { FPen -= Number * kUnits / 1000; }

double TPDFVerticalPen::Move() const { return FSize * FPen / kUnits; }

}  // namespace pdf

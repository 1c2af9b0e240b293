// The pen of a vertical run (a composite font whose CMap writes down the
// page): it moves down the column by the vertical advance, and each glyph's
// origin stands apart from it by the position vector v: the CID's W2 entry,
// or else half the glyph's width to the left and DW2_v below. The drawing sinks and the text funnel
// place their glyphs through it, so that what is drawn and what is read
// stand at the same place.
#pragma once

#include <cstdint>

#include "pdf/render/content_sink.h"

namespace pdf {

class TPDFVerticalPen {
 public:
  explicit TPDFVerticalPen(const TPDFGlyphRun& Run);

  // Where the glyph of Code stands in glyph space: its origin, and its width
  // along the line it would have in horizontal writing.
  struct TGlyph {
    double X = 0;
    double Y = 0;
    double Width = 0;
  };
  TGlyph Place(uint16_t Code) const;
  // Past the glyph of Code: its vertical advance and the character spacing.
  void Advance(uint16_t Code);
  // A number of a TJ array, in thousandths of the text size.
  void Adjust(double Number);
  // How far the text position has moved down the column, in text space
  // (negative going down); horizontal scaling does not apply.
  double Move() const;

 private:
  const TPDFGlyphRun& FRun;
  // Down the column, in glyph space.
  double FPen = 0;
};

}  // namespace pdf

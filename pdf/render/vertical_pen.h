// The pen of a vertical run (a composite font whose CMap writes down the
// page): it moves down the column by the vertical advance, and each glyph's
// origin stands apart from it by the position vector v: the CID's W2 entry,
// or else half the glyph's width to the left and DW2_v below. Drawn and read
// runs are laid out through it alike, so that what is drawn and what is read
// stand at the same place.
#pragma once

#include <cstdint>

namespace pdf {

class TPDFFontCollection;
struct TPDFFontCollectionData;

class TPDFVerticalPen {
 public:
  // Size is the absolute text size.
  TPDFVerticalPen(const TPDFFontCollection& Fonts, const TPDFFontCollectionData& Font, double Size, double CharSpacing);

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
  const TPDFFontCollection& FFonts;
  const TPDFFontCollectionData& FFont;
  double FSize;
  double FCharSpacing;
  // Down the column, in glyph space.
  double FPen = 0;
};

}  // namespace pdf

/*
 * Binds the four numbers of a qualifying array to its edges once, at construction, so that later
 * reads and writes reach the array's own number objects directly.
 */
#include "pdf/core/pdf_rectangle.h"

#include <utility>

namespace pdf {

TPDFRectangle::TPDFRectangle(TPDFArray* AArray) {
  if (AArray == nullptr || AArray->Count() != 4 || !AArray->AllItemsNumeric()) return;
  FArray = AArray;
  FLLX = static_cast<TPDFNumeric*>(AArray->GetItem(0));
  FLLY = static_cast<TPDFNumeric*>(AArray->GetItem(1));
  FURX = static_cast<TPDFNumeric*>(AArray->GetItem(2));
  FURY = static_cast<TPDFNumeric*>(AArray->GetItem(3));
  // The negated comparison also swaps when a coordinate is NaN. For [100 0 20 50] the left edge
  // becomes the third item, 20, and the width is 80.
  if (!(FURX->AsDouble() >= FLLX->AsDouble())) std::swap(FLLX, FURX);
  if (!(FURY->AsDouble() >= FLLY->AsDouble())) std::swap(FLLY, FURY);
}

double TPDFRectangle::GetDimension(TPDFDimension Dimension) const {
  switch (Dimension) {
    case TPDFDimension::pdLeft: return Left();
    case TPDFDimension::pdTop: return Top();
    case TPDFDimension::pdWidth: return Width();
    case TPDFDimension::pdHeight: return Height();
    case TPDFDimension::pdRight: return Right();
    case TPDFDimension::pdBottom: return Bottom();
  }
  return 0;
}

}  // namespace pdf

#include "pdf/graphics/matrix.h"

namespace pdf {

void MultiplyXForm(TPDFXForm& Result, const TPDFXForm& A, const TPDFXForm& B) {
  // Built in a temporary because Result may alias A or B.
  const TPDFXForm Product{
      A.eM11 * B.eM11 + A.eM12 * B.eM21,
      A.eM11 * B.eM12 + A.eM12 * B.eM22,
      A.eM21 * B.eM11 + A.eM22 * B.eM21,
      A.eM21 * B.eM12 + A.eM22 * B.eM22,
      A.eDx * B.eM11 + A.eDy * B.eM21 + B.eDx,
      A.eDx * B.eM12 + A.eDy * B.eM22 + B.eDy,
  };
  Result = Product;
}

TPDFDoublePoint TransformPoint(const TPDFXForm& M, const TPDFDoublePoint& P) {
  return {M.eM11 * P.X + M.eM21 * P.Y + M.eDx, M.eM12 * P.X + M.eM22 * P.Y + M.eDy};
}

}  // namespace pdf

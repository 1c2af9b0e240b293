/*
 * Combines, applies and inverts 2-D affine matrices held as six numbers, with 0, 0, 1 as the
 * implied third column.
 */
#include "pdf/graphics/matrix.h"

#include <cmath>

namespace pdf {

void MultiplyXForm(TPDFXForm& Result, const TPDFXForm& A, const TPDFXForm& B) {
  // Built in a temporary because Result may alias A or B.
  const TPDFXForm product{
      A.eM11 * B.eM11 + A.eM12 * B.eM21,       A.eM11 * B.eM12 + A.eM12 * B.eM22,
      A.eM21 * B.eM11 + A.eM22 * B.eM21,       A.eM21 * B.eM12 + A.eM22 * B.eM22,
      A.eDx * B.eM11 + A.eDy * B.eM21 + B.eDx, A.eDx * B.eM12 + A.eDy * B.eM22 + B.eDy,
  };
  Result = product;
}

TPDFDoublePoint TransformPoint(const TPDFXForm& M, const TPDFDoublePoint& P) {
  return {M.eM11 * P.X + M.eM21 * P.Y + M.eDx, M.eM12 * P.X + M.eM22 * P.Y + M.eDy};
}

std::array<TPDFDoublePoint, 4> ImageCorners(const TPDFXForm& M) {
  // Image space has y pointing up, so the top corners are the ones at y = 1.
  return {TransformPoint(M, {0, 1}), TransformPoint(M, {1, 1}), TransformPoint(M, {0, 0}), TransformPoint(M, {1, 0})};
}

bool InvertXForm(const TPDFXForm& M, TPDFXForm& Inverse) {
  const double det = M.eM11 * M.eM22 - M.eM12 * M.eM21;
  if (!std::isfinite(det) || det == 0 || !std::isfinite(M.eDx) || !std::isfinite(M.eDy)) return false;
  // Scaling by 2 and moving by (10, 6) has det 4; its inverse scales by 0.5 and moves by (-5, -3),
  // so (1, 1) goes to (12, 8) and back.
  const TPDFXForm result{M.eM22 / det,
                         -M.eM12 / det,
                         -M.eM21 / det,
                         M.eM11 / det,
                         (M.eM21 * M.eDy - M.eM22 * M.eDx) / det,
                         (M.eM12 * M.eDx - M.eM11 * M.eDy) / det};
  // A tiny but nonzero det can still overflow a quotient, so the result is checked before Inverse
  // is written.
  if (!std::isfinite(result.eM11) || !std::isfinite(result.eM12) || !std::isfinite(result.eM21) ||
      !std::isfinite(result.eM22) || !std::isfinite(result.eDx) || !std::isfinite(result.eDy)) {
    return false;
  }
  Inverse = result;
  return true;
}

}  // namespace pdf

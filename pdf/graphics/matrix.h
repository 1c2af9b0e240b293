// The 2-D affine matrix and the point of the rendering side. Points are row
// vectors multiplied from the left, so a product X × Y applies X first.
#pragma once

#include <array>

namespace pdf {

// The PDF matrix [a b c d e f] as (eM11, eM12, eM21, eM22, eDx, eDy). Fields
// start at zero so that a matrix nobody filled is never read uninitialised.
struct TPDFXForm {
  double eM11 = 0.0;
  double eM12 = 0.0;
  double eM21 = 0.0;
  double eM22 = 0.0;
  double eDx = 0.0;
  double eDy = 0.0;
};

struct TPDFDoublePoint {
  double X = 0.0;
  double Y = 0.0;
};

// Result = A × B: transforming by Result equals transforming by A, then by B.
// Result may name A or B; callers combine matrices in place.
void MultiplyXForm(TPDFXForm& Result, const TPDFXForm& A, const TPDFXForm& B);

// (x, y) -> (eM11·x + eM21·y + eDx, eM12·x + eM22·y + eDy). A singular matrix
// is not an error: nothing here divides.
TPDFDoublePoint TransformPoint(const TPDFXForm& M, const TPDFDoublePoint& P);

// The corners of the unit square (an image's space) through M: top-left,
// top-right, bottom-left, bottom-right.
std::array<TPDFDoublePoint, 4> ImageCorners(const TPDFXForm& M);

// Inverse := the matrix that undoes M; false, Inverse untouched, when M is
// singular or not finite.
bool InvertXForm(const TPDFXForm& M, TPDFXForm& Inverse);

}  // namespace pdf

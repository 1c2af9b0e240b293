/*
 * Collects a path's corners as they are drawn and decides on request whether they form one upright
 * rectangle. Once FShape is false, points are ignored until Clear.
 */
#include "pdf/render/path_box.h"

#include <algorithm>
#include <cmath>

namespace pdf {

void TPDFPathBox::Clear() {
  FCount = 0;
  FFigures = 0;
  FShape = true;
}

void TPDFPathBox::MoveTo(double X, double Y) {
  // A second figure, even a lone point, is no longer one rectangle.
  if (++FFigures > 1) FShape = false;
  // FFigures is raised before this call because LineTo refuses a point while no figure has begun.
  FCount = 0;
  LineTo(X, Y);
}

void TPDFPathBox::LineTo(double X, double Y) {
  if (!FShape) return;
  // Five slots hold four corners and a repeated first one; a sixth point ends the match.
  if (FFigures == 0 || FCount == 5 || !std::isfinite(X) || !std::isfinite(Y)) {
    FShape = false;
    return;
  }
  FCorners[FCount++] = {X, Y};
}

bool TPDFPathBox::Box(TPDFPageArea& Out) const {
  int32_t count = FCount;
  if (count == 5 && FCorners[4].X == FCorners[0].X && FCorners[4].Y == FCorners[0].Y) count = 4;
  if (!FShape || FFigures != 1 || count != 4) return false;
  // Sides alternate between vertical and horizontal, starting either way.
  bool across = FCorners[0].Y == FCorners[1].Y;
  for (int32_t i = 0; i < 4; ++i) {
    const TPDFDoublePoint& a = FCorners[i];
    const TPDFDoublePoint& b = FCorners[(i + 1) % 4];
    // For (0,0), (4,0), (4,3), (0,3) the four passes compare Y, X, Y, X.
    if (across ? a.Y != b.Y : a.X != b.X) return false;
    across = !across;
  }
  const auto [left, right] = std::minmax({FCorners[0].X, FCorners[1].X, FCorners[2].X, FCorners[3].X});
  const auto [bottom, top] = std::minmax({FCorners[0].Y, FCorners[1].Y, FCorners[2].Y, FCorners[3].Y});
  // A box without width or height is refused, leaving Out untouched.
  if (!(left < right) || !(bottom < top)) return false;
  Out = {left, bottom, right, top};
  return true;
}

}  // namespace pdf

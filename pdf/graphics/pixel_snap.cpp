#include "pdf/graphics/pixel_snap.h"

#include <algorithm>
#include <cmath>

namespace pdf {

namespace {

// Coordinates this close count as equal: device points come out of matrix
// products that leave rounding noise on otherwise straight rules.
constexpr double kSameCoordinate = 0.01;
// Far off any surface alignment has no meaning (and rounding no precision).
constexpr double kMaxSnappedCoordinate = 1.0e7;

bool Same(double A, double B) { return std::fabs(A - B) <= kSameCoordinate; }

bool InRange(const std::vector<TPathStep>& Steps) {
  return std::all_of(Steps.begin(), Steps.end(), [](const TPathStep& S) {
    return std::fabs(S.X) < kMaxSnappedCoordinate && std::fabs(S.Y) < kMaxSnappedCoordinate;
  });
}

// The edges Low < High on whole pixels, at least one pixel apart.
void SnapSpan(double Low, double High, double& NewLow, double& NewHigh) {
  NewLow = std::nearbyint(Low);
  NewHigh = std::nearbyint(High);
  if (NewHigh <= NewLow) NewHigh = NewLow + 1;
}

}  // namespace

double SnappedStrokeWidth(double Width) {
  if (!std::isfinite(Width) || Width < 1) return 1;
  return std::nearbyint(std::min(Width, kMaxSnappedCoordinate));
}

bool SnapStrokeToPixels(std::vector<TPathStep>& Steps, double Width) {
  if (Steps.size() > kMaxSnappedSteps || !InRange(Steps)) return false;
  // A stroke starts on the pixel edge nearest to its own and is drawn
  // SnappedStrokeWidth wide from there.
  const double half = (std::isfinite(Width) ? std::max(Width, 0.0) : 0.0) / 2;
  const double shift = SnappedStrokeWidth(Width) / 2;
  const auto snap = [&](double Centre) { return std::nearbyint(Centre - half) + shift; };
  // Which points lie on a horizontal (snap Y) or vertical (snap X) segment.
  std::vector<bool> snapX(Steps.size()), snapY(Steps.size());
  bool any = false;
  size_t start = 0, previous = 0;
  for (size_t i = 0; i < Steps.size(); ++i) {
    const TPathStep& s = Steps[i];
    if (s.Kind == TPathStep::TKind::Move) {
      start = previous = i;
      continue;
    }
    const size_t end = s.Kind == TPathStep::TKind::Close ? start : i;
    const TPathStep& a = Steps[previous];
    const TPathStep& b = Steps[end];
    if (Same(a.Y, b.Y)) snapY[previous] = snapY[end] = any = true;
    if (Same(a.X, b.X)) snapX[previous] = snapX[end] = any = true;
    previous = end;
  }
  if (!any) return false;
  for (size_t i = 0; i < Steps.size(); ++i) {
    if (snapX[i]) Steps[i].X = snap(Steps[i].X);
    if (snapY[i]) Steps[i].Y = snap(Steps[i].Y);
  }
  return true;
}

bool SnapRectangleToPixels(std::vector<TPathStep>& Steps) {
  using K = TPathStep::TKind;
  size_t corners = Steps.size();
  if (corners > 0 && Steps.back().Kind == K::Close) --corners;
  if (corners < 4 || corners > 5 || Steps[0].Kind != K::Move || !InRange(Steps)) return false;
  for (size_t i = 1; i < corners; ++i) {
    if (Steps[i].Kind != K::Line) return false;
  }
  // A fifth point may only return to the first.
  if (corners == 5 && !(Same(Steps[4].X, Steps[0].X) && Same(Steps[4].Y, Steps[0].Y))) return false;
  double left = Steps[0].X, right = left, top = Steps[0].Y, bottom = top;
  for (size_t i = 1; i < 4; ++i) {
    left = std::min(left, Steps[i].X);
    right = std::max(right, Steps[i].X);
    top = std::min(top, Steps[i].Y);
    bottom = std::max(bottom, Steps[i].Y);
  }
  if (right - left <= kSameCoordinate || bottom - top <= kSameCoordinate) return false;
  // Each side runs along one axis, from one corner to the next.
  for (size_t i = 0; i < 4; ++i) {
    const TPathStep& a = Steps[i];
    const TPathStep& b = Steps[(i + 1) % 4];
    const bool onCorner = (Same(a.X, left) || Same(a.X, right)) && (Same(a.Y, top) || Same(a.Y, bottom));
    if (!onCorner || Same(a.X, b.X) == Same(a.Y, b.Y)) return false;
  }
  double newLeft = 0, newRight = 0, newTop = 0, newBottom = 0;
  SnapSpan(left, right, newLeft, newRight);
  SnapSpan(top, bottom, newTop, newBottom);
  for (size_t i = 0; i < corners; ++i) {
    Steps[i].X = Same(Steps[i].X, left) ? newLeft : newRight;
    Steps[i].Y = Same(Steps[i].Y, top) ? newTop : newBottom;
  }
  return true;
}

}  // namespace pdf

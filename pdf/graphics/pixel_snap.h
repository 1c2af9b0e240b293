// Alignment of straight paths to the pixel grid. A line of a pixel's width
// that falls between two pixel rows is drawn as two grey rows, and a thin
// rectangle narrower than a pixel as a faint smear; moving horizontal and
// vertical edges onto whole pixels keeps such rules and borders crisp, of
// even weight, and visible however thin they are.
#pragma once

#include <cstddef>
#include <vector>

namespace pdf {

// One step of a path of straight segments, in device pixels.
struct TPathStep {
  enum class TKind { Move, Line, Close };
  TKind Kind = TKind::Move;
  double X = 0;
  double Y = 0;
};

// Longer paths are drawn as they are: grid alignment is meant for rules,
// borders and boxes, and a path of this many steps is neither.
inline constexpr size_t kMaxSnappedSteps = 64;

// The width a stroke of Width pixels is drawn with: at least one pixel, so
// that the thinnest line stays visible, and a whole number of pixels when
// its horizontal and vertical segments are aligned.
double SnappedStrokeWidth(double Width);

// Moves every horizontal segment so that a stroke of SnappedStrokeWidth(Width)
// covers whole pixel rows from the row boundary nearest to the stroke's upper
// edge, and every vertical one likewise for columns. Slanted
// segments keep their ends unless they share them with a moved segment.
// False, Steps unchanged, when there is nothing to align.
bool SnapStrokeToPixels(std::vector<TPathStep>& Steps, double Width);

// A path that is one closed axis-aligned rectangle gets its edges on whole
// pixels (the nearest ones), keeping at least one pixel in each direction. False, Steps
// unchanged, for any other path.
bool SnapRectangleToPixels(std::vector<TPathStep>& Steps);

}  // namespace pdf

// Reading order of the things a page shows, from their boxes alone: text
// read line by line down each column, the columns from left to right,
// side-by-side pieces that do not form columns (the cells of a sparse table,
// the labels beside a list's entries) row by row, and pictures where they
// stand among the lines.
#pragma once

#include <cstddef>
#include <vector>

namespace pdf {

// One thing on a page: its bounding box in the page's default user space
// (y upwards), and for text the height of its letters across its line and
// whether it is mostly of right-to-left letters.
struct TPDFReadingBox {
  double Left = 0;
  double Bottom = 0;
  double Right = 0;
  double Top = 0;
  double TextHeight = 0;
  bool Picture = false;
  bool RightToLeft = false;
};

// The indexes of Boxes in the order a reader takes them.
//
// Text boxes on one row with no more than a word gap between them (a wider
// one after a narrow label) are one line, read from left to right, or from
// right to left when most of its width is right-to-left text. A line
// comes before the lines below it that share some of its width. Of two
// lines side by side, the left one comes first when nothing spanning both
// lies between them and its column (the lines above it, each no more than a
// few line heights over the next) reaches up to the right one or runs beside
// the right one's column for at least half the longer one's height; other
// lines come from the top down. Pictures take part as lines do, so that a
// picture comes before the text it lies over or beside; one with text
// standing on it (a page's ground) parts no columns. Boxes with coordinates
// that are not finite come last, in the order given.
std::vector<size_t> ReadingOrder(const std::vector<TPDFReadingBox>& Boxes);

}  // namespace pdf

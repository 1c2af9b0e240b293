// Telling a gap between two columns of text from a wide word gap: a run that
// continues a line at a word's distance may stand in the next column, and the
// line joined across the columns would read as one sentence.
#pragma once

#include <cstddef>
#include <vector>

namespace pdf {

// A stretch along a baseline covered by a word, Left < Right.
struct TPDFInkSpan {
  double Left = 0;
  double Right = 0;
};

// The upright text on one baseline (y upwards): the size of its letters and
// the stretches its words cover, in any order.
struct TPDFInkLine {
  double Baseline = 0;
  double Size = 0;
  std::vector<TPDFInkSpan> Words;
};

// A gap between two words of Lines[Line], from the end of one to the start
// of the next, in a text reaching from Start to End whose word spacing is
// Spacing (0 when unknown).
struct TPDFLineGap {
  size_t Line = 0;
  double Left = 0;
  double Right = 0;
  double Start = 0;
  double End = 0;
  double Spacing = 0;
};

// How wide a column gap is at least, in sizes of its line and in word
// spacings of its text, and how far the text beside it reaches, in sizes and
// in words.
struct TPDFColumnGapRules {
  double MinGap = 0;
  double SpacingRatio = 0;
  double MinSide = 0;
  ptrdiff_t MinSideWords = 0;
};

// Gaps between the words of lines: the space between two columns is most of
// an em at least, and wider than the line's spaces, however justified, which
// are as wide as one another.
inline constexpr TPDFColumnGapRules kWordColumnGaps{0.8, 1.3, 5.0, 2};
// Gaps between whole runs of text: a run's box takes in the blank that may
// end it, and runs tell nothing of the spaces inside them.
inline constexpr TPDFColumnGapRules kRunColumnGaps{0.5, 0.0, 5.0, 1};

// For each gap, whether it parts two columns: it is as wide as Rules ask, the
// text reaches several ems and words to either side of it (a line of a
// column, not a table's number or a heading's), and of the lines next to it
// above and below at least three, and twice as many as have words across it,
// have a gap of their own there that begins or ends where it does.
std::vector<bool> FindColumnGaps(const std::vector<TPDFInkLine>& Lines, const std::vector<TPDFLineGap>& Gaps,
                                 const TPDFColumnGapRules& Rules);

}  // namespace pdf

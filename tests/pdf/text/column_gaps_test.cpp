// Gaps judged on made-up lines of a page: words as stretches along their baselines, 12 points apart.
#include "pdf/text/column_gaps.h"

#include <gtest/gtest.h>

#include <vector>

namespace pdf {
namespace {

// A line of size 10 at Baseline whose words start at Starts, each Width wide.
TPDFInkLine Line(double Baseline, const std::vector<double>& Starts, double Width = 20) {
  TPDFInkLine line{Baseline, 10, {}};
  for (const double start : Starts) line.Words.push_back({start, start + Width});
  return line;
}

// A line of two columns: words 20 wide every 24 from 72 to 272, the next column 12 further on.
TPDFInkLine TwoColumns(double Baseline, double ColumnGap = 12) {
  std::vector<double> starts;
  for (double x = 72; x + 20 <= 272; x += 24) starts.push_back(x);
  const double right = starts.back() + 20 + ColumnGap;
  for (double x = right; x + 20 <= right + 200; x += 24) starts.push_back(x);
  return Line(Baseline, starts);
}

// The gap of Lines[Index] that begins at Left, in the line's whole width.
TPDFLineGap GapOf(const std::vector<TPDFInkLine>& Lines, size_t Index, double Left, double Spacing = 4) {
  const std::vector<TPDFInkSpan>& words = Lines[Index].Words;
  double right = 0;
  for (const TPDFInkSpan& w : words)
    if (w.Left > Left && (right == 0 || w.Left < right)) right = w.Left;
  return {Index, Left, right, words.front().Left, words.back().Right, Spacing};
}

TEST(ColumnGaps, OnlyAGapLinedUpWithItsNeighboursPartsColumns) {
  // The middle line's gap after the word ending at 260 (the left column's edge) is judged.
  const auto stack = [](TPDFInkLine (*Make)(double), int Count) {
    std::vector<TPDFInkLine> lines;
    for (int i = 0; i < Count; ++i) lines.push_back(Make(700 - 12 * i));
    return lines;
  };
  const auto twoColumns = [](double Baseline) { return TwoColumns(Baseline); };
  const auto loose = [](double Baseline) { return TwoColumns(Baseline, 5); };
  // One column of justified lines whose wide spaces all line up.
  const auto river = [](double Baseline) { return Line(Baseline, {72, 104, 136, 168, 200, 232, 264, 296}, 20); };
  // A table whose cells, a short number after a label, stand close.
  const auto table = [](double Baseline) { return Line(Baseline, {72, 94, 116, 150}, 20); };
  struct Case {
    const char* Name;
    std::vector<TPDFInkLine> Lines;
    size_t Line;
    double Left;
    double Spacing;
    bool Parts;
  };
  std::vector<Case> cases = {
      {"a line of two columns among others", stack(twoColumns, 9), 4, 260, 4, true},
      {"the first line of two columns", stack(twoColumns, 9), 0, 260, 4, true},
      {"a gap no wider than the line's spaces", stack(twoColumns, 9), 4, 260, 10, false},
      {"a gap narrower than an em", stack(loose, 9), 4, 260, 0, false},
      {"lines of one column with their spaces lined up", stack(river, 9), 4, 252, 12, false},
      {"a short cell of a table", stack(table, 9), 4, 136, 2, false},
      {"two lines beside it only", stack(twoColumns, 3), 1, 260, 4, false},
  };
  {
    // Lines above and below reaching across the gap.
    std::vector<TPDFInkLine> lines = stack(twoColumns, 9);
    for (const size_t i : {2u, 3u, 5u, 6u}) lines[i] = Line(lines[i].Baseline, {72, 160, 248, 336, 424}, 80);
    cases.push_back({"the lines around it running on across it", lines, 4, 260, 4, false});
  }
  for (const Case& c : cases) {
    const std::vector<bool> parts = FindColumnGaps(c.Lines, {GapOf(c.Lines, c.Line, c.Left, c.Spacing)},
                                                   kWordColumnGaps);
    ASSERT_EQ(parts.size(), 1u) << c.Name;
    EXPECT_EQ(parts[0], c.Parts) << c.Name;
  }
}

}  // namespace
}  // namespace pdf

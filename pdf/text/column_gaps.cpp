#include "pdf/text/column_gaps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <numeric>

namespace pdf {

namespace {

// The lines looked at: up to this many on each side, within this many ems of the gap's baseline
// and at least half an em away from it.
constexpr size_t kNeighboursPerSide = 4;
constexpr double kNeighbourReachEm = 6.0;
constexpr double kSameLineEm = 0.5;
// A neighbour's gap is in the same place when one of its ends lies this close to the gap's (the
// columns' edges are straight) and the other this close (its lines, too, fill their columns).
constexpr double kEdgeEm = 0.25;
constexpr double kNearEm = 1.0;
// At least this many of those lines speak for a column, and twice as many as speak against it: the
// first line under a heading across the page still has its column below it.
constexpr int kMinSupport = 3;
// Lines passed over as sharing the gap's baseline count towards this bound too, so that a page of
// thousands of lines about one baseline costs each gap no more than this.
constexpr size_t kMaxVisited = 64;
// The words looked at on each side of a gap: a line of a column has fewer.
constexpr size_t kMaxSideWords = 64;
// A gap this much as wide as the one judged, and wider than the spaces beside it, ends the text
// beside it.
constexpr double kSideGapShare = 0.75;

enum class TVerdict { vNeutral, vSupports, vAgainst };

// The words of a line sorted along it, overlapping ones merged, so that their right ends ascend too.
std::vector<TPDFInkSpan> Merged(std::vector<TPDFInkSpan> Words) {
  std::sort(Words.begin(), Words.end(), [](const TPDFInkSpan& A, const TPDFInkSpan& B) { return A.Left < B.Left; });
  std::vector<TPDFInkSpan> out;
  for (const TPDFInkSpan& w : Words) {
    if (!out.empty() && w.Left <= out.back().Right)
      out.back().Right = std::max(out.back().Right, w.Right);
    else
      out.push_back(w);
  }
  return out;
}

// What a neighbouring line says of Gap: a word across its middle speaks against a column there, and
// so does a narrower gap of its own; a gap in the same place speaks for one; a wider gap, or a line
// that ends before it or starts after it, says nothing.
TVerdict Judge(const std::vector<TPDFInkSpan>& Words, const TPDFLineGap& Gap, double Size) {
  const double centre = (Gap.Left + Gap.Right) / 2.0;
  const auto after = std::partition_point(Words.begin(), Words.end(),
                                          [&](const TPDFInkSpan& W) { return W.Right <= centre; });
  if (after != Words.end() && after->Left < centre) return TVerdict::vAgainst;
  if (after == Words.begin() || after == Words.end()) return TVerdict::vNeutral;
  const double toLeft = std::abs(std::prev(after)->Right - Gap.Left), toRight = std::abs(after->Left - Gap.Right);
  if (std::min(toLeft, toRight) <= kEdgeEm * Size && std::max(toLeft, toRight) <= kNearEm * Size)
    return TVerdict::vSupports;
  const double shared = std::min(Gap.Right, after->Left) - std::max(Gap.Left, std::prev(after)->Right);
  return shared < (Gap.Right - Gap.Left) / 2.0 ? TVerdict::vAgainst : TVerdict::vNeutral;
}

// How far the text beside a gap reaches: word by word outwards from the gap, within the gap's text,
// up to a gap nearly as wide as the one judged and clearly wider than the spaces beside it; so a
// table's cell measures itself alone, not the row it stands in.
struct TSide {
  double Width = 0;
  ptrdiff_t Words = 0;
};

// A word beside a gap, by its distances from the gap's edge: to its near end and to its far end.
struct TAside {
  double Near = 0;
  double Far = 0;
};

// Words: outwards from the gap.
TSide Measure(const std::vector<TAside>& Words, double Width, const TPDFColumnGapRules& Rules) {
  if (Words.empty()) return {};
  std::vector<double> gaps;
  for (size_t i = 1; i < Words.size(); ++i) gaps.push_back(Words[i].Near - Words[i - 1].Far);
  double spacing = 0;
  if (!gaps.empty()) {
    std::vector<double> sorted = gaps;
    const auto middle = sorted.begin() + static_cast<ptrdiff_t>((sorted.size() - 1) / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    spacing = *middle;
  }
  const double parting = std::max(kSideGapShare * Width, Rules.SpacingRatio * spacing);
  TSide side{Words.front().Far, 1};
  for (size_t i = 1; i < Words.size() && gaps[i - 1] < parting; ++i, ++side.Words) side.Width = Words[i].Far;
  return side;
}

TSide SideBefore(const std::vector<TPDFInkSpan>& Words, const TPDFLineGap& Gap, const TPDFColumnGapRules& Rules) {
  auto word = std::partition_point(Words.begin(), Words.end(),
                                   [&](const TPDFInkSpan& W) { return W.Right <= Gap.Left; });
  std::vector<TAside> side;
  for (; word != Words.begin() && std::prev(word)->Left >= Gap.Start && side.size() < kMaxSideWords; --word)
    side.push_back({Gap.Left - std::prev(word)->Right, Gap.Left - std::prev(word)->Left});
  return Measure(side, Gap.Right - Gap.Left, Rules);
}

TSide SideAfter(const std::vector<TPDFInkSpan>& Words, const TPDFLineGap& Gap, const TPDFColumnGapRules& Rules) {
  auto word = std::partition_point(Words.begin(), Words.end(),
                                   [&](const TPDFInkSpan& W) { return W.Left < Gap.Right; });
  std::vector<TAside> side;
  for (; word != Words.end() && word->Right <= Gap.End && side.size() < kMaxSideWords; ++word)
    side.push_back({word->Left - Gap.Right, word->Right - Gap.Right});
  return Measure(side, Gap.Right - Gap.Left, Rules);
}

// Whether Gap is wide enough and the text on both its sides long enough for lines of two columns.
bool MayPartColumns(const std::vector<TPDFInkSpan>& Words, const TPDFLineGap& Gap, double Size,
                    const TPDFColumnGapRules& Rules) {
  const double width = Gap.Right - Gap.Left;
  if (!(width >= std::max(Rules.MinGap * Size, Rules.SpacingRatio * Gap.Spacing))) return false;
  const TSide before = SideBefore(Words, Gap, Rules), after = SideAfter(Words, Gap, Rules);
  return before.Width >= Rules.MinSide * Size && after.Width >= Rules.MinSide * Size &&
         before.Words >= Rules.MinSideWords && after.Words >= Rules.MinSideWords;
}

}  // namespace

std::vector<bool> FindColumnGaps(const std::vector<TPDFInkLine>& Lines, const std::vector<TPDFLineGap>& Gaps,
                                 const TPDFColumnGapRules& Rules) {
  std::vector<bool> result(Gaps.size(), false);
  std::vector<size_t> byBaseline(Lines.size());
  std::iota(byBaseline.begin(), byBaseline.end(), size_t{0});
  std::sort(byBaseline.begin(), byBaseline.end(),
            [&](size_t A, size_t B) { return Lines[A].Baseline < Lines[B].Baseline; });
  std::vector<size_t> rank(Lines.size());
  for (size_t r = 0; r < byBaseline.size(); ++r) rank[byBaseline[r]] = r;
  // Merged once, when a gap first looks at the line.
  std::vector<std::vector<TPDFInkSpan>> merged(Lines.size());
  std::vector<bool> isMerged(Lines.size(), false);
  const auto wordsOf = [&](size_t Line) -> const std::vector<TPDFInkSpan>& {
    if (!isMerged[Line]) {
      merged[Line] = Merged(Lines[Line].Words);
      isMerged[Line] = true;
    }
    return merged[Line];
  };

  for (size_t g = 0; g < Gaps.size(); ++g) {
    const TPDFLineGap& gap = Gaps[g];
    if (gap.Line >= Lines.size()) continue;
    const TPDFInkLine& line = Lines[gap.Line];
    const double size = line.Size;
    if (!(size > 0.0) || !MayPartColumns(wordsOf(gap.Line), gap, size, Rules)) continue;
    int support = 0, against = 0;
    // Outwards from the gap's line, below and then above.
    for (const int step : {-1, 1}) {
      size_t taken = 0, visited = 0;
      for (ptrdiff_t r = static_cast<ptrdiff_t>(rank[gap.Line]) + step;
           r >= 0 && r < static_cast<ptrdiff_t>(byBaseline.size()) && taken < kNeighboursPerSide &&
           visited < kMaxVisited;
           r += step, ++visited) {
        const size_t other = byBaseline[static_cast<size_t>(r)];
        const double distance = std::abs(Lines[other].Baseline - line.Baseline);
        if (distance > kNeighbourReachEm * size) break;
        if (distance < kSameLineEm * size) continue;
        ++taken;
        const TVerdict verdict = Judge(wordsOf(other), gap, size);
        support += verdict == TVerdict::vSupports;
        against += verdict == TVerdict::vAgainst;
      }
    }
    result[g] = support >= kMinSupport && support > 2 * against;
  }
  return result;
}

}  // namespace pdf

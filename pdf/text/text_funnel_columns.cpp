// Parting the blocks that a join through a space carried across the gap between two columns. A run
// joins the block ending a word's distance before it on its baseline, and on a page of tight
// columns that block may be the line beside it in the other column; which gaps part columns shows
// only once the page is complete, from the lines above and below.
#include <algorithm>
#include <cmath>
#include <utility>

#include "pdf/text/column_gaps.h"
#include "pdf/text/text_funnel.h"

namespace pdf {

namespace {

// Lines whose baselines lie this many ems apart at most are one line.
constexpr double kSameBaselineEm = 0.2;

bool IsBlankUnit(char16_t C) {
  return C == u' ' || C == u'\t' || C == 0xA0 || (C >= 0x2000 && C <= 0x200B) || C == 0x3000;
}

// Text set straight along a horizontal baseline, the only text whose character offsets follow it.
bool IsUpright(const TPDFTextFunnelBlock& B) {
  const double height = B.P4.Y - B.P1.Y;
  return B.TextSize > 0.0 && height > 0.0 && B.P2.X > B.P1.X && std::fabs(B.P2.Y - B.P1.Y) < 2.0 &&
         std::fabs(B.P4.X - B.P1.X) <= 0.01 * height;
}

// The stretches a block's words cover along its baseline, in the order of its text.
std::vector<TPDFInkSpan> WordsOf(const TPDFTextFunnelBlock& B) {
  std::vector<TPDFInkSpan> words;
  const size_t n = B.Text.size();
  for (size_t k = 0; k < n;) {
    if (IsBlankUnit(B.Text[k])) {
      ++k;
      continue;
    }
    const size_t start = k;
    while (k < n && !IsBlankUnit(B.Text[k])) ++k;
    const double left = B.DXoffsets[start], right = k < n ? B.DXoffsets[k] : B.P2.X;
    words.push_back({std::min(left, right), std::max(left, right)});
  }
  return words;
}

// The word spacing of a block: the lower middle of its gaps between words, 0 without any.
double WordSpacing(const std::vector<TPDFInkSpan>& Words) {
  std::vector<double> gaps;
  for (size_t i = 1; i < Words.size(); ++i) gaps.push_back(std::max(0.0, Words[i].Left - Words[i - 1].Right));
  if (gaps.empty()) return 0.0;
  const auto middle = gaps.begin() + static_cast<ptrdiff_t>((gaps.size() - 1) / 2);
  std::nth_element(gaps.begin(), middle, gaps.end());
  return *middle;
}

// Where the space a join added stands between two words, from the end of the one before (trailing
// blanks of the joined block included) to the start of the one after; none when either is missing.
bool JoinGap(const TPDFTextFunnelBlock& B, size_t Unit, double& Left, double& Right) {
  const size_t n = B.Text.size();
  if (Unit >= n || !IsBlankUnit(B.Text[Unit])) return false;
  size_t first = Unit, next = Unit + 1;
  while (first > 0 && IsBlankUnit(B.Text[first - 1])) --first;
  while (next < n && IsBlankUnit(B.Text[next])) ++next;
  if (first == 0 || next == n) return false;
  Left = B.DXoffsets[first];
  Right = B.DXoffsets[next];
  return Right > Left;
}

}  // namespace

void TPDFTextFunnel::PartColumnGaps() {
  // The upright blocks gathered into lines by baseline.
  std::vector<size_t> upright;
  for (size_t i = 0; i < FTextBlocks.size(); ++i)
    if (IsUpright(FTextBlocks[i])) upright.push_back(i);
  std::sort(upright.begin(), upright.end(),
            [&](size_t A, size_t B) { return FTextBlocks[A].P1.Y < FTextBlocks[B].P1.Y; });
  std::vector<TPDFInkLine> lines;
  std::vector<size_t> lineOf(FTextBlocks.size());
  std::vector<double> spacingOf(FTextBlocks.size(), 0.0);
  for (const size_t i : upright) {
    const TPDFTextFunnelBlock& b = FTextBlocks[i];
    if (lines.empty() || b.P1.Y - lines.back().Baseline > kSameBaselineEm * lines.back().Size)
      lines.push_back({b.P1.Y, b.TextSize, {}});
    TPDFInkLine& line = lines.back();
    line.Size = std::max(line.Size, b.TextSize);
    const std::vector<TPDFInkSpan> words = WordsOf(b);
    spacingOf[i] = WordSpacing(words);
    line.Words.insert(line.Words.end(), words.begin(), words.end());
    lineOf[i] = lines.size() - 1;
  }

  // Each space join of an upright block is a gap to judge.
  struct TCandidate {
    size_t Block, Join;
  };
  std::vector<TPDFLineGap> gaps;
  std::vector<TCandidate> candidates;
  for (const size_t i : upright) {
    const std::vector<TSpaceJoin>& joins = FHistory[i].Joins;
    for (size_t j = 0; j < joins.size(); ++j) {
      double left = 0.0, right = 0.0;
      if (!JoinGap(FTextBlocks[i], joins[j].Unit, left, right)) continue;
      const TPDFTextFunnelBlock& b = FTextBlocks[i];
      gaps.push_back({lineOf[i], left, right, b.P1.X, b.P2.X, spacingOf[i]});
      candidates.push_back({i, j});
    }
  }
  const std::vector<bool> parts = FindColumnGaps(lines, gaps, kWordColumnGaps);
  if (std::none_of(parts.begin(), parts.end(), [](bool P) { return P; })) return;

  std::vector<std::vector<size_t>> partingJoins(FTextBlocks.size());
  for (size_t c = 0; c < candidates.size(); ++c)
    if (parts[c]) partingJoins[candidates[c].Block].push_back(candidates[c].Join);

  // Every block and its history, parted where it must be, then put back in arrival order.
  std::vector<std::pair<TPDFTextFunnelBlock, TBlockHistory>> pieces;
  for (size_t i = 0; i < FTextBlocks.size(); ++i) {
    TPDFTextFunnelBlock& b = FTextBlocks[i];
    TBlockHistory& history = FHistory[i];
    const std::vector<size_t>& at = partingJoins[i];
    if (at.empty()) {
      pieces.emplace_back(std::move(b), std::move(history));
      continue;
    }
    // The piece being made: its start, attributes and place in arrival order.
    TPDFTextFunnelBlock piece;
    piece.P1 = b.P1;
    piece.P4 = b.P4;
    piece.FontName = b.FontName;
    piece.MatDump = b.MatDump;
    piece.Color = b.Color;
    piece.TextSize = b.TextSize;
    TBlockHistory pieceHistory{history.Arrival, {}};
    size_t from = 0;
    size_t nextParting = 0;
    for (size_t j = 0; j <= history.Joins.size(); ++j) {
      const bool last = j == history.Joins.size();
      if (!last && (nextParting >= at.size() || at[nextParting] != j)) {
        TSpaceJoin& kept = history.Joins[j];
        kept.Unit -= from;
        // Attributes that differed from the block's may now be the piece's.
        if (!kept.Attributes && (piece.FontName != b.FontName || piece.MatDump != b.MatDump || piece.Color != b.Color))
          kept.Attributes = std::make_unique<TRunAttributes>(TRunAttributes{b.FontName, b.MatDump, b.Color});
        pieceHistory.Joins.push_back(std::move(kept));
        continue;
      }
      const size_t end = last ? b.Text.size() : history.Joins[j].Unit;
      piece.Text = b.Text.substr(from, end - from);
      piece.DXoffsets.assign(b.DXoffsets.begin() + static_cast<ptrdiff_t>(from),
                             b.DXoffsets.begin() + static_cast<ptrdiff_t>(end));
      piece.P2 = last ? b.P2 : history.Joins[j].EndBottom;
      piece.P3 = last ? b.P3 : history.Joins[j].EndTop;
      pieces.emplace_back(std::move(piece), std::move(pieceHistory));
      if (last) break;
      const TSpaceJoin& join = history.Joins[j];
      piece = TPDFTextFunnelBlock{};
      piece.P1 = join.StartBottom;
      piece.P4 = join.StartTop;
      const bool own = join.Attributes != nullptr;
      piece.FontName = own ? join.Attributes->FontName : b.FontName;
      piece.MatDump = own ? join.Attributes->MatDump : b.MatDump;
      piece.Color = own ? join.Attributes->Color : b.Color;
      piece.TextSize = join.TextSize;
      pieceHistory = TBlockHistory{join.Arrival, {}};
      from = end + 1;
      ++nextParting;
    }
  }
  std::sort(pieces.begin(), pieces.end(),
            [](const auto& A, const auto& B) { return A.second.Arrival < B.second.Arrival; });
  FTextBlocks.clear();
  FHistory.clear();
  for (auto& [block, history] : pieces) {
    FTextBlocks.push_back(std::move(block));
    FHistory.push_back(std::move(history));
  }
  RebuildIndexes();
}

}  // namespace pdf

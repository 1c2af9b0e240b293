#include "pdf/text/reading_order.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <tuple>
#include <utility>

#include "pdf/text/column_gaps.h"

namespace pdf {

namespace {

// Boxes whose middles lie nearer than this (times the larger text height)
// share a row, so that raised and lowered letters stay in their line.
constexpr double kRowTolerance = 0.5;
// A gap up to this (times the text height) parts the words of one line; the
// space between two columns is wider.
constexpr double kWordGap = 1.0;
// A line no wider than this (times its text height) may be a list's label
// (a bullet, an item's number), which stands further from its item's text.
constexpr double kLabelWidth = 3.0;
constexpr double kLabelGap = 2.5;
// The lines of a paragraph lie no further apart than this (times the
// page's middle line height).
constexpr double kLineGap = 1.0;
// Paragraphs whose lines span this width on average (times the line height)
// are running text: its column goes on across gaps up to kColumnGap, left
// for a heading or between paragraphs.
constexpr double kColumnWidth = 12.0;
constexpr double kColumnGap = 4.0;
// Two columns at least kLongColumn line heights high run side by side when
// they share this part of the shorter one's height.
constexpr double kLongColumn = 3.0;
constexpr double kSideBySide = 0.5;
// No page reaches this far (in points); within it sums stay finite.
constexpr double kFar = 1e12;
// Beyond this many lines and pictures a page is read from the top down
// only: the order among them costs time and memory with the square of their
// number.
constexpr size_t kMaxOrdered = 4096;

// A line of text or a picture, its box measured down from the page's top.
struct TNode {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  // The text height; 0 for a picture.
  double Height = 0;
  // Parts columns and joins the lines of a column.
  bool Solid = true;
  // The smallest index of its boxes: the order they came in decides ties.
  size_t First = 0;
  // The width of its right-to-left text.
  double RightToLeftWidth = 0;
  // Its boxes from left to right.
  std::vector<size_t> Boxes;

  bool Text() const { return Height > 0; }
  double Middle() const { return (Top + Bottom) / 2; }
  double Centre() const { return (Left + Right) / 2; }
};

bool Usable(const TPDFReadingBox& B) {
  return std::fabs(B.Left) <= kFar && std::fabs(B.Right) <= kFar && std::fabs(B.Top) <= kFar &&
         std::fabs(B.Bottom) <= kFar && std::fabs(B.TextHeight) <= kFar;
}

TNode NodeOf(const TPDFReadingBox& B, size_t Index) {
  TNode n;
  n.Left = std::min(B.Left, B.Right);
  n.Right = std::max(B.Left, B.Right);
  n.Top = -std::max(B.Top, B.Bottom);
  n.Bottom = -std::min(B.Top, B.Bottom);
  if (!B.Picture) {
    // Text of no height still needs one to be measured by.
    n.Height = B.TextHeight > 0 ? B.TextHeight : n.Bottom - n.Top;
    if (!(n.Height > 0)) n.Height = std::numeric_limits<double>::min();
  }
  n.First = Index;
  n.Boxes = {Index};
  if (B.RightToLeft) n.RightToLeftWidth = n.Right - n.Left;
  return n;
}

void Extend(TNode& Line, const TNode& Box) {
  Line.Left = std::min(Line.Left, Box.Left);
  Line.Top = std::min(Line.Top, Box.Top);
  Line.Right = std::max(Line.Right, Box.Right);
  Line.Bottom = std::max(Line.Bottom, Box.Bottom);
  Line.Height = std::max(Line.Height, Box.Height);
  Line.First = std::min(Line.First, Box.First);
  Line.RightToLeftWidth += Box.RightToLeftWidth;
  Line.Boxes.insert(Line.Boxes.end(), Box.Boxes.begin(), Box.Boxes.end());
}

bool JoinsLine(const TNode& Line, const TNode& Box) {
  const double gap = Box.Left - Line.Right;
  const double height = std::max(Line.Height, Box.Height);
  return gap <= kWordGap * height || (Line.Right - Line.Left <= kLabelWidth * Line.Height && gap <= kLabelGap * height);
}

// One row's boxes, sorted from left to right, parted into lines at wide gaps and at the gaps
// between columns (Parted[k]: before box k).
void AppendRowLines(std::vector<TNode> Row, const std::vector<bool>& Parted, std::vector<TNode>& Lines) {
  // The last line of the row before takes no box of this one.
  const size_t rowStart = Lines.size();
  std::vector<double> widths;
  for (size_t k = 0; k < Row.size(); ++k) {
    const TNode& box = Row[k];
    if (Lines.size() == rowStart || Parted[k] || !JoinsLine(Lines.back(), box)) {
      Lines.push_back(box);
      widths.push_back(0);
    } else {
      Extend(Lines.back(), box);
    }
    widths.back() += box.Right - box.Left;
  }
  for (size_t i = rowStart; i < Lines.size(); ++i) {
    TNode& line = Lines[i];
    if (2 * line.RightToLeftWidth > widths[i - rowStart]) std::reverse(line.Boxes.begin(), line.Boxes.end());
  }
}

// For each box of each row (sorted from left to right), whether the gap before it parts two
// columns: columns set close together stand a word gap apart, the blank that ends a line's run
// taken in.
std::vector<std::vector<bool>> ColumnGapsOfRows(const std::vector<std::vector<TNode>>& Rows) {
  std::vector<TPDFInkLine> lines;
  std::vector<TPDFLineGap> gaps;
  std::vector<std::pair<size_t, size_t>> gapBox;
  for (size_t r = 0; r < Rows.size(); ++r) {
    const std::vector<TNode>& row = Rows[r];
    TPDFInkLine line{row.front().Middle(), 0, {}};
    double end = row.front().Right;
    for (const TNode& box : row) {
      line.Size = std::max(line.Size, box.Height);
      line.Words.push_back({box.Left, box.Right});
      end = std::max(end, box.Right);
    }
    double reach = row.front().Right;
    for (size_t k = 1; k < row.size(); ++k) {
      if (row[k].Left > reach) {
        gaps.push_back({r, reach, row[k].Left, row.front().Left, end, 0});
        gapBox.emplace_back(r, k);
      }
      reach = std::max(reach, row[k].Right);
    }
    lines.push_back(std::move(line));
  }
  const std::vector<bool> parts = FindColumnGaps(lines, gaps, kRunColumnGaps);
  std::vector<std::vector<bool>> parted(Rows.size());
  for (size_t r = 0; r < Rows.size(); ++r) parted[r].assign(Rows[r].size(), false);
  for (size_t g = 0; g < gaps.size(); ++g)
    if (parts[g]) parted[gapBox[g].first][gapBox[g].second] = true;
  return parted;
}

// The text boxes joined into lines.
std::vector<TNode> TextLines(std::vector<TNode> Boxes) {
  std::sort(Boxes.begin(), Boxes.end(), [](const TNode& A, const TNode& B) {
    return std::make_tuple(A.Middle(), A.First) < std::make_tuple(B.Middle(), B.First);
  });
  std::vector<std::vector<TNode>> rows;
  for (size_t first = 0; first < Boxes.size();) {
    const TNode& head = Boxes[first];
    size_t last = first + 1;
    while (last < Boxes.size() &&
           Boxes[last].Middle() - head.Middle() <= kRowTolerance * std::max(head.Height, Boxes[last].Height)) {
      ++last;
    }
    std::vector<TNode>& row = rows.emplace_back(
        std::make_move_iterator(Boxes.begin() + static_cast<std::ptrdiff_t>(first)),
        std::make_move_iterator(Boxes.begin() + static_cast<std::ptrdiff_t>(last)));
    std::sort(row.begin(), row.end(),
              [](const TNode& A, const TNode& B) { return std::tie(A.Left, A.First) < std::tie(B.Left, B.First); });
    first = last;
  }
  const std::vector<std::vector<bool>> parted = ColumnGapsOfRows(rows);
  std::vector<TNode> lines;
  for (size_t r = 0; r < rows.size(); ++r) AppendRowLines(std::move(rows[r]), parted[r], lines);
  return lines;
}

bool SharesWidth(const TNode& A, const TNode& B) { return std::min(A.Right, B.Right) > std::max(A.Left, B.Left); }

bool LeftOf(const TNode& A, const TNode& B) {
  return A.Right <= B.Left && std::tie(A.Left, A.Right, A.First) < std::tie(B.Left, B.Right, B.First);
}

// A picture that text stands on is the page's ground, not a figure among
// the lines.
void MarkGrounds(std::vector<TNode>& Nodes) {
  for (TNode& picture : Nodes) {
    if (picture.Text()) continue;
    picture.Solid = std::none_of(Nodes.begin(), Nodes.end(), [&](const TNode& Line) {
      const double x = Line.Centre(), y = Line.Middle();
      return Line.Text() && x > picture.Left && x < picture.Right && y > picture.Top && y < picture.Bottom;
    });
  }
}

double MiddleLineHeight(const std::vector<TNode>& Nodes) {
  std::vector<double> heights;
  for (const TNode& n : Nodes)
    if (n.Text()) heights.push_back(n.Height);
  if (heights.empty()) return 0;
  const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
  std::nth_element(heights.begin(), middle, heights.end());
  return *middle;
}

// The nearest solid node above and below each node that shares some of its
// width, kNone for none.
constexpr size_t kNone = std::numeric_limits<size_t>::max();

struct TNeighbours {
  std::vector<size_t> Up;
  std::vector<size_t> Down;
};

TNeighbours Neighbours(const std::vector<TNode>& Nodes) {
  const size_t n = Nodes.size();
  TNeighbours near{std::vector<size_t>(n, kNone), std::vector<size_t>(n, kNone)};
  for (size_t i = 0; i < n; ++i) {
    const TNode& node = Nodes[i];
    for (size_t j = 0; j < n; ++j) {
      const TNode& other = Nodes[j];
      if (j == i || !other.Solid || !SharesWidth(node, other)) continue;
      size_t& up = near.Up[i];
      size_t& down = near.Down[i];
      if (other.Middle() < node.Middle() && (up == kNone || other.Bottom > Nodes[up].Bottom)) up = j;
      if (other.Middle() > node.Middle() && (down == kNone || other.Top < Nodes[down].Top)) down = j;
    }
  }
  return near;
}

// Groups of nodes joined by links, with the mean width of their nodes.
class TPieces {
 public:
  explicit TPieces(const std::vector<TNode>& Nodes)
      : FParent(Nodes.size()), FWidth(Nodes.size()), FCount(Nodes.size(), 1) {
    for (size_t i = 0; i < Nodes.size(); ++i) {
      FParent[i] = i;
      FWidth[i] = Nodes[i].Right - Nodes[i].Left;
    }
  }
  size_t Find(size_t I) {
    while (FParent[I] != I) I = FParent[I] = FParent[FParent[I]];
    return I;
  }
  void Join(size_t A, size_t B) {
    A = Find(A);
    B = Find(B);
    if (A == B) return;
    FParent[B] = A;
    FWidth[A] += FWidth[B];
    FCount[A] += FCount[B];
  }
  double MeanWidth(size_t I) {
    I = Find(I);
    return FWidth[I] / static_cast<double>(FCount[I]);
  }

 private:
  std::vector<size_t> FParent;
  std::vector<double> FWidth;
  std::vector<size_t> FCount;
};

// How far up and down each node's column of running text reaches: from the
// node to its nearest solid neighbour above (below) and on from there, as
// long as the gap between two lines is one of a column's. The lines of a
// table, a form or a chart are no column: read across its rows, their
// cells keep together.
struct TColumns {
  std::vector<double> UpTop;
  std::vector<double> DownBottom;
};

TColumns Columns(const std::vector<TNode>& Nodes, const std::vector<size_t>& ByMiddle, double LineHeight) {
  const size_t n = Nodes.size();
  const TNeighbours near = Neighbours(Nodes);
  const auto gap = [&](size_t Upper, size_t Lower) { return Nodes[Lower].Top - Nodes[Upper].Bottom; };
  TPieces pieces(Nodes);
  for (size_t i = 0; i < n; ++i)
    if (near.Up[i] != kNone && gap(near.Up[i], i) <= kLineGap * LineHeight) pieces.Join(i, near.Up[i]);
  const auto linked = [&](size_t Upper, size_t Lower) {
    const double g = gap(Upper, Lower);
    return g <= kLineGap * LineHeight ||
           (g <= kColumnGap * LineHeight && pieces.MeanWidth(Upper) >= kColumnWidth * LineHeight &&
            pieces.MeanWidth(Lower) >= kColumnWidth * LineHeight);
  };
  TColumns c{std::vector<double>(n), std::vector<double>(n)};
  for (const size_t i : ByMiddle) {
    const size_t up = near.Up[i];
    c.UpTop[i] = up != kNone && linked(up, i) ? std::min(Nodes[i].Top, c.UpTop[up]) : Nodes[i].Top;
  }
  for (auto it = ByMiddle.rbegin(); it != ByMiddle.rend(); ++it) {
    const size_t down = near.Down[*it];
    c.DownBottom[*it] = down != kNone && linked(*it, down) ? std::max(Nodes[*it].Bottom, c.DownBottom[down])
                                                           : Nodes[*it].Bottom;
  }
  return c;
}

// Which node comes before which: one bit per ordered pair.
class TPrecedence {
 public:
  explicit TPrecedence(size_t Count) : FWords((Count + 63) / 64), FBits(Count * FWords, 0) {}
  void Set(size_t A, size_t B) { FBits[A * FWords + B / 64] |= uint64_t{1} << (B % 64); }
  // Calls Visit with every node that comes after A.
  template <class F>
  void ForEachAfter(size_t A, F Visit) const {
    for (size_t w = 0; w < FWords; ++w) {
      for (uint64_t bits = FBits[A * FWords + w]; bits != 0; bits &= bits - 1)
        Visit(w * 64 + static_cast<size_t>(std::countr_zero(bits)));
    }
  }

 private:
  size_t FWords;
  std::vector<uint64_t> FBits;
};

// Of two nodes that share some width, whether A comes first.
bool Above(const TNode& A, const TNode& B) {
  if (A.Text() && B.Text()) {
    return std::make_tuple(A.Middle(), A.Left, A.First) < std::make_tuple(B.Middle(), B.Left, B.First);
  }
  // Text goes before a picture only when it lies wholly above the picture's
  // top: text the picture reaches down to is drawn over it.
  if (A.Text()) return A.Bottom <= B.Top;
  if (B.Text()) return !(B.Bottom <= A.Top);
  // A picture painted over another keeps the order they were painted in.
  const bool overlap = std::min(A.Bottom, B.Bottom) > std::max(A.Top, B.Top);
  if (overlap || A.Top == B.Top) return A.First < B.First;
  return A.Top < B.Top;
}

class TOrderBuilder {
 public:
  explicit TOrderBuilder(const std::vector<TNode>& Nodes) : FNodes(Nodes), FAfter(Nodes.size()) {
    FByMiddle.resize(Nodes.size());
    for (size_t i = 0; i < Nodes.size(); ++i) FByMiddle[i] = i;
    std::sort(FByMiddle.begin(), FByMiddle.end(), [&](size_t A, size_t B) {
      return std::make_tuple(Nodes[A].Middle(), A) < std::make_tuple(Nodes[B].Middle(), B);
    });
    FLineHeight = MiddleLineHeight(Nodes);
    FColumns = Columns(Nodes, FByMiddle, FLineHeight);
    for (size_t p = 0; p < Nodes.size(); ++p) LinkFrom(p);
  }
  const TPrecedence& After() const { return FAfter; }

 private:
  // Left of B, A's column reaches up to B's height, or runs beside B's.
  bool Reaches(size_t A, size_t B) const {
    if (FColumns.UpTop[A] <= FNodes[B].Bottom) return true;
    const double topA = FColumns.UpTop[A], bottomA = FColumns.DownBottom[A];
    const double topB = FColumns.UpTop[B], bottomB = FColumns.DownBottom[B];
    const double shorter = std::min(bottomA - topA, bottomB - topB);
    const double shared = std::min(bottomA, bottomB) - std::max(topA, topB);
    return shorter >= kLongColumn * FLineHeight && shared >= kSideBySide * shorter;
  }

  // Reach: the furthest right end of a solid node between A and B that
  // shares A's width; B lies beyond it when nothing spans both.
  void Link(size_t A, size_t B, double Reach) {
    const TNode& a = FNodes[A];
    const TNode& b = FNodes[B];
    if (SharesWidth(a, b)) {
      if (Above(a, b)) FAfter.Set(A, B);
    } else if (LeftOf(a, b) && !(Reach > b.Left) && Reaches(A, B)) {
      FAfter.Set(A, B);
    }
  }

  // Links the node at position P of the middle order to every other.
  void LinkFrom(size_t P) {
    const size_t a = FByMiddle[P];
    const TNode& node = FNodes[a];
    double reach = -kFar * 2;
    const auto take = [&](size_t C) {
      const TNode& c = FNodes[C];
      if (c.Solid && c.Middle() != node.Middle() && c.Left < node.Right) reach = std::max(reach, c.Right);
    };
    // Downwards: the nodes between come in as B moves past their middles.
    for (size_t q = P + 1, k = P + 1; q < FByMiddle.size(); ++q) {
      const size_t b = FByMiddle[q];
      for (; k < q && FNodes[FByMiddle[k]].Middle() < FNodes[b].Middle(); ++k) take(FByMiddle[k]);
      Link(a, b, reach);
    }
    reach = -kFar * 2;
    for (size_t q = P, k = P; q-- > 0;) {
      const size_t b = FByMiddle[q];
      for (; k > q + 1 && FNodes[FByMiddle[k - 1]].Middle() > FNodes[b].Middle(); --k) take(FByMiddle[k - 1]);
      Link(a, b, reach);
    }
  }

  const std::vector<TNode>& FNodes;
  std::vector<size_t> FByMiddle;
  double FLineHeight = 0;
  TColumns FColumns;
  TPrecedence FAfter;
};

// The nodes in an order that keeps every precedence, the highest (then the
// leftmost) of those free to come taken first. Where precedences go round
// in a circle the highest node left is taken as if it were free.
std::vector<size_t> Sorted(const std::vector<TNode>& Nodes, const TPrecedence* After) {
  const size_t n = Nodes.size();
  std::vector<size_t> pending(n, 0);
  if (After != nullptr) {
    for (size_t a = 0; a < n; ++a) After->ForEachAfter(a, [&](size_t B) { ++pending[B]; });
  }
  const auto later = [&](size_t A, size_t B) {
    return std::tie(Nodes[A].Top, Nodes[A].Left, Nodes[A].First) >
           std::tie(Nodes[B].Top, Nodes[B].Left, Nodes[B].First);
  };
  std::priority_queue<size_t, std::vector<size_t>, decltype(later)> free(later);
  for (size_t i = 0; i < n; ++i)
    if (pending[i] == 0) free.push(i);
  std::vector<bool> done(n, false);
  std::vector<size_t> order;
  order.reserve(n);
  while (order.size() < n) {
    size_t next = n;
    if (!free.empty()) {
      next = free.top();
      free.pop();
    } else {
      for (size_t i = 0; i < n; ++i)
        if (!done[i] && (next == n || later(next, i))) next = i;
    }
    done[next] = true;
    order.push_back(next);
    if (After == nullptr) continue;
    After->ForEachAfter(next, [&](size_t B) {
      if (!done[B] && --pending[B] == 0) free.push(B);
    });
  }
  return order;
}

}  // namespace

std::vector<size_t> ReadingOrder(const std::vector<TPDFReadingBox>& Boxes) {
  std::vector<TNode> texts, nodes;
  std::vector<size_t> unusable;
  for (size_t i = 0; i < Boxes.size(); ++i) {
    if (!Usable(Boxes[i]))
      unusable.push_back(i);
    else if (Boxes[i].Picture)
      nodes.push_back(NodeOf(Boxes[i], i));
    else
      texts.push_back(NodeOf(Boxes[i], i));
  }
  std::vector<TNode> lines = TextLines(std::move(texts));
  nodes.insert(nodes.begin(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
  std::vector<size_t> order;
  if (nodes.size() <= kMaxOrdered) {
    MarkGrounds(nodes);
    const TOrderBuilder precedence(nodes);
    order = Sorted(nodes, &precedence.After());
  } else {
    order = Sorted(nodes, nullptr);
  }
  std::vector<size_t> result;
  result.reserve(Boxes.size());
  for (const size_t i : order) result.insert(result.end(), nodes[i].Boxes.begin(), nodes[i].Boxes.end());
  result.insert(result.end(), unusable.begin(), unusable.end());
  return result;
}

}  // namespace pdf

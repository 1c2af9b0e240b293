// The three written forms of a filled funnel: text-run lines, raw text and the character layout.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numeric>

#include "pdf/core/numbers.h"
#include "pdf/text/text_funnel.h"
#include "pdf/text/text_run_line.h"
#include "platform/runtime/bidi.h"

namespace pdf {

namespace {

constexpr char16_t kLineEnd[] = u"\r\n";

// Bounds of the character layout, which takes its size from page numbers: a page 200 inches wide at
// one point per column needs 15400 columns.
constexpr double kMaxLineLen = 65536;
constexpr double kMaxRow = 100000;
// Columns far off the line are dropped anyway; the bound keeps them in 64 bits.
constexpr double kMaxColumn = 1e15;

// Row claims of the adjacency grouping, one per integer Top.
constexpr int32_t kRowClaims = 10000;
constexpr int32_t kMaxAnchorHeight = 175;
constexpr int64_t kNoAnchorDistance = 9999;

bool CompareBlocksTopLeft(const TPDFTextFunnelBlock* A, const TPDFTextFunnelBlock* B) {
  return A->Top != B->Top ? A->Top < B->Top : A->Left < B->Left;
}

bool CompareBlocksLeftTop(const TPDFTextFunnelBlock* A, const TPDFTextFunnelBlock* B) {
  return A->Left != B->Left ? A->Left < B->Left : A->Top < B->Top;
}

bool CompareLinesTop(const TPDFLineInfo& A, const TPDFLineInfo& B) { return A.Top < B.Top; }

// Each byte becomes the unit of the same value: names and colours are not decoded through any code
// page.
std::u16string BytesAsUnits(const std::string& Bytes) {
  std::u16string out;
  out.reserve(Bytes.size());
  for (const char c : Bytes) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

void AppendNumber(std::u16string& Out, double Value, int Decimals) {
  for (const char c : PDFFloatToStr(Value, Decimals)) Out += static_cast<char16_t>(c);
}

// Blocks hold their units left to right by position; right-to-left text is
// written in reading order. Items follow their units.
template <class T>
std::vector<T> InReadingOrder(const std::vector<int32_t>& Order, const std::vector<T>& Items) {
  if (Order.size() != Items.size()) return Items;
  std::vector<T> ordered;
  ordered.reserve(Items.size());
  for (const int32_t index : Order) ordered.push_back(Items[static_cast<size_t>(index)]);
  return ordered;
}

std::u16string ReadingText(const std::u16string& Text) {
  const std::vector<int32_t> order = platform::VisualToLogicalOrder(Text);
  if (order.size() != Text.size()) return Text;
  std::u16string ordered;
  ordered.reserve(Text.size());
  for (const int32_t index : order) ordered += Text[static_cast<size_t>(index)];
  return ordered;
}

// Roughly what a line's ten numbers and its separators take, and one width.
constexpr size_t kCSVLineNumbers = 96;
constexpr size_t kCSVWidthChars = 8;

double RoundClamped(double V, double Limit) {
  if (std::isnan(V)) return 0;
  return std::clamp(std::nearbyint(V), -Limit, Limit);
}

}  // namespace

void TPDFTextFunnel::OrderForOutput() {
  UpdateSList();
  if (FSortBlocks) std::stable_sort(SList.begin(), SList.end(), CompareBlocksTopLeft);
}

TPDFDoublePoint TPDFTextFunnel::OutputPoint(const TPDFDoublePoint& P) const {
  TPDFDoublePoint out{P.X * FScale, P.Y * FScale};
  if (FOrigin == 2 || FOrigin == 3) out.X = FPageWidth - out.X;
  if (FOrigin == 1 || FOrigin == 2) out.Y = FPageHeight - out.Y;
  return out;
}

void TPDFTextFunnel::AppendCSVLine(std::u16string& Out, const TPDFTextFunnelBlock& B) const {
  TPDFTextRunLine line;
  line.FontName = BytesAsUnits(B.FontName);
  line.Color = BytesAsUnits(B.Color);
  line.TextSize = B.TextSize;
  line.Corners[0] = OutputPoint(B.P1);
  line.Corners[1] = OutputPoint(B.P2);
  line.Corners[2] = OutputPoint(B.P3);
  line.Corners[3] = OutputPoint(B.P4);
  line.Text = ReadingText(B.Text);
  AppendTextRunLine(Out, line);
}

// Each unit's width is the distance to the next unit's start; the last one's runs to the block's
// end.
void TPDFTextFunnel::AppendWidthsLine(std::u16string& Out, const TPDFTextFunnelBlock& B) const {
  const std::vector<double>& d = B.DXoffsets;
  std::vector<double> widths(d.size());
  for (size_t k = 0; k < d.size(); ++k) widths[k] = ((k + 1 < d.size() ? d[k + 1] : B.P3.X) - d[k]) * FScale;
  if (d.size() == B.Text.size()) widths = InReadingOrder(platform::VisualToLogicalOrder(B.Text), widths);
  for (size_t k = 0; k < widths.size(); ++k) {
    if (k > 0) Out += u',';
    AppendNumber(Out, widths[k], 4);
  }
  Out += kLineEnd;
}

std::u16string TPDFTextFunnel::GetCSV() {
  OrderForOutput();
  // Sized once from the texts and a line's numbers: a page's lines grown
  // into a string doubled on the way would copy them, and take fresh memory,
  // at every doubling.
  size_t expected = 0;
  for (const TPDFTextFunnelBlock* b : SList) {
    expected += b->FontName.size() + b->Color.size() + b->Text.size() + kCSVLineNumbers;
    if (FOutputWidths) expected += b->DXoffsets.size() * kCSVWidthChars;
  }
  std::u16string out;
  out.reserve(expected);
  for (const TPDFTextFunnelBlock* b : SList) {
    AppendCSVLine(out, *b);
    if (FOutputWidths) AppendWidthsLine(out, *b);
  }
  return out;
}

std::u16string TPDFTextFunnel::GetRawText() {
  OrderForOutput();
  std::u16string out;
  for (const TPDFTextFunnelBlock* b : SList) {
    AppendTextRunText(out, ReadingText(b->Text));
    out += kLineEnd;
  }
  return out;
}

void TPDFTextFunnel::SetTokenAdjacency() {
  UpdateSList();
  std::stable_sort(SList.begin(), SList.end(), CompareBlocksLeftTop);
  std::vector<int32_t> claims(kRowClaims, -1);
  std::vector<TPDFIntPair> anchors;
  for (size_t i = 0; i < SList.size(); ++i) {
    const TPDFTextFunnelBlock& b = *SList[i];
    if (b.Height > kMaxAnchorHeight) continue;
    int32_t claimed = 0;
    for (int32_t r = std::max(b.Top, 0); r <= std::min(b.Bottom, kRowClaims - 1); ++r) {
      if (claims[static_cast<size_t>(r)] != -1) continue;
      claims[static_cast<size_t>(r)] = static_cast<int32_t>(i);
      ++claimed;
    }
    if (claimed > 0 && claimed > b.Height / 2.0) anchors.push_back({b.VCentre, static_cast<int32_t>(i)});
  }
  LinkChains(anchors);
  for (size_t i = 0; i < SList.size(); ++i) {
    const TPDFTextFunnelBlock& b = *SList[i];
    if (b.RightLine != -1) SList[static_cast<size_t>(b.RightLine)]->LeftLine = static_cast<int32_t>(i);
    if (b.DownLine != -1) SList[static_cast<size_t>(b.DownLine)]->UpLine = static_cast<int32_t>(i);
  }
}

// Each block joins the row of the anchor nearest to it by vertical centre (the earliest anchor
// among equally near ones) when it starts right of that row's end.
void TPDFTextFunnel::LinkChains(const std::vector<TPDFIntPair>& Anchors) {
  std::map<int32_t, size_t> firstByCentre;  // centre -> earliest anchor with it
  for (size_t a = 0; a < Anchors.size(); ++a) firstByCentre.emplace(Anchors[a].VCentre, a);
  // Only the first anchor of each centre is ever chosen, and it chooses itself, so it heads its row
  // and every block added to a row arrives alone: the row's end is known without walking it.
  std::vector<size_t> rowEnd(SList.size());
  std::iota(rowEnd.begin(), rowEnd.end(), size_t{0});
  for (size_t i = 0; i < SList.size(); ++i) {
    TPDFTextFunnelBlock& b = *SList[i];
    size_t best = Anchors.size();
    int64_t bestDistance = kNoAnchorDistance;
    const auto consider = [&](std::map<int32_t, size_t>::const_iterator It) {
      const int64_t distance = std::abs(int64_t{It->first} - b.VCentre);
      if (distance < bestDistance || (distance == bestDistance && best < Anchors.size() && It->second < best)) {
        bestDistance = distance;
        best = It->second;
      }
    };
    const auto above = firstByCentre.lower_bound(b.VCentre);
    if (above != firstByCentre.end()) consider(above);
    if (above != firstByCentre.begin()) consider(std::prev(above));
    if (best == Anchors.size()) continue;
    const size_t anchor = static_cast<size_t>(Anchors[best].Index);
    if (anchor == i) continue;
    const size_t e = rowEnd[anchor];
    TPDFTextFunnelBlock& end = *SList[e];
    if (int64_t{end.Right} >= int64_t{b.Left} + 5) continue;
    end.RightLine = static_cast<int32_t>(i);
    b.LeftLine = static_cast<int32_t>(e);
    rowEnd[anchor] = i;
  }
}

std::u16string TPDFTextFunnel::CreateTextLines() {
  const double width = std::trunc(FPageWidth / FHorzScaleFactor) + 1000;
  const size_t lineLen = static_cast<size_t>(std::clamp(std::isnan(width) ? 0.0 : width, 0.0, kMaxLineLen));
  std::vector<TPDFLineInfo> lines;
  for (size_t i = 0; i < SList.size(); ++i) {
    SList[i]->Used = false;
    if (SList[i]->LeftLine == -1) lines.push_back({static_cast<int32_t>(i), SList[i]->Top});
  }
  std::stable_sort(lines.begin(), lines.end(), CompareLinesTop);
  std::u16string out;
  std::vector<char16_t> buffer(lineLen, u' ');
  double currentRow = 1;
  for (const TPDFLineInfo& line : lines) {
    const double row = RoundClamped(SList[static_cast<size_t>(line.Index)]->Top / FVertScaleFactor, kMaxRow);
    if (currentRow < row) {
      for (double r = currentRow + 1; r < row; ++r) out += kLineEnd;
      currentRow = row;
    }
    LayOutLine(line, buffer);
    size_t used = buffer.size();
    while (used > 0 && buffer[used - 1] <= u' ') --used;
    out.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(used));
    out += kLineEnd;
    ++currentRow;
    std::fill(buffer.begin(), buffer.end(), u' ');
  }
  return out;
}

// One row: each block's text at its column, pushed right past the previous block's text, with one
// blank column between texts that do not touch.
void TPDFTextFunnel::LayOutLine(const TPDFLineInfo& Line, std::vector<char16_t>& Buffer) {
  int64_t lastCol = -1;
  double lastRight = -1;
  int32_t g = Line.Index;
  // Links come from SetTokenAdjacency, which never loops; the step count still bounds a walk over
  // links that were changed since.
  for (size_t steps = 0; g >= 0 && static_cast<size_t>(g) < SList.size() && steps < SList.size(); ++steps) {
    TPDFTextFunnelBlock& b = *SList[static_cast<size_t>(g)];
    auto col = static_cast<int64_t>(RoundClamped(b.Left / FHorzScaleFactor, kMaxColumn));
    if (col <= lastCol + 1) col = b.Height / FHorzScaleFactor >= b.Left - lastRight ? lastCol + 1 : lastCol + 2;
    if (!b.Used) {
      for (size_t k = 1; k <= b.Text.size(); ++k) {
        const int64_t at = col + static_cast<int64_t>(k);
        if (at >= 0 && at < static_cast<int64_t>(Buffer.size())) Buffer[static_cast<size_t>(at)] = b.Text[k - 1];
      }
      lastCol = col + static_cast<int64_t>(b.Text.size());
      b.Used = true;
    }
    lastRight = b.Right;
    g = b.RightLine;
  }
}

}  // namespace pdf

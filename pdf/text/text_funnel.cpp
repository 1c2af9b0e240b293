// Collecting runs into blocks: the drop filters, the two join passes and the integer edges of the
// output order.
#include "pdf/text/text_funnel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "pdf/core/numbers.h"
#include "pdf/core/unicode_transcoders.h"
#include "platform/runtime/checked_number.h"

namespace pdf {

namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

// A page with thousands of blocks ending within one run's reach of its baseline is hostile: the
// join and overlap searches look at this many blocks of the index and then give up, so that a run
// costs at most this much.
constexpr int kMaxCandidates = 256;

// Rounded edges stay far enough inside 32 bits that their differences and centres never overflow.
constexpr double kEdgeLimit = 1 << 29;

bool IsFinite(const TPDFDoublePoint& P) { return std::isfinite(P.X) && std::isfinite(P.Y); }

double Distance(const TPDFDoublePoint& A, const TPDFDoublePoint& B) {
  const double dx = A.X - B.X, dy = A.Y - B.Y;
  return std::sqrt(dx * dx + dy * dy);
}

// Widens a search range so that values the exact tests accept are never cut off by the rounding of
// the range's own bounds.
double Slack(double Centre, double Reach) { return 1e-9 * (std::fabs(Centre) + std::fabs(Reach)) + 1e-300; }

std::string MatrixKey(const TPDFXForm& M) {
  return PDFFloatToStr(M.eM11, 4) + PDFFloatToStr(M.eM12, 4) + PDFFloatToStr(M.eM21, 4) + PDFFloatToStr(M.eM22, 4);
}

bool OnlyBlanks(const std::u16string& Text) {
  return std::all_of(Text.begin(), Text.end(), [](char16_t C) { return C == u' '; });
}

bool InsideArea(const TPDFDoublePoint& P, double Left, double Top, double Width, double Height) {
  return Left < P.X && P.X < Left + Width && Top - Height < P.Y && P.Y < Top;
}

template <class TCorners>
bool CornersInArea(const TCorners& B, double Left, double Top, double Width, double Height, bool Partial) {
  const TPDFDoublePoint corners[] = {B.P1, B.P2, B.P3, B.P4};
  const auto inside = [&](const TPDFDoublePoint& P) { return InsideArea(P, Left, Top, Width, Height); };
  return Partial ? std::any_of(std::begin(corners), std::end(corners), inside)
                 : std::all_of(std::begin(corners), std::end(corners), inside);
}

std::string ImageToText(const TPDFTextFunnelImage& Image) {
  const std::string name = Image.XObjectName.empty() ? std::string() : Image.XObjectName.substr(1);
  return name + ' ' + PDFFloatToStr(Image.P1.X, 2) + ' ' + PDFFloatToStr(Image.P1.Y, 2) + ' ' +
         PDFFloatToStr(std::fabs(Image.P2.X - Image.P1.X), 2) + ' ' +
         PDFFloatToStr(std::fabs(Image.P3.Y - Image.P1.Y), 2);
}

}  // namespace

// One run in page space, as AddText prepares it for the filters and the join.
struct TPDFTextFunnel::TRun {
  const std::u16string& Text;
  const std::string& Color;
  const std::string& FontName;
  double TextSize = 0.0;
  std::string MatDump;
  TPDFDoublePoint Q1, Q2, Q3, Q4, Centre;
  std::vector<double> Offsets;  // page-space x of each UTF-16 unit
};

// The blocks on a run's line that lie before its start, seen along the run's baseline: position 0
// is the run's start, positions grow in reading direction. Only the two last centres are kept; that
// is enough to tell whether some block other than a given one lies between that block's end and
// the run.
struct TPDFTextFunnel::TLineBefore {
  bool Known = false;  // false when the run gives no direction to measure along
  TPDFDoublePoint Start, Along;
  double Last = -std::numeric_limits<double>::infinity(), SecondLast = Last;
  size_t LastBlock = kNone;

  double Position(const TPDFDoublePoint& P) const { return (P.X - Start.X) * Along.X + (P.Y - Start.Y) * Along.Y; }
  void Take(double Centre, size_t Block) {
    if (Centre > Last) {
      SecondLast = Last;
      Last = Centre;
      LastBlock = Block;
    } else if (Centre > SecondLast) {
      SecondLast = Centre;
    }
  }
  // A block whose centre lies after B's end and before the run shows between them; joining across
  // it would make the joined block cover it.
  bool Separates(size_t Block, const TPDFTextFunnelBlock& B) const {
    return Known && (Block == LastBlock ? SecondLast : Last) > Position(B.P2);
  }
};

TPDFTextFunnel::TPDFTextFunnel() = default;

void TPDFTextFunnel::Clear() {
  FTextBlocks.clear();
  FImages.clear();
  SList.clear();
  FEndIndex.clear();
  FEndEntries.clear();
  FStartIndex.clear();
  FMaxBoxHeight = 0.0;
  FHistory.clear();
  FNextArrival = 0;
  FHasNewJoins = false;
}

void TPDFTextFunnel::SetArea(double Left, double Top, double Width, double Height) {
  FHasArea = true;
  FAreaLeft = Left;
  FAreaTop = Top;
  FAreaRight = Left + Width;
  FAreaBottom = Top - Height;
}

void TPDFTextFunnel::AddText(const TPDFXForm& Mat, const std::u16string& Text, const std::string& Color,
                             const std::string& FontName, double TextSize, double X, double Y, double Width,
                             double Height, std::span<const double> DX) {
  // A run without text or without a place on the page cannot be written out.
  if (Text.empty() || !std::isfinite(TextSize)) return;
  TRun r{Text, Color, FontName, TextSize, {}, {}, {}, {}, {}, {}, {}};
  r.Q1 = TransformPoint(Mat, {X, Y});
  r.Q2 = TransformPoint(Mat, {X + Width, Y});
  r.Q3 = TransformPoint(Mat, {X + Width, Y + Height});
  r.Q4 = TransformPoint(Mat, {X, Y + Height});
  r.Centre = TransformPoint(Mat, {X + Width / 2.0, Y + Height / 2.0});
  if (!IsFinite(r.Q1) || !IsFinite(r.Q2) || !IsFinite(r.Q3) || !IsFinite(r.Q4) || !IsFinite(r.Centre)) return;
  // Units beyond the end of DX start where the last listed one does.
  const auto dxAt = [&](size_t K) { return K < DX.size() ? DX[K] : (DX.empty() ? X : DX.back()); };
  r.Offsets.resize(Text.size());
  for (size_t k = 0; k < Text.size(); ++k) {
    r.Offsets[k] = (dxAt(k) - dxAt(0)) * Mat.eM11 + r.Q1.X;
    if (!std::isfinite(r.Offsets[k])) return;
  }

  if (FHasArea && !InArea(r.Q1)) return;
  if (FIgnoreOverlaps && Overlaps(r)) return;
  r.MatDump = KeyOf(Mat);
  // The output order points into the blocks, which are about to change.
  SList.clear();
  const TJoin join = FMatch ? FindJoin(r) : TJoin{};
  const bool startsBlock = join.Kind == TJoinKind::jkNone || (join.Kind == TJoinKind::jkSpace && FSplitWords);
  if (startsBlock)
    NewBlock(r);
  else
    JoinBlock(join, r);
  FMatch = true;
}

bool TPDFTextFunnel::AttributesAgree(const TPDFTextFunnelBlock& B, const TRun& R) const {
  return (FIgnoreFont || B.FontName == R.FontName) && (FIgnoreColor || B.Color == R.Color) &&
         (FIgnoreBlocks || B.MatDump == R.MatDump);
}

bool TPDFTextFunnel::InArea(const TPDFDoublePoint& S) const {
  return FAreaLeft <= S.X && S.X <= FAreaRight && FAreaBottom <= S.Y && S.Y <= FAreaTop;
}

bool TPDFTextFunnel::Overlaps(const TRun& R) const {
  if (OnlyBlanks(R.Text)) return true;
  const TPDFDoublePoint& c = R.Centre;
  // A block containing C starts at most FMaxBoxHeight below it; the nearest starts are looked at
  // first.
  const double low = c.Y - FMaxBoxHeight - Slack(c.Y, FMaxBoxHeight);
  auto it = FStartIndex.upper_bound(c.Y);
  for (int visited = 0; it != FStartIndex.begin() && visited < kMaxCandidates; ++visited) {
    --it;
    if (it->first < low) break;
    const TPDFTextFunnelBlock& b = FTextBlocks[it->second];
    if (b.P1.X <= c.X && c.X <= b.P3.X && b.P1.Y <= c.Y && c.Y <= b.P3.Y) return true;
  }
  return false;
}

// Both passes at once over the blocks whose end lies near the run's start: the first block in
// arrival order that pass 1 accepts wins, otherwise the first that pass 2 accepts.
TPDFTextFunnel::TJoin TPDFTextFunnel::FindJoin(const TRun& R) const {
  const double size = R.TextSize;
  // Distances are never negative: with no positive size no block is near enough.
  if (!(size > 0.0)) return {};
  const TPDFDoublePoint& s = R.Q1;
  const double reach = std::max(size / 10.0, std::min(2.0, size));
  const double slack = Slack(s.Y, reach);
  // Newest blocks first: on one baseline they are the likely partners, and they are the ones a
  // cut-off search must not miss.
  const auto first = FEndIndex.lower_bound(s.Y - reach - slack);
  auto it = FEndIndex.upper_bound(s.Y + reach + slack);
  size_t first1 = kNone, first2 = kNone;
  // Looked up once, when the first partner turns up.
  TLineBefore line;
  bool lineLooked = false;
  for (int visited = 0; it != first && visited < kMaxCandidates; ++visited) {
    --it;
    const size_t i = it->second;
    if (i > first1) continue;
    const TPDFTextFunnelBlock& b = FTextBlocks[i];
    if (!AttributesAgree(b, R)) continue;
    const double d = Distance(b.P2, s);
    const bool within = b.P1.X < s.X && s.X < b.P2.X && s.Y == b.P2.Y;
    const bool pass1 = (within ? 0.0 : d) < size / 10.0;
    if (!pass1 && !(i < first2 && std::fabs(b.P2.Y - s.Y) < 2.0 && d < size)) continue;
    if (!lineLooked) {
      line = LineBefore(R);
      lineLooked = true;
    }
    if (line.Separates(i, b)) continue;
    (pass1 ? first1 : first2) = i;
  }
  if (first1 != kNone) return {TJoinKind::jkPass1, first1};
  if (first2 == kNone) return {};
  const double d = Distance(FTextBlocks[first2].P2, s);
  const bool direct = d < (FWordGap / 0.7) * size * 0.15;
  return {direct ? TJoinKind::jkDirect : TJoinKind::jkSpace, first2};
}

TPDFTextFunnel::TLineBefore TPDFTextFunnel::LineBefore(const TRun& R) const {
  TLineBefore line;
  line.Start = R.Q1;
  // The reading direction is the run's own; a run of no width takes it from its upright side.
  TPDFDoublePoint along{R.Q2.X - R.Q1.X, R.Q2.Y - R.Q1.Y};
  if (along.X == 0.0 && along.Y == 0.0) along = {R.Q4.Y - R.Q1.Y, R.Q1.X - R.Q4.X};
  const double length = std::hypot(along.X, along.Y);
  if (!(length > 0.0) || !std::isfinite(length)) return line;
  line.Along = {along.X / length, along.Y / length};
  line.Known = true;
  // Across the line: the run's extent and every block's, measured on the upright side.
  const TPDFDoublePoint up{-line.Along.Y, line.Along.X};
  const auto across = [&](const TPDFDoublePoint& P) { return (P.X - R.Q1.X) * up.X + (P.Y - R.Q1.Y) * up.Y; };
  const auto span = [&](const TPDFDoublePoint(&P)[4]) {
    std::pair<double, double> s{across(P[0]), across(P[0])};
    for (const TPDFDoublePoint& p : P) s = {std::min(s.first, across(p)), std::max(s.second, across(p))};
    return s;
  };
  const auto run = span({R.Q1, R.Q2, R.Q3, R.Q4});
  const double runHeight = run.second - run.first;
  if (!(runHeight > 0.0)) return line;

  // An upright block sharing the run's line starts between one box height below the run and the
  // run's top; the nearest starts are looked at first.
  const double top = std::max({R.Q1.Y, R.Q2.Y, R.Q3.Y, R.Q4.Y});
  const double bottom = std::min({R.Q1.Y, R.Q2.Y, R.Q3.Y, R.Q4.Y}) - FMaxBoxHeight;
  const double low = bottom - Slack(bottom, FMaxBoxHeight);
  auto it = FStartIndex.upper_bound(top + Slack(top, FMaxBoxHeight));
  for (int visited = 0; it != FStartIndex.begin() && visited < kMaxCandidates; ++visited) {
    --it;
    if (it->first < low) break;
    const TPDFTextFunnelBlock& b = FTextBlocks[it->second];
    const auto block = span({b.P1, b.P2, b.P3, b.P4});
    // On the same line: the two overlap across by more than half the lower of them, which keeps
    // the neighbouring lines of tightly set text out.
    const double overlap = std::min(run.second, block.second) - std::max(run.first, block.first);
    if (!(overlap > 0.5 * std::min(runHeight, block.second - block.first))) continue;
    const double centre = line.Position({(b.P1.X + b.P3.X) / 2.0, (b.P1.Y + b.P3.Y) / 2.0});
    if (centre < 0.0) line.Take(centre, it->second);
  }
  return line;
}

void TPDFTextFunnel::JoinBlock(const TJoin& J, const TRun& R) {
  TPDFTextFunnelBlock& b = FTextBlocks[J.Block];
  const double blockEnd = b.P2.X;
  auto from = R.Offsets.begin();
  if (J.Kind == TJoinKind::jkSpace) {
    std::unique_ptr<TRunAttributes> attributes;
    if (R.FontName != b.FontName || R.MatDump != b.MatDump || R.Color != b.Color)
      attributes = std::make_unique<TRunAttributes>(TRunAttributes{R.FontName, R.MatDump, R.Color});
    FHistory[J.Block].Joins.push_back(
        {b.Text.size(), b.P2, b.P3, R.Q1, R.Q4, R.TextSize, FNextArrival++, std::move(attributes)});
    FHasNewJoins = true;
    b.Text += u' ';
    b.DXoffsets.push_back(blockEnd);
  } else if (J.Kind == TJoinKind::jkDirect && FSplitWords) {
    // The word continues: its first unit starts where the block ended.
    b.DXoffsets.push_back(blockEnd);
    ++from;
  }
  b.Text += R.Text;
  b.DXoffsets.insert(b.DXoffsets.end(), from, R.Offsets.end());
  b.P2 = R.Q2;
  b.P3 = R.Q3;
  FEndIndex.erase(FEndEntries[J.Block]);
  FEndEntries[J.Block] = FEndIndex.emplace(b.P2.Y, J.Block);
  FMaxBoxHeight = std::max(FMaxBoxHeight, b.P3.Y - b.P1.Y);
}

const std::string& TPDFTextFunnel::KeyOf(const TPDFXForm& Mat) {
  const bool same = FHasMatrixKey && Mat.eM11 == FKeyMatrix.eM11 && Mat.eM12 == FKeyMatrix.eM12 &&
                    Mat.eM21 == FKeyMatrix.eM21 && Mat.eM22 == FKeyMatrix.eM22;
  if (!same) {
    FKeyMatrix = Mat;
    FMatrixKey = MatrixKey(Mat);
    FHasMatrixKey = true;
  }
  return FMatrixKey;
}

void TPDFTextFunnel::NewBlock(TRun& R) {
  TPDFTextFunnelBlock& b = FTextBlocks.emplace_back();
  b.P1 = R.Q1;
  b.P2 = R.Q2;
  b.P3 = R.Q3;
  b.P4 = R.Q4;
  b.Text = R.Text;
  b.DXoffsets = std::move(R.Offsets);
  b.FontName = R.FontName;
  b.MatDump = std::move(R.MatDump);
  b.Color = R.Color;
  b.TextSize = R.TextSize;
  const size_t index = FTextBlocks.size() - 1;
  FEndEntries.push_back(FEndIndex.emplace(b.P2.Y, index));
  FStartIndex.emplace(b.P1.Y, index);
  FMaxBoxHeight = std::max(FMaxBoxHeight, b.P3.Y - b.P1.Y);
  FHistory.push_back({FNextArrival++, {}});
}

void TPDFTextFunnel::RebuildIndexes() {
  FEndIndex.clear();
  FEndEntries.clear();
  FStartIndex.clear();
  FMaxBoxHeight = 0.0;
  for (size_t i = 0; i < FTextBlocks.size(); ++i) {
    const TPDFTextFunnelBlock& b = FTextBlocks[i];
    FEndEntries.push_back(FEndIndex.emplace(b.P2.Y, i));
    FStartIndex.emplace(b.P1.Y, i);
    FMaxBoxHeight = std::max(FMaxBoxHeight, b.P3.Y - b.P1.Y);
  }
}

void TPDFTextFunnel::UpdateSList() {
  if (FHasNewJoins) PartColumnGaps();
  FHasNewJoins = false;
  for (TPDFTextFunnelBlock& b : FTextBlocks) {
    b.Left = platform::RoundClamped(b.P1.X, -kEdgeLimit, kEdgeLimit);
    b.Top = platform::RoundClamped(FPageHeight - b.P3.Y, -kEdgeLimit, kEdgeLimit);
    b.Right = platform::RoundClamped(b.P3.X, -kEdgeLimit, kEdgeLimit);
    b.Bottom = platform::RoundClamped(FPageHeight - b.P1.Y, -kEdgeLimit, kEdgeLimit);
    b.Width = b.Right - b.Left;
    b.Height = b.Bottom - b.Top;
    b.LeftLine = b.RightLine = b.UpLine = b.DownLine = -1;
    b.VCentre = platform::RoundClamped(b.Height / 2.0, -kEdgeLimit, kEdgeLimit) + b.Top;
    b.HCentre = platform::RoundClamped(b.Width / 2.0, -kEdgeLimit, kEdgeLimit) + b.Left;
  }
  SList.clear();
  SList.reserve(FTextBlocks.size());
  for (TPDFTextFunnelBlock& b : FTextBlocks) SList.push_back(&b);
}

PPDFTextFunnelBlock TPDFTextFunnel::TextBlock(int32_t I) const {
  if (I < 0 || static_cast<size_t>(I) >= SList.size()) return nullptr;
  return SList[static_cast<size_t>(I)];
}

TPDFTextFunnelBlock TPDFTextFunnel::GetBlock(int32_t Index) const {
  if (Index < 0 || Index >= BlockCount()) return {};
  return FTextBlocks[static_cast<size_t>(Index)];
}

TPDFTextFunnelImage TPDFTextFunnel::GetImage(int32_t Index) const {
  if (Index < 0 || Index >= ImageCount()) return {};
  return FImages[static_cast<size_t>(Index)];
}

void TPDFTextFunnel::GetTextInArea(double Left, double Top, double Width, double Height, TZadevOREStringList& List,
                                   bool Partial) const {
  List.Clear();
  for (const TPDFTextFunnelBlock& b : FTextBlocks)
    if (CornersInArea(b, Left, Top, Width, Height, Partial)) List.Add(WideToUTF8(b.Text));
}

void TPDFTextFunnel::GetImagesInArea(double Left, double Top, double Width, double Height, TZadevOREStringList& List,
                                     bool Partial) const {
  List.Clear();
  for (const TPDFTextFunnelImage& image : FImages)
    if (CornersInArea(image, Left, Top, Width, Height, Partial)) List.Add(ImageToText(image));
}

}  // namespace pdf

// The collector of page text: the interpreter hands it every shown run, it merges runs that
// continue one another into blocks, and writes the blocks out as text-run lines, raw text or a
// character layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pdf/core/string_list.h"
#include "pdf/graphics/matrix.h"

namespace pdf {

// One merged block of runs. P1, P4 and the attributes are the first run's, P2 and P3 the last
// run's.
struct TPDFTextFunnelBlock {
  // Page space: P1 start-bottom, P2 end-bottom, P3 end-top, P4 start-top.
  TPDFDoublePoint P1, P2, P3, P4;
  std::u16string Text;
  // Page-space x where each UTF-16 unit of Text starts; as long as Text.
  std::vector<double> DXoffsets;
  std::string FontName;
  // The run matrix as an equality key (see AddText).
  std::string MatDump;
  std::string Color;
  double TextSize = 0.0;
  // Rounded edges from UpdateSList; Top and Bottom count down from the page top.
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width = 0, Height = 0;
  // Output-order indexes of neighbouring blocks, -1 for none.
  int32_t LeftLine = -1, RightLine = -1, UpLine = -1, DownLine = -1;
  bool Used = false;
  int32_t HCentre = 0, VCentre = 0;
};

using PPDFTextFunnelBlock = TPDFTextFunnelBlock*;

struct TPDFTextFunnelImage {
  std::string XObjectName;
  std::string XObjectObjRef;
  TPDFDoublePoint P1, P2, P3, P4;
};

struct TPDFIntPair {
  int32_t VCentre = 0;
  int32_t Index = 0;
};

struct TPDFLineInfo {
  int32_t Index = 0;
  int32_t Top = 0;
};

class TPDFTextFunnel {
 public:
  TPDFTextFunnel();

  // Forgets blocks and images; options, the pending match flag and the area stay.
  void Clear();
  // One run of shown text. Mat maps the run's coordinates (X, Y, Width, Height, DX) to page space;
  // DX holds the start of each UTF-16 unit of Text. Empty runs and runs with a coordinate or size
  // that is not finite are dropped.
  void AddText(const TPDFXForm& Mat, const std::u16string& Text, const std::string& Color, const std::string& FontName,
               double TextSize, double X, double Y, double Width, double Height, std::span<const double> DX);
  void SetNextMatch(bool Match) { FMatch = Match; }
  // Top is the upper edge in page space (y upwards): the area reaches down to Top - Height.
  void SetArea(double Left, double Top, double Width, double Height);
  void SetNeedImages() { FNeedImages = true; }
  void AddImage(const TPDFTextFunnelImage& Image) { FImages.push_back(Image); }

  // Parts again the blocks joined across a gap that the complete page shows to lie between two
  // columns (each part takes the place in arrival order its first run had), then computes the
  // integer edges of every block and lists the blocks in arrival order.
  void UpdateSList();
  // The I-th block of the output order (0-based), null outside it. The pointers hold until the next
  // AddText or Clear.
  PPDFTextFunnelBlock TextBlock(int32_t I) const;
  int32_t BlockCount() const { return static_cast<int32_t>(FTextBlocks.size()); }
  // A copy of a block in arrival order; an empty block outside the range.
  TPDFTextFunnelBlock GetBlock(int32_t Index) const;
  int32_t ImageCount() const { return static_cast<int32_t>(FImages.size()); }
  TPDFTextFunnelImage GetImage(int32_t Index) const;
  // Texts (UTF-8) of the blocks with all corners, or with Partial one corner, strictly inside the
  // area; Top is the upper edge, y upwards.
  void GetTextInArea(double Left, double Top, double Width, double Height, TZadevOREStringList& List,
                     bool Partial) const;
  void GetImagesInArea(double Left, double Top, double Width, double Height, TZadevOREStringList& List,
                       bool Partial) const;

  // One text-run line per block, each ended by CR LF.
  std::u16string GetCSV();
  // The escaped text of each block, each ended by CR LF.
  std::u16string GetRawText();
  // Groups the blocks into rows; CreateTextLines must follow directly.
  void SetTokenAdjacency();
  // The blocks laid out on a character grid, rows ended by CR LF.
  std::u16string CreateTextLines();

  int32_t Origin() const { return FOrigin; }
  void SetOrigin(int32_t Value) { FOrigin = Value; }
  double Scale() const { return FScale; }
  void SetScale(double Value) { FScale = Value; }
  double PageWidth() const { return FPageWidth; }
  void SetPageWidth(double Value) { FPageWidth = Value; }
  double PageHeight() const { return FPageHeight; }
  void SetPageHeight(double Value) { FPageHeight = Value; }
  bool SplitWords() const { return FSplitWords; }
  void SetSplitWords(bool Value) { FSplitWords = Value; }
  bool OutputWidths() const { return FOutputWidths; }
  void SetOutputWidths(bool Value) { FOutputWidths = Value; }
  double WordGap() const { return FWordGap; }
  void SetWordGap(double Value) { FWordGap = Value; }
  bool IgnoreFont() const { return FIgnoreFont; }
  void SetIgnoreFont(bool Value) { FIgnoreFont = Value; }
  bool IgnoreColor() const { return FIgnoreColor; }
  void SetIgnoreColor(bool Value) { FIgnoreColor = Value; }
  bool IgnoreBlocks() const { return FIgnoreBlocks; }
  void SetIgnoreBlocks(bool Value) { FIgnoreBlocks = Value; }
  bool SortBlocks() const { return FSortBlocks; }
  void SetSortBlocks(bool Value) { FSortBlocks = Value; }
  bool IgnoreDescenders() const { return FIgnoreDescenders; }
  void SetIgnoreDescenders(bool Value) { FIgnoreDescenders = Value; }
  bool IgnoreOverlaps() const { return FIgnoreOverlaps; }
  void SetIgnoreOverlaps(bool Value) { FIgnoreOverlaps = Value; }
  bool IgnoreDuplicates() const { return FIgnoreDuplicates; }
  void SetIgnoreDuplicates(bool Value) { FIgnoreDuplicates = Value; }
  bool OutputCMYK() const { return FOutputCMYK; }
  void SetOutputCMYK(bool Value) { FOutputCMYK = Value; }
  double HorzScaleFactor() const { return FHorzScaleFactor; }
  void SetHorzScaleFactor(double Value) { FHorzScaleFactor = Value; }
  double VertScaleFactor() const { return FVertScaleFactor; }
  void SetVertScaleFactor(double Value) { FVertScaleFactor = Value; }
  bool NeedImages() const { return FNeedImages; }

 private:
  struct TRun;
  struct TLineBefore;
  enum class TJoinKind { jkNone, jkPass1, jkDirect, jkSpace };
  struct TJoin {
    TJoinKind Kind = TJoinKind::jkNone;
    size_t Block = 0;
  };
  // The attributes of a run that joined a block whose own differ (only when some are ignored).
  struct TRunAttributes {
    std::string FontName, MatDump, Color;
  };
  // A join through an added space, kept so that the block can be parted there again.
  struct TSpaceJoin {
    size_t Unit = 0;                        // the added space in the block's Text
    TPDFDoublePoint EndBottom, EndTop;      // the block's P2 and P3 before the join
    TPDFDoublePoint StartBottom, StartTop;  // the run's Q1 and Q4
    double TextSize = 0.0;
    uint64_t Arrival = 0;                        // the run's place in arrival order, had it started a block
    std::unique_ptr<TRunAttributes> Attributes;  // null when the block's
  };
  // What a block of FTextBlocks was made of; the two stay side by side.
  struct TBlockHistory {
    uint64_t Arrival = 0;
    std::vector<TSpaceJoin> Joins;
  };
  // Block indexes keyed by a y coordinate, so that a run meets only the blocks near its baseline
  // instead of every block of the page.
  using TYIndex = std::multimap<double, size_t>;

  bool AttributesAgree(const TPDFTextFunnelBlock& B, const TRun& R) const;
  bool InArea(const TPDFDoublePoint& S) const;
  bool Overlaps(const TRun& R) const;
  TJoin FindJoin(const TRun& R) const;
  TLineBefore LineBefore(const TRun& R) const;
  void JoinBlock(const TJoin& J, const TRun& R);
  void NewBlock(TRun& R);
  // Parts the blocks at the gaps of their space joins that lie between two columns.
  void PartColumnGaps();
  void RebuildIndexes();
  const std::string& KeyOf(const TPDFXForm& Mat);
  void OrderForOutput();
  // P scaled to the output units and measured from the output origin.
  TPDFDoublePoint OutputPoint(const TPDFDoublePoint& P) const;
  void AppendCSVLine(std::u16string& Out, const TPDFTextFunnelBlock& B) const;
  void AppendWidthsLine(std::u16string& Out, const TPDFTextFunnelBlock& B) const;
  void LinkChains(const std::vector<TPDFIntPair>& Anchors);
  void LayOutLine(const TPDFLineInfo& Line, std::vector<char16_t>& Buffer);

  // A deque: a page adds blocks one by one, and a vector would move every block it holds each
  // time it grows.
  std::deque<TPDFTextFunnelBlock> FTextBlocks;
  std::vector<PPDFTextFunnelBlock> SList;
  std::vector<TPDFTextFunnelImage> FImages;
  TYIndex FEndIndex;                           // by P2.y, for the join passes
  std::vector<TYIndex::iterator> FEndEntries;  // each block's entry in FEndIndex
  TYIndex FStartIndex;                         // by P1.y, for the overlap test
  double FMaxBoxHeight = 0.0;                  // largest P3.y - P1.y of any block
  std::deque<TBlockHistory> FHistory;
  uint64_t FNextArrival = 0;
  bool FHasNewJoins = false;  // space joins made since the last parting

  // The equality key of the last run matrix: the runs of one text object share their matrix,
  // and the key costs four number texts.
  TPDFXForm FKeyMatrix{};
  std::string FMatrixKey;
  bool FHasMatrixKey = false;

  int32_t FOrigin = 0;
  double FScale = 1.0;
  double FPageWidth = 0.0;
  double FPageHeight = 0.0;
  bool FSplitWords = false;
  bool FOutputWidths = false;
  bool FMatch = true;
  bool FNeedImages = false;
  double FWordGap = 0.7;
  bool FIgnoreFont = false;
  bool FIgnoreColor = false;
  bool FIgnoreBlocks = false;
  bool FSortBlocks = false;
  bool FIgnoreDescenders = false;
  bool FIgnoreOverlaps = false;
  bool FIgnoreDuplicates = false;
  bool FHasArea = false;
  double FAreaLeft = 0.0;
  double FAreaTop = 0.0;
  double FAreaRight = 0.0;
  double FAreaBottom = 0.0;
  bool FOutputCMYK = false;
  double FVertScaleFactor = 8.0;
  double FHorzScaleFactor = 5.0;
};

}  // namespace pdf

// Shrinking a bitmap by averaging areas: each pixel of the smaller bitmap is
// the mean of the part of the larger one it covers, every source pixel
// weighted by how much of it lies inside. Integer sums only, so a page
// shrunk by a fraction such as 3.5 keeps its thin strokes as grey rather
// than losing them between samples, and costs one pass over its pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/codecs/bitmap.h"

namespace platform {

// Source shrunk to Width x Height, 24 bits a pixel, without resolution.
// False, Target untouched, when Source is not 24 bits or either side would
// grow or vanish.
bool ShrinkByAreaAverage(const Bitmap& Source, int32_t Width, int32_t Height, Bitmap& Target);
// The same from an opaque image surface of 32 bits a pixel, read in place:
// a page drawn at a high resolution is never copied whole.
bool ShrinkByAreaAverage(cairo_surface_t* Source, int32_t Width, int32_t Height, Bitmap& Target);

// The same shrink fed its source a few rows at a time, top to bottom: a page
// drawn band by band is shrunk as each band comes, never held whole. A
// target row whose source rows straddle two bands keeps its partial sums
// until the next band brings the rest, so the result is the one a single
// pass over the whole source gives, to the bit.
class TAreaAverager {
 public:
  // Ready for a source of SourceWidth x SourceHeight pixels, Step bytes
  // each (3 or 4, blue, green and red first), shrunk to Width x Height.
  // False on the sizes ShrinkByAreaAverage refuses.
  bool Start(int32_t SourceWidth, int32_t SourceHeight, size_t Step, int32_t Width, int32_t Height);
  // The next Rows source rows, Stride bytes apart.
  void AddRows(const uint8_t* First, size_t Stride, int32_t Rows);
  // The next rows of an opaque image surface of 32 bits a pixel, all of them.
  bool AddSurface(cairo_surface_t* Rows);
  // Whether every source row has come.
  bool Done() const { return FSourceRow == FSourceHeight && FSourceHeight > 0; }
  // The shrunk bitmap, once Done; the averager is empty after.
  Bitmap TakeResult();

 private:
  struct TSpan {
    int32_t First = 0;
    std::vector<uint32_t> Weights;
  };
  static std::vector<TSpan> Spans(int32_t From, int32_t To);
  // Same: the row's bytes are those of the row before it in the same call.
  void AddRow(const uint8_t* Row, bool Same);
  void AddWeightedRow(const uint8_t* Row, uint32_t Weight);
  void FlushPending();
  void FinishRow();

  int32_t FSourceWidth = 0;
  int32_t FSourceHeight = 0;
  size_t FStep = 3;
  // Target column X covers source columns from FColumnFirst[X], weighed by
  // FColumnWeights[FColumnStart[X]] up to FColumnWeights[FColumnStart[X + 1]].
  std::vector<int32_t> FColumnFirst;
  std::vector<uint32_t> FColumnStart;
  std::vector<uint32_t> FColumnWeights;
  std::vector<TSpan> FRows;
  // Whether a target pixel's sums fit 32 bits.
  bool FNarrowSums = false;
  // 2^64 / the area, rounded up, with which narrow sums are divided.
  uint64_t FReciprocal = 0;
  // Whether every row weight fits 16 bits.
  bool FSmallWeights = false;
  // Weighted sums of the source rows under the target row being made.
  std::vector<uint32_t> FColumn;
  // Plain sums of the source rows wholly under that target row, when they
  // fit 16 bits (empty otherwise). Either holds sums only once a row came
  // since the target row began; until then it holds the last one's.
  std::vector<uint16_t> FPlain;
  bool FPlainRows = false;
  bool FColumnHolds = false;
  // The weights of the white source rows under the target row being made,
  // which are neither in FColumn nor in FPlain.
  uint64_t FWhiteWeight = 0;
  // A picture drawn larger than its pixels repeats each of its rows: a row
  // under the target row being made, and the weights of it and of the rows
  // just after it that repeat it, added once as one weight. It points into
  // the caller's rows, so it is added before AddRows returns.
  const uint8_t* FPending = nullptr;
  uint32_t FPendingWeight = 0;
  bool FLastWhite = false;
  int32_t FSourceRow = 0;
  int32_t FTargetRow = 0;
  uint64_t FArea = 1;
  double FInverse = 1;
  Bitmap FResult;
};

}  // namespace platform

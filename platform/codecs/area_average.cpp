#include "platform/codecs/area_average.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

// Rows of pixels whose first three bytes are blue, green and red, Step bytes
// apart: a 24-bit bitmap's, or an opaque 32-bit surface's in memory order.
struct TPixelRows {
  const uint8_t* First = nullptr;
  size_t Stride = 0;
  size_t Step = 3;
  int32_t Width = 0;
  int32_t Height = 0;
};

constexpr int32_t kMaxSourceHeight = 1 << 24;

// Sums[I] += W x Bytes[I] for Count bytes. The bulk runs a count that is a
// whole number of vector widths over pointers that cannot overlap, which the
// compiler turns into vector instructions; the last few bytes go one by one.
[[gnu::noinline]] void AddWeighted(uint32_t* __restrict Sums, const uint8_t* __restrict Bytes, uint32_t W,
                                   size_t Count) {
  const size_t bulk = Count & ~size_t{31};
  for (size_t i = 0; i < bulk; ++i) Sums[i] += W * Bytes[i];
  for (size_t i = bulk; i < Count; ++i) Sums[i] += W * Bytes[i];
}

// Sums[I] = W x Values[I], or Sums[I] += that with Add, for a weight and
// values of 16 bits: the vector units multiply two 16-bit numbers in one
// step, where a 32-bit product takes several. The first row of a target row
// is written over what the last left, which spares clearing the sums.
template <bool Add, typename TValue>
[[gnu::noinline]] void Weigh16(uint32_t* __restrict Sums, const TValue* __restrict Values, uint16_t W, size_t Count) {
  static_assert(sizeof(TValue) <= 2);
  const size_t bulk = Count & ~size_t{31};
  for (size_t i = 0; i < bulk; ++i) Sums[i] = (Add ? Sums[i] : 0) + uint32_t{Values[i]} * W;
  for (size_t i = bulk; i < Count; ++i) Sums[i] = (Add ? Sums[i] : 0) + uint32_t{Values[i]} * W;
}

// Plain[I] = Bytes[I], or Plain[I] += Bytes[I] with Add: no product at all
// for a source row that lies wholly inside one target row.
template <bool Add>
[[gnu::noinline]] void SumPlain(uint16_t* __restrict Plain, const uint8_t* __restrict Bytes, size_t Count) {
  const size_t bulk = Count & ~size_t{31};
  for (size_t i = 0; i < bulk; ++i) Plain[i] = static_cast<uint16_t>((Add ? Plain[i] : 0) + Bytes[i]);
  for (size_t i = bulk; i < Count; ++i) Plain[i] = static_cast<uint16_t>((Add ? Plain[i] : 0) + Bytes[i]);
}

// Whether every pixel of a row is white, its first three bytes 255 (the
// unused fourth of a surface's pixels is not looked at). Blocks of a fixed
// size are ANDed together eight bytes at a time without a branch, which the
// compiler widens, and the first block with a darker pixel ends the look.
bool WhiteRow(const uint8_t* Row, int32_t Width, size_t Step) {
  constexpr size_t kBlock = 256;
  const size_t count = static_cast<size_t>(Width) * Step;
  // Eight bytes are two whole pixels of a surface: their fourth bytes are
  // set before the AND.
  const uint64_t unused = Step == 4 ? 0xFF000000FF000000u : 0u;
  size_t at = 0;
  for (; at + kBlock <= count; at += kBlock) {
    uint64_t all = ~uint64_t{0};
    for (size_t i = 0; i < kBlock; i += 8) {
      uint64_t word = 0;
      std::memcpy(&word, Row + at + i, 8);
      all &= word | unused;
    }
    if (all != ~uint64_t{0}) return false;
  }
  for (; at < count; ++at)
    if (Row[at] != 255 && (Step != 4 || at % 4 != 3)) return false;
  return true;
}

// Numerator / Divisor rounded down, without a division per channel: a
// multiplication by the divisor's inverse is off by one at most (both are far
// inside a double's 53 bits), and a comparison puts that right.
uint64_t RoundedQuotient(uint64_t Numerator, uint64_t Divisor, double Inverse) {
  // Through signed integers: both fit, and the conversions are single instructions.
  auto q = static_cast<uint64_t>(static_cast<int64_t>(static_cast<double>(static_cast<int64_t>(Numerator)) * Inverse));
  if (q * Divisor > Numerator) --q;
  if ((q + 1) * Divisor <= Numerator) ++q;
  return q;
}

// The same for a numerator and a divisor of 32 bits (the divisor above 1),
// as the high half of the numerator's product with Reciprocal, 2^64 / Divisor
// rounded up: one multiplication. The product overshoots the true quotient
// by less than 2^-32, less than the 1 / Divisor that a quotient which is not
// whole lies below the next whole number.
uint64_t QuotientOf32(uint64_t Numerator, uint64_t Reciprocal) {
  __extension__ using TWide = unsigned __int128;
  return static_cast<uint64_t>((TWide{Numerator} * Reciprocal) >> 64);
}

// What a target row of narrow sums is made of: the column sums of its
// source rows, the target columns' spans (see TAreaAverager), and what is
// added to each pixel's sums before they are divided.
struct TNarrowRow {
  const uint32_t* Column;
  const int32_t* First;
  const uint32_t* Start;
  const uint32_t* Weights;
  size_t Width;
  uint64_t Half;
  uint64_t Reciprocal;
};

// The target row of Row into Out, three bytes a pixel. The columns between
// a target pixel's first and last lie wholly under it and weigh the target
// width alike: summed plain, multiplied once. Everything is read into
// locals first: the bytes written could alias the sums and spans, which
// would otherwise be read again after every byte.
void NarrowRow(const TNarrowRow& Row, uint8_t* __restrict Out) {
  const uint32_t* __restrict column = Row.Column;
  const int32_t* __restrict first = Row.First;
  const uint32_t* __restrict start = Row.Start;
  const uint32_t* __restrict weights = Row.Weights;
  const size_t width = Row.Width;
  const uint64_t half = Row.Half, reciprocal = Row.Reciprocal;
  const auto whole = static_cast<uint32_t>(width);
  for (size_t x = 0; x < width; ++x, Out += 3) {
    const uint32_t* at = column + static_cast<size_t>(first[x]) * 4;
    const uint32_t from = start[x], last = start[x + 1] - 1;
    uint32_t s0 = weights[from] * at[0], s1 = weights[from] * at[1], s2 = weights[from] * at[2];
    if (last > from) {
      uint32_t i0 = 0, i1 = 0, i2 = 0;
      for (uint32_t k = from + 1; k < last; ++k) {
        at += 4;
        i0 += at[0];
        i1 += at[1];
        i2 += at[2];
      }
      at += 4;
      s0 += whole * i0 + weights[last] * at[0];
      s1 += whole * i1 + weights[last] * at[1];
      s2 += whole * i2 + weights[last] * at[2];
    }
    Out[0] = static_cast<uint8_t>(QuotientOf32(s0 + half, reciprocal));
    Out[1] = static_cast<uint8_t>(QuotientOf32(s1 + half, reciprocal));
    Out[2] = static_cast<uint8_t>(QuotientOf32(s2 + half, reciprocal));
  }
}

// An image surface whose pixels are opaque 32-bit words, ready to be read.
bool OpaqueImageSurface(cairo_surface_t* Source) {
  if (Source == nullptr || cairo_surface_get_type(Source) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t format = cairo_image_surface_get_format(Source);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
  cairo_surface_flush(Source);
  // Both formats keep a pixel as one native 32-bit word: blue first in
  // memory on the little-endian machines this runs on.
  static_assert(std::endian::native == std::endian::little);
  return true;
}

bool Shrink(const TPixelRows& Source, int32_t Width, int32_t Height, Bitmap& Target) {
  if (Source.First == nullptr) return false;
  TAreaAverager averager;
  if (!averager.Start(Source.Width, Source.Height, Source.Step, Width, Height)) return false;
  averager.AddRows(Source.First, Source.Stride, Source.Height);
  Target = averager.TakeResult();
  return true;
}

}  // namespace

bool ShrinkByAreaAverage(const Bitmap& Source, int32_t Width, int32_t Height, Bitmap& Target) {
  if (Source.BitsPerPixel() != 24 || Source.Empty()) return false;
  return Shrink({Source.ScanLine(0), Source.Stride(), 3, Source.Width(), Source.Height()}, Width, Height, Target);
}

bool ShrinkByAreaAverage(cairo_surface_t* Source, int32_t Width, int32_t Height, Bitmap& Target) {
  if (!OpaqueImageSurface(Source)) return false;
  const TPixelRows rows{cairo_image_surface_get_data(Source),
                        static_cast<size_t>(cairo_image_surface_get_stride(Source)), 4,
                        cairo_image_surface_get_width(Source), cairo_image_surface_get_height(Source)};
  return Shrink(rows, Width, Height, Target);
}

std::vector<TAreaAverager::TSpan> TAreaAverager::Spans(int32_t From, int32_t To) {
  // The source pixels one target pixel covers along one axis, and how much
  // of each: lengths in units of 1 / (source size x target size) of the
  // axis, so that every boundary falls on a whole unit and the weights of
  // one target pixel add up to the source size.
  std::vector<TSpan> result(static_cast<size_t>(To));
  for (int32_t t = 0; t < To; ++t) {
    const int64_t begin = int64_t{t} * From;
    const int64_t end = begin + From;
    TSpan& span = result[static_cast<size_t>(t)];
    span.First = static_cast<int32_t>(begin / To);
    for (int64_t s = span.First; s * To < end; ++s) {
      const int64_t low = std::max(begin, s * To);
      const int64_t high = std::min(end, (s + 1) * To);
      span.Weights.push_back(static_cast<uint32_t>(high - low));
    }
  }
  return result;
}

bool TAreaAverager::Start(int32_t SourceWidth, int32_t SourceHeight, size_t Step, int32_t Width, int32_t Height) {
  *this = TAreaAverager();
  // The column sums hold 255 times the source height: taller sources would
  // pass 32 bits.
  if ((Step != 3 && Step != 4) || Width < 1 || Height < 1 || Width > SourceWidth || Height > SourceHeight ||
      SourceHeight > kMaxSourceHeight)
    return false;
  std::string error;
  // Every row is written before the result is given out.
  if (!FResult.SetSizeToOverwrite(Width, Height, TPixelFormat::pf24bit, error)) return false;
  FSourceWidth = SourceWidth;
  FSourceHeight = SourceHeight;
  FStep = Step;
  // The column spans in flat arrays: the inner loop of every target row
  // walks them in order.
  const std::vector<TSpan> columns = Spans(SourceWidth, Width);
  FColumnStart.push_back(0);
  for (const TSpan& span : columns) {
    FColumnFirst.push_back(span.First);
    FColumnWeights.insert(FColumnWeights.end(), span.Weights.begin(), span.Weights.end());
    FColumnStart.push_back(static_cast<uint32_t>(FColumnWeights.size()));
  }
  FRows = Spans(SourceHeight, Height);
  // Every byte of a source row is summed, the unused fourth of a surface's
  // pixels too: one plain loop over the row, which the compiler widens.
  FColumn.assign(static_cast<size_t>(SourceWidth) * Step, 0u);
  FArea = uint64_t(SourceWidth) * uint64_t(SourceHeight);
  FInverse = 1.0 / static_cast<double>(static_cast<int64_t>(FArea));
  // A target pixel's sum is at most 255 times the area: within 32 bits, with
  // the half added for rounding, for pages up to some 16 million pixels.
  FNarrowSums = Step == 4 && FArea <= (uint64_t{1} << 32) / 256 && FArea > 1;
  if (FNarrowSums) FReciprocal = ~uint64_t{0} / FArea + 1;
  // Row weights are at most the target height: below 2^16 they multiply in
  // 16-bit lanes. The full rows under one target row, fewer than 256, keep
  // their plain sums within 16 bits.
  FSmallWeights = Height <= 0xFFFF;
  if (FSmallWeights && SourceHeight / Height < 256) FPlain.assign(FColumn.size(), 0);
  return true;
}

void TAreaAverager::AddRows(const uint8_t* First, size_t Stride, int32_t Rows) {
  const size_t bytes = static_cast<size_t>(FSourceWidth) * FStep;
  for (int32_t r = 0; r < Rows && FSourceRow < FSourceHeight; ++r) {
    const uint8_t* row = First + static_cast<size_t>(r) * Stride;
    AddRow(row, r > 0 && std::memcmp(row, row - Stride, bytes) == 0);
  }
  FlushPending();
}

bool TAreaAverager::AddSurface(cairo_surface_t* Rows) {
  if (!OpaqueImageSurface(Rows) || FStep != 4 || cairo_image_surface_get_width(Rows) != FSourceWidth) return false;
  AddRows(cairo_image_surface_get_data(Rows), static_cast<size_t>(cairo_image_surface_get_stride(Rows)),
          cairo_image_surface_get_height(Rows));
  return true;
}

void TAreaAverager::AddRow(const uint8_t* Row, bool Same) {
  // A source row lies under one target row, or straddles the boundary of two.
  const int32_t height = static_cast<int32_t>(FRows.size());
  // A page is mostly white: a white row is only counted, never summed.
  const bool white = Same ? FLastWhite : WhiteRow(Row, FSourceWidth, FStep);
  FLastWhite = white;
  // The largest weight one sum may take: 16 bits where weights are small.
  const uint32_t most = FSmallWeights ? 0xFFFFu : ~0u;
  while (FTargetRow < height) {
    const TSpan& span = FRows[static_cast<size_t>(FTargetRow)];
    const auto k = static_cast<size_t>(FSourceRow - span.First);
    if (FSourceRow < span.First || k >= span.Weights.size()) break;
    const uint32_t weight = span.Weights[k];
    if (white) {
      FWhiteWeight += weight;
    } else if (Same && FPending != nullptr && weight <= most - FPendingWeight) {
      // The pending row holds these bytes: the row before this one repeated
      // it, or was it.
      FPendingWeight += weight;
    } else {
      FlushPending();
      FPending = Row;
      FPendingWeight = weight;
    }
    if (k + 1 < span.Weights.size()) break;
    FinishRow();
  }
  ++FSourceRow;
}

void TAreaAverager::FlushPending() {
  if (FPending == nullptr) return;
  AddWeightedRow(FPending, FPendingWeight);
  FPending = nullptr;
}

void TAreaAverager::AddWeightedRow(const uint8_t* Row, uint32_t Weight) {
  // A source row wholly inside the target row weighs the target height, as
  // every other such row does: they are summed plain and multiplied once.
  const size_t count = FColumn.size();
  if (!FPlain.empty() && Weight == static_cast<uint32_t>(FRows.size())) {
    if (FPlainRows)
      SumPlain<true>(FPlain.data(), Row, count);
    else
      SumPlain<false>(FPlain.data(), Row, count);
    FPlainRows = true;
    return;
  }
  if (!FSmallWeights) {
    if (!FColumnHolds) std::fill(FColumn.begin(), FColumn.end(), 0u);
    AddWeighted(FColumn.data(), Row, Weight, count);
  } else if (FColumnHolds) {
    Weigh16<true>(FColumn.data(), Row, static_cast<uint16_t>(Weight), count);
  } else {
    Weigh16<false>(FColumn.data(), Row, static_cast<uint16_t>(Weight), count);
  }
  FColumnHolds = true;
}

void TAreaAverager::FinishRow() {
  FlushPending();
  if (FPlainRows) {
    const auto height = static_cast<uint16_t>(FRows.size());
    if (FColumnHolds)
      Weigh16<true>(FColumn.data(), FPlain.data(), height, FColumn.size());
    else
      Weigh16<false>(FColumn.data(), FPlain.data(), height, FColumn.size());
    FPlainRows = false;
    FColumnHolds = true;
  }
  uint8_t* out = FResult.ScanLine(FTargetRow);
  const auto width = static_cast<size_t>(FResult.Width());
  // White rows add 255 times their weight to every column: to a target
  // pixel, whose column weights add up to the source width, that times the
  // source width. Under white rows alone the mean is white.
  const uint64_t white = uint64_t{255} * FWhiteWeight * static_cast<uint64_t>(FSourceWidth);
  FWhiteWeight = 0;
  ++FTargetRow;
  if (!FColumnHolds && white > 0) {
    std::memset(out, 255, width * 3);
    return;
  }
  // Every target row has source rows under it; the sums are cleared all the same when none came.
  if (!FColumnHolds) std::fill(FColumn.begin(), FColumn.end(), 0u);
  const uint64_t half = FArea / 2 + white;
  const uint32_t* column = FColumn.data();
  const uint32_t* weights = FColumnWeights.data();
  if (FNarrowSums) {
    NarrowRow({column, FColumnFirst.data(), FColumnStart.data(), weights, width, half, FReciprocal}, out);
  } else {
    for (size_t x = 0; x < width; ++x) {
      uint64_t sum[3] = {0, 0, 0};
      const uint32_t* at = column + static_cast<size_t>(FColumnFirst[x]) * FStep;
      for (uint32_t k = FColumnStart[x]; k < FColumnStart[x + 1]; ++k, at += FStep) {
        for (int c = 0; c < 3; ++c) sum[c] += uint64_t{weights[k]} * at[c];
      }
      for (int c = 0; c < 3; ++c) *out++ = static_cast<uint8_t>(RoundedQuotient(sum[c] + half, FArea, FInverse));
    }
  }
  // The next target row's first source row is written over these sums.
  FColumnHolds = false;
}

Bitmap TAreaAverager::TakeResult() {
  Bitmap result = Done() ? std::move(FResult) : Bitmap();
  *this = TAreaAverager();
  return result;
}

}  // namespace platform

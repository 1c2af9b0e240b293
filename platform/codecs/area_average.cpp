#include "platform/codecs/area_average.h"

#include <algorithm>
#include <bit>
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
[[gnu::noinline]] void AddWeighted(uint32_t* __restrict Sums, const uint8_t* __restrict Bytes, uint32_t W, size_t Count) {
  const size_t Bulk = Count & ~size_t{31};
  for (size_t I = 0; I < Bulk; ++I) Sums[I] += W * Bytes[I];
  for (size_t I = Bulk; I < Count; ++I) Sums[I] += W * Bytes[I];
}

// Numerator / Divisor rounded down, without a division per channel: a
// multiplication by the divisor's inverse is off by one at most (both are far
// inside a double's 53 bits), and a comparison puts that right.
uint64_t RoundedQuotient(uint64_t Numerator, uint64_t Divisor, double Inverse) {
  // Through signed integers: both fit, and the conversions are single instructions.
  auto Q = static_cast<uint64_t>(static_cast<int64_t>(static_cast<double>(static_cast<int64_t>(Numerator)) * Inverse));
  if (Q * Divisor > Numerator) --Q;
  if ((Q + 1) * Divisor <= Numerator) ++Q;
  return Q;
}

// An image surface whose pixels are opaque 32-bit words, ready to be read.
bool OpaqueImageSurface(cairo_surface_t* Source) {
  if (Source == nullptr || cairo_surface_get_type(Source) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t Format = cairo_image_surface_get_format(Source);
  if (Format != CAIRO_FORMAT_RGB24 && Format != CAIRO_FORMAT_ARGB32) return false;
  cairo_surface_flush(Source);
  // Both formats keep a pixel as one native 32-bit word: blue first in
  // memory on the little-endian machines this runs on.
  static_assert(std::endian::native == std::endian::little);
  return true;
}

bool Shrink(const TPixelRows& Source, int32_t Width, int32_t Height, Bitmap& Target) {
  if (Source.First == nullptr) return false;
  TAreaAverager Averager;
  if (!Averager.Start(Source.Width, Source.Height, Source.Step, Width, Height)) return false;
  Averager.AddRows(Source.First, Source.Stride, Source.Height);
  Target = Averager.TakeResult();
  return true;
}

}  // namespace

bool ShrinkByAreaAverage(const Bitmap& Source, int32_t Width, int32_t Height, Bitmap& Target) {
  if (Source.BitsPerPixel() != 24 || Source.Empty()) return false;
  return Shrink({Source.ScanLine(0), Source.Stride(), 3, Source.Width(), Source.Height()}, Width, Height, Target);
}

bool ShrinkByAreaAverage(cairo_surface_t* Source, int32_t Width, int32_t Height, Bitmap& Target) {
  if (!OpaqueImageSurface(Source)) return false;
  const TPixelRows Rows{cairo_image_surface_get_data(Source), static_cast<size_t>(cairo_image_surface_get_stride(Source)),
                        4, cairo_image_surface_get_width(Source), cairo_image_surface_get_height(Source)};
  return Shrink(Rows, Width, Height, Target);
}

std::vector<TAreaAverager::TSpan> TAreaAverager::Spans(int32_t From, int32_t To) {
  // The source pixels one target pixel covers along one axis, and how much
  // of each: lengths in units of 1 / (source size x target size) of the
  // axis, so that every boundary falls on a whole unit and the weights of
  // one target pixel add up to the source size.
  std::vector<TSpan> Result(static_cast<size_t>(To));
  for (int32_t T = 0; T < To; ++T) {
    const int64_t Begin = int64_t{T} * From;
    const int64_t End = Begin + From;
    TSpan& Span = Result[static_cast<size_t>(T)];
    Span.First = static_cast<int32_t>(Begin / To);
    for (int64_t S = Span.First; S * To < End; ++S) {
      const int64_t Low = std::max(Begin, S * To);
      const int64_t High = std::min(End, (S + 1) * To);
      Span.Weights.push_back(static_cast<uint32_t>(High - Low));
    }
  }
  return Result;
}

bool TAreaAverager::Start(int32_t SourceWidth, int32_t SourceHeight, size_t Step, int32_t Width, int32_t Height) {
  *this = TAreaAverager();
  // The column sums hold 255 times the source height: taller sources would
  // pass 32 bits.
  if ((Step != 3 && Step != 4) || Width < 1 || Height < 1 || Width > SourceWidth || Height > SourceHeight ||
      SourceHeight > kMaxSourceHeight)
    return false;
  std::string Error;
  if (!FResult.SetSize(Width, Height, TPixelFormat::pf24bit, Error)) return false;
  FSourceWidth = SourceWidth;
  FSourceHeight = SourceHeight;
  FStep = Step;
  // The column spans in flat arrays: the inner loop of every target row
  // walks them in order.
  const std::vector<TSpan> Columns = Spans(SourceWidth, Width);
  FColumnStart.push_back(0);
  for (const TSpan& Span : Columns) {
    FColumnFirst.push_back(Span.First);
    FColumnWeights.insert(FColumnWeights.end(), Span.Weights.begin(), Span.Weights.end());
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
  FNarrowSums = Step == 4 && FArea <= (uint64_t{1} << 32) / 256;
  return true;
}

void TAreaAverager::AddRows(const uint8_t* First, size_t Stride, int32_t Rows) {
  for (int32_t R = 0; R < Rows && FSourceRow < FSourceHeight; ++R) AddRow(First + static_cast<size_t>(R) * Stride);
}

bool TAreaAverager::AddSurface(cairo_surface_t* Rows) {
  if (!OpaqueImageSurface(Rows) || FStep != 4 || cairo_image_surface_get_width(Rows) != FSourceWidth) return false;
  AddRows(cairo_image_surface_get_data(Rows), static_cast<size_t>(cairo_image_surface_get_stride(Rows)),
          cairo_image_surface_get_height(Rows));
  return true;
}

void TAreaAverager::AddRow(const uint8_t* Row) {
  // A source row lies under one target row, or straddles the boundary of two.
  const int32_t Height = static_cast<int32_t>(FRows.size());
  while (FTargetRow < Height) {
    const TSpan& Span = FRows[static_cast<size_t>(FTargetRow)];
    const auto K = static_cast<size_t>(FSourceRow - Span.First);
    if (FSourceRow < Span.First || K >= Span.Weights.size()) break;
    AddWeighted(FColumn.data(), Row, Span.Weights[K], FColumn.size());
    if (K + 1 < Span.Weights.size()) break;
    FinishRow();
  }
  ++FSourceRow;
}

void TAreaAverager::FinishRow() {
  uint8_t* Out = FResult.ScanLine(FTargetRow);
  const uint32_t* Column = FColumn.data();
  const uint32_t* Weights = FColumnWeights.data();
  const auto Width = static_cast<size_t>(FResult.Width());
  if (FNarrowSums) {
    // Four lanes of 32 bits, the unused fourth byte of a surface's pixels
    // too: one vector operation a weight.
    for (size_t X = 0; X < Width; ++X) {
      uint32_t Sum[4] = {0, 0, 0, 0};
      const uint32_t* At = Column + static_cast<size_t>(FColumnFirst[X]) * 4;
      for (uint32_t K = FColumnStart[X]; K < FColumnStart[X + 1]; ++K, At += 4) {
        for (int C = 0; C < 4; ++C) Sum[C] += Weights[K] * At[C];
      }
      for (int C = 0; C < 3; ++C) *Out++ = static_cast<uint8_t>(RoundedQuotient(Sum[C] + FArea / 2, FArea, FInverse));
    }
  } else {
    for (size_t X = 0; X < Width; ++X) {
      uint64_t Sum[3] = {0, 0, 0};
      const uint32_t* At = Column + static_cast<size_t>(FColumnFirst[X]) * FStep;
      for (uint32_t K = FColumnStart[X]; K < FColumnStart[X + 1]; ++K, At += FStep) {
        for (int C = 0; C < 3; ++C) Sum[C] += uint64_t{Weights[K]} * At[C];
      }
      for (int C = 0; C < 3; ++C) *Out++ = static_cast<uint8_t>(RoundedQuotient(Sum[C] + FArea / 2, FArea, FInverse));
    }
  }
  std::fill(FColumn.begin(), FColumn.end(), 0u);
  ++FTargetRow;
}

Bitmap TAreaAverager::TakeResult() {
  Bitmap Result = Done() ? std::move(FResult) : Bitmap();
  *this = TAreaAverager();
  return Result;
}

}  // namespace platform

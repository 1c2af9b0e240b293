#include "platform/area_average.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace platform {

namespace {

// The source pixels one target pixel covers along one axis, and how much of
// each: lengths in units of 1 / (source size x target size) of the axis, so
// that every boundary falls on a whole unit and the weights of one target
// pixel add up to the source size.
struct TSpan {
  int32_t First = 0;
  std::vector<uint32_t> Weights;
};

std::vector<TSpan> Spans(int32_t From, int32_t To) {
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

bool Shrink(const TPixelRows& Source, int32_t Width, int32_t Height, Bitmap& Target) {
  // The column sums hold 255 times the source height: taller sources would
  // pass 32 bits.
  if (Source.First == nullptr || Width < 1 || Height < 1 || Width > Source.Width || Height > Source.Height ||
      Source.Height > kMaxSourceHeight)
    return false;
  Bitmap Result;
  std::string Error;
  if (!Result.SetSize(Width, Height, TPixelFormat::pf24bit, Error)) return false;
  const std::vector<TSpan> Columns = Spans(Source.Width, Width);
  const std::vector<TSpan> Rows = Spans(Source.Height, Height);
  // Every byte of a source row is summed, the unused fourth of a surface's
  // pixels too: one plain loop over the row, which the compiler widens.
  const auto RowBytes = static_cast<size_t>(Source.Width) * Source.Step;
  // Weighted sums of the source rows under one target row: at most 255 times
  // the source height, inside 32 bits for the heights taken.
  std::vector<uint32_t> Column(RowBytes);
  const uint64_t Area = uint64_t(Source.Width) * uint64_t(Source.Height);
  const double Inverse = 1.0 / static_cast<double>(static_cast<int64_t>(Area));
  for (int32_t Y = 0; Y < Height; ++Y) {
    const TSpan& Row = Rows[static_cast<size_t>(Y)];
    std::fill(Column.begin(), Column.end(), 0u);
    for (size_t K = 0; K < Row.Weights.size(); ++K) {
      const uint8_t* In = Source.First + static_cast<size_t>(Row.First) * Source.Stride + K * Source.Stride;
      const uint32_t W = Row.Weights[K];
      AddWeighted(Column.data(), In, W, RowBytes);
    }
    uint8_t* Out = Result.ScanLine(Y);
    for (int32_t X = 0; X < Width; ++X) {
      const TSpan& Span = Columns[static_cast<size_t>(X)];
      uint64_t Sum[3] = {0, 0, 0};
      const uint32_t* At = Column.data() + static_cast<size_t>(Span.First) * Source.Step;
      for (const uint32_t W : Span.Weights) {
        for (int C = 0; C < 3; ++C) Sum[C] += uint64_t{W} * At[C];
        At += Source.Step;
      }
      for (int C = 0; C < 3; ++C) *Out++ = static_cast<uint8_t>(RoundedQuotient(Sum[C] + Area / 2, Area, Inverse));
    }
  }
  Target = std::move(Result);
  return true;
}

}  // namespace

bool ShrinkByAreaAverage(const Bitmap& Source, int32_t Width, int32_t Height, Bitmap& Target) {
  if (Source.BitsPerPixel() != 24 || Source.Empty()) return false;
  return Shrink({Source.ScanLine(0), Source.Stride(), 3, Source.Width(), Source.Height()}, Width, Height, Target);
}

bool ShrinkByAreaAverage(cairo_surface_t* Source, int32_t Width, int32_t Height, Bitmap& Target) {
  if (Source == nullptr || cairo_surface_get_type(Source) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  const cairo_format_t Format = cairo_image_surface_get_format(Source);
  if (Format != CAIRO_FORMAT_RGB24 && Format != CAIRO_FORMAT_ARGB32) return false;
  cairo_surface_flush(Source);
  // Both formats keep a pixel as one native 32-bit word: blue first in
  // memory on the little-endian machines this runs on.
  static_assert(std::endian::native == std::endian::little);
  const TPixelRows Rows{cairo_image_surface_get_data(Source), static_cast<size_t>(cairo_image_surface_get_stride(Source)),
                        4, cairo_image_surface_get_width(Source), cairo_image_surface_get_height(Source)};
  return Shrink(Rows, Width, Height, Target);
}

}  // namespace platform

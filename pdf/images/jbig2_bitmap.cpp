#include "pdf/images/jbig2_bitmap.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "pdf/images/jbig2_mmr.h"

namespace pdf {

namespace {

// The layout of a template's context: the rows above as windows that end
// Right pixels to the right of the pixel being decoded, the decoded pixels
// to its left, and the number of adaptive pixels.
struct TGenericLayout {
  int Row2Bits, Row2Right;
  int Row1Bits, Row1Right;
  int Row0Bits;
  int AdaptivePixels;
  uint32_t TypicalContext;
};

constexpr TGenericLayout kLayouts[4] = {
    {3, 1, 5, 2, 4, 4, 0x3953},
    {4, 2, 5, 2, 3, 1, 0x079A},
    {3, 1, 4, 1, 2, 1, 0x0E3},
    {0, 0, 5, 1, 4, 1, 0x18B},
};

// Bytes past the last row, so that a word read or written at any byte of a
// row stays inside the buffer.
constexpr size_t kSlack = 8;

// Eight bytes of a row as one word, the first pixel in the high bit.
uint64_t LoadWord(const uint8_t* At) {
  uint64_t v;
  std::memcpy(&v, At, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

void StoreWord(uint8_t* At, uint64_t V) {
  if constexpr (std::endian::native == std::endian::little) V = __builtin_bswap64(V);
  std::memcpy(At, &V, sizeof V);
}

// The 64 pixels of a row of Bytes bytes from column First on (First is above
// -64), 0 before the row. Bits past the row's width are whatever follows it:
// the caller masks them off.
uint64_t SourceWord(const uint8_t* Row, size_t Bytes, int64_t First) {
  const auto word = [&](int64_t I) {
    return I >= 0 && static_cast<size_t>(I) * 8 < Bytes ? LoadWord(Row + 8 * I) : uint64_t{0};
  };
  if (First < 0) return word(0) >> -First;
  const int64_t index = First >> 6;
  const int shift = static_cast<int>(First & 63);
  return shift == 0 ? word(index) : (word(index) << shift) | (word(index + 1) >> (64 - shift));
}

uint64_t Combined(uint64_t Target, uint64_t Source, TJBIG2CombOp CombOp) {
  switch (CombOp) {
    case TJBIG2CombOp::OR: return Target | Source;
    case TJBIG2CombOp::AND: return Target & Source;
    case TJBIG2CombOp::XOR: return Target ^ Source;
    case TJBIG2CombOp::XNOR: return ~(Target ^ Source);
    case TJBIG2CombOp::REPLACE: return Source;
  }
  return Target;
}

int PixelOf(const uint8_t* Row, int64_t X, int32_t Width) {
  return Row != nullptr && X >= 0 && X < Width ? TJBIG2Bitmap::Bit(Row, static_cast<int32_t>(X)) : 0;
}

// Pixels From to From + Count - 1 of a row, the last in the lowest bit.
uint32_t Window(const uint8_t* Row, int64_t From, int Count, int32_t Width) {
  uint32_t window = 0;
  for (int i = 0; i < Count; ++i) window = (window << 1) | static_cast<uint32_t>(PixelOf(Row, From + i, Width));
  return window;
}

// A row that a region's decoding reads pixel by pixel, left to right, from
// a column offset. It is taken 64 pixels at a time, so that its next pixel
// is a shift, not a bounds-checked fetch.
struct TShiftedRow {
  // Null for a row of 0s.
  const uint8_t* Row = nullptr;
  size_t Bytes = 0;
  int32_t Width = 0;
  int64_t Dx = 0;

  // Pixels 64 K + Dx on, the first in the high bit; 0 outside the row.
  uint64_t word(size_t K) const {
    const int64_t first = 64 * static_cast<int64_t>(K) + Dx;
    if (Row == nullptr || first <= -64 || first >= Width) return 0;
    const uint64_t word = SourceWord(Row, Bytes, first);
    const int64_t inside = Width - first;
    return inside < 64 ? word & ~(~uint64_t{0} >> inside) : word;
  }
};

// A pixel of the row being decoded at Dx from X, from the last 64 decoded
// pixels (History, the last in the lowest bit) or the row itself. Pixels not
// decoded yet are 0, as the region starts white.
int DecodedPixel(uint64_t History, const uint8_t* Row, int32_t X, int Dx) {
  if (Dx >= 0) return 0;
  if (Dx >= -64) return static_cast<int>((History >> (-Dx - 1)) & 1);
  return X + Dx >= 0 ? TJBIG2Bitmap::Bit(Row, X + Dx) : 0;
}

// The pixels of a word decoded into a row, to the bits already there.
void OrWord(uint8_t* At, uint64_t Pixels) {
  if (Pixels != 0) StoreWord(At, LoadWord(At) | Pixels);
}

const uint8_t* RowOf(const TJBIG2Bitmap& Bitmap, int64_t Y) {
  return Y >= 0 && Y < Bitmap.getHeight() ? Bitmap.Row(static_cast<int32_t>(Y)) : nullptr;
}

TShiftedRow ShiftedRow(const TJBIG2Bitmap& Bitmap, int64_t Y, int64_t Dx) {
  return {RowOf(Bitmap, Y), Bitmap.RowBytes(), Bitmap.getWidth(), Dx};
}

// Generic region decoding with template T into a white bitmap.
template <int T>
void DecodeGenericRegion(TJBIG2Bitmap& Bitmap, TArithmeticDecoder& Arithmetic, const TGenericDecodeParams& Params) {
  constexpr TGenericLayout kLayout = kLayouts[T];
  constexpr int kAdaptive = kLayout.AdaptivePixels;
  constexpr uint32_t kMask2 = (1u << kLayout.Row2Bits) - 1;
  constexpr uint32_t kMask1 = (1u << kLayout.Row1Bits) - 1;
  constexpr uint64_t kMask0 = (uint64_t{1} << kLayout.Row0Bits) - 1;
  constexpr int kShift1 = kLayout.Row0Bits + kAdaptive;
  constexpr int kShift2 = kShift1 + kLayout.Row1Bits;
  const int32_t width = Bitmap.getWidth();
  const TJBIG2Bitmap* skip = Params.skipBitmap;
  std::array<bool, 4> onRow{};
  for (size_t i = 0; i < kAdaptive; ++i) onRow[i] = Params.adaptiveTemplateY[i] == 0;
  const bool anyOnRow = std::find(onRow.begin(), onRow.end(), true) != onRow.end();
  TArithmeticDecoderStats& stats = Arithmetic.genericRegionStats;
  bool ltp = false;
  for (int32_t y = 0; y < Bitmap.getHeight(); ++y) {
    if (Params.typicalPredictionGenericDecodingOn) {
      if (Arithmetic.decodeBit(kLayout.TypicalContext, stats) != 0) ltp = !ltp;
      if (ltp) {
        // A repeated row costs a step, so that rows repeated without end still end.
        if (Params.budget != nullptr) Params.budget->ChargeWork(0);
        Bitmap.duplicateRow(y, y - 1);
        continue;
      }
    }
    if (Params.budget != nullptr) Params.budget->ChargeWork(width);
    uint8_t* row0 = Bitmap.Row(y);
    const TShiftedRow above2 = kLayout.Row2Bits > 0 ? ShiftedRow(Bitmap, y - 2, kLayout.Row2Right) : TShiftedRow{};
    const TShiftedRow above1 = ShiftedRow(Bitmap, y - 1, kLayout.Row1Right);
    const TShiftedRow skipped = skip != nullptr ? ShiftedRow(*skip, y, 0) : TShiftedRow{};
    // Adaptive pixels on the row being decoded come from what it has decoded.
    std::array<TShiftedRow, 4> adaptiveRows{};
    for (size_t i = 0; i < kAdaptive; ++i) {
      if (!onRow[i]) {
        adaptiveRows[i] = ShiftedRow(Bitmap, int64_t{y} + Params.adaptiveTemplateY[i], Params.adaptiveTemplateX[i]);
      }
    }
    uint32_t w2 = Window(above2.Row, 0, kLayout.Row2Right, width);
    uint32_t w1 = Window(above1.Row, 0, kLayout.Row1Right, width);
    // This row's decoded pixels, the last in the lowest bit.
    uint64_t history = 0;
    for (size_t k = 0; 64 * k < static_cast<size_t>(width); ++k) {
      uint64_t b2 = above2.word(k), b1 = above1.word(k), skips = skipped.word(k);
      // Read in place (pixel J at bit 63 - J) by unrolled loops, so that
      // the words stay in registers.
      std::array<uint64_t, 4> adaptive{};
      for (size_t i = 0; i < kAdaptive; ++i) adaptive[i] = adaptiveRows[i].word(k);
      const auto x0 = static_cast<int32_t>(64 * k);
      const int count = std::min(64, width - x0);
      uint64_t decoded = 0;
      for (int j = 0; j < count; ++j) {
        w2 = ((w2 << 1) | static_cast<uint32_t>(b2 >> 63)) & kMask2;
        w1 = ((w1 << 1) | static_cast<uint32_t>(b1 >> 63)) & kMask1;
        b2 <<= 1;
        b1 <<= 1;
        uint32_t pixels = 0;
#pragma GCC unroll 4
        for (size_t i = 0; i < kAdaptive; ++i) {
          pixels = (pixels << 1) | static_cast<uint32_t>((adaptive[i] >> (63 - j)) & 1);
        }
        if (anyOnRow) {
          for (size_t i = 0; i < kAdaptive; ++i) {
            if (onRow[i]) {
              const int p = DecodedPixel(history, row0, x0 + j, Params.adaptiveTemplateX[i]);
              pixels |= static_cast<uint32_t>(p) << (kAdaptive - 1 - i);
            }
          }
        }
        uint64_t bit = 0;
        if ((skips >> 63) == 0) {
          const uint32_t context = (w2 << kShift2) | (w1 << kShift1) |
                                   (static_cast<uint32_t>(history & kMask0) << kAdaptive) | pixels;
          bit = static_cast<uint64_t>(Arithmetic.decodeBit(context, stats));
        }
        skips <<= 1;
        history = (history << 1) | bit;
        decoded |= bit << (63 - j);
      }
      OrWord(row0 + 8 * k, decoded);
    }
  }
}

// Generic refinement region decoding with template 0 or 1 into a white bitmap.
template <bool Template0>
void DecodeRefinementRegion(TJBIG2Bitmap& Bitmap, TArithmeticDecoder& Arithmetic,
                            const TRefinementDecodeParams& Params) {
  static const TJBIG2Bitmap kWhite;
  const TJBIG2Bitmap& ref = Params.referredToBitmap != nullptr ? *Params.referredToBitmap : kWhite;
  TArithmeticDecoderStats& stats = Arithmetic.refinementRegionStats;
  const int64_t dx = Params.referenceDX;
  const int64_t dy = Params.referenceDY;
  const int32_t width = Bitmap.getWidth();
  const int32_t refWidth = ref.getWidth();
  const int adaptiveX = Params.adaptiveTemplateX[0];
  const bool adaptiveOnRow = Params.adaptiveTemplateY[0] == 0;
  bool ltp = false;
  for (int32_t y = 0; y < Bitmap.getHeight(); ++y) {
    if (Params.typicalPredictionGenericRefinementOn) {
      if (Arithmetic.decodeBit(Template0 ? 0x0040 : 0x0008, stats) != 0) ltp = !ltp;
    }
    const int64_t ry = y - dy;
    uint8_t* row0 = Bitmap.Row(y);
    // The row above and the reference's rows above, at and below the
    // pixel's, from the next column on, and three-pixel windows of them.
    const TShiftedRow above = ShiftedRow(Bitmap, y - 1, 1);
    uint32_t c1 = Window(above.Row, -2, 3, width);
    std::array<TShiftedRow, 3> refRows{};
    std::array<uint32_t, 3> r{};
    for (size_t j = 0; j < 3; ++j) {
      refRows[j] = ShiftedRow(ref, ry - 1 + static_cast<int64_t>(j), 1 - dx);
      r[j] = Window(refRows[j].Row, -dx - 2, 3, refWidth);
    }
    TShiftedRow adaptiveRow, refAdaptiveRow;
    if constexpr (Template0) {
      // On the row being decoded it comes from what that row has decoded.
      if (!adaptiveOnRow) adaptiveRow = ShiftedRow(Bitmap, int64_t{y} + Params.adaptiveTemplateY[0], adaptiveX);
      refAdaptiveRow = ShiftedRow(ref, ry + Params.adaptiveTemplateY[1], Params.adaptiveTemplateX[1] - dx);
    }
    uint64_t history = 0;
    for (size_t k = 0; 64 * k < static_cast<size_t>(width); ++k) {
      uint64_t b1 = above.word(k);
      // Read in place by an unrolled loop, as the adaptive pixels of a generic region are.
      const std::array<uint64_t, 3> b = {refRows[0].word(k), refRows[1].word(k), refRows[2].word(k)};
      uint64_t adaptive = adaptiveRow.word(k);
      uint64_t refAdaptive = refAdaptiveRow.word(k);
      const auto x0 = static_cast<int32_t>(64 * k);
      const int count = std::min(64, width - x0);
      uint64_t decoded = 0;
      for (int j = 0; j < count; ++j) {
        c1 = ((c1 << 1) | static_cast<uint32_t>(b1 >> 63)) & 7;
        b1 <<= 1;
#pragma GCC unroll 3
        for (size_t i = 0; i < 3; ++i) {
          r[i] = ((r[i] << 1) | static_cast<uint32_t>((b[i] >> (63 - j)) & 1)) & 7;
        }
        uint64_t bit;
        if (ltp && ((r[0] & r[1] & r[2]) == 7 || (r[0] | r[1] | r[2]) == 0)) {
          // A reference neighbourhood of one colour predicts the pixel.
          bit = r[1] & 1;
        } else {
          const auto left = static_cast<uint32_t>(history & 1);
          uint32_t context;
          if constexpr (Template0) {
            const auto p = static_cast<uint32_t>(adaptiveOnRow ? DecodedPixel(history, row0, x0 + j, adaptiveX)
                                                               : adaptive >> 63);
            context = (c1 & 3) << 11 | left << 10 | (r[0] & 3) << 8 | r[1] << 5 | r[2] << 2 | p << 1 |
                      static_cast<uint32_t>(refAdaptive >> 63);
          } else {
            context = c1 << 7 | left << 6 | ((r[0] >> 1) & 1) << 5 | r[1] << 2 | (r[2] & 3);
          }
          bit = static_cast<uint64_t>(Arithmetic.decodeBit(context, stats));
        }
        adaptive <<= 1;
        refAdaptive <<= 1;
        history = (history << 1) | bit;
        decoded |= bit << (63 - j);
      }
      OrWord(row0 + 8 * k, decoded);
    }
  }
}

}  // namespace

TJBIG2CombOp CombOpOf(int Value) {
  return Value >= 0 && Value <= 4 ? static_cast<TJBIG2CombOp>(Value) : TJBIG2CombOp::OR;
}

TJBIG2Bitmap::TJBIG2Bitmap(int32_t Width, int32_t Height, int DefaultPixel)
    : width(Width), stride((static_cast<size_t>(std::max(Width, 0)) + 7) / 8) {
  if (Width < 0 || Height < 0 || int64_t{Width} * Height > kJBIG2MaxPixels) {
    throw EJBIG2Error("JBIG2 bitmap size out of range");
  }
  resizeRows(Height, DefaultPixel);
}

void TJBIG2Bitmap::resizeRows(int32_t Rows, int DefaultPixel) {
  const int32_t old = height;
  data.resize(static_cast<size_t>(Rows) * stride + kSlack);
  // The slack of the old size becomes a row's bytes.
  std::fill(data.begin() + static_cast<std::ptrdiff_t>(Offset(old)), data.end(), uint8_t{0});
  height = Rows;
  if (DefaultPixel == 0) return;
  fillRows(old, Rows);
}

void TJBIG2Bitmap::fillRows(int32_t From, int32_t To) {
  From = std::max(From, 0);
  To = std::min(To, height);
  if (From >= To) return;
  fillRun(From, 0, width);
  // Rows lie one after another, so each copy doubles the rows filled: a
  // page of hundreds of millions of one-pixel rows takes a few dozen copies.
  uint8_t* first = Row(From);
  const size_t total = static_cast<size_t>(To - From) * stride;
  for (size_t done = stride; done < total;) {
    const size_t count = std::min(done, total - done);
    std::memcpy(first + done, first, count);
    done += count;
  }
}

void TJBIG2Bitmap::fillRun(int32_t Y, int32_t From, int32_t To) {
  uint8_t* row = Row(Y);
  From = std::max(From, 0);
  To = std::min(To, width);
  if (row == nullptr || From >= To) return;
  const int32_t first = From >> 3, last = (To - 1) >> 3;
  const auto head = static_cast<uint8_t>(0xFF >> (From & 7));
  const auto tail = static_cast<uint8_t>(0xFF << (7 - ((To - 1) & 7)));
  if (first == last) {
    row[first] = static_cast<uint8_t>(row[first] | (head & tail));
    return;
  }
  row[first] = static_cast<uint8_t>(row[first] | head);
  std::memset(row + first + 1, 0xFF, static_cast<size_t>(last - first - 1));
  row[last] = static_cast<uint8_t>(row[last] | tail);
}

void TJBIG2Bitmap::clear(int DefPixel) {
  std::fill(data.begin(), data.end(), uint8_t{0});
  if (DefPixel == 0) return;
  fillRows(0, height);
}

void TJBIG2Bitmap::duplicateRow(int32_t RowIndex, int32_t FromRow) {
  uint8_t* target = Row(RowIndex);
  if (target == nullptr) return;
  const uint8_t* source = Row(FromRow);
  if (source == nullptr) {
    std::memset(target, 0, stride);
  } else {
    std::memcpy(target, source, stride);
  }
}

void TJBIG2Bitmap::combine(const TJBIG2Bitmap& Bitmap, int32_t X, int32_t Y, TJBIG2CombOp CombOp) {
  // The columns of this bitmap that the source covers.
  const int64_t x0 = std::max<int64_t>(0, X);
  const int64_t x1 = std::min<int64_t>(width, int64_t{X} + Bitmap.width);
  const int64_t y0 = std::max<int64_t>(0, -int64_t{Y});
  const int64_t y1 = std::min<int64_t>(Bitmap.height, int64_t{height} - Y);
  if (x0 >= x1) return;
  const int64_t firstWord = x0 >> 6, lastWord = (x1 - 1) >> 6;
  const uint64_t firstMask = ~uint64_t{0} >> (x0 & 63);
  const uint64_t lastMask = ~uint64_t{0} << (63 - ((x1 - 1) & 63));
  for (int64_t j = y0; j < y1; ++j) {
    const uint8_t* source = Bitmap.Row(static_cast<int32_t>(j));
    uint8_t* target = Row(static_cast<int32_t>(j + Y));
    for (int64_t k = firstWord; k <= lastWord; ++k) {
      uint64_t mask = ~uint64_t{0};
      if (k == firstWord) mask &= firstMask;
      if (k == lastWord) mask &= lastMask;
      uint8_t* at = target + 8 * k;
      const uint64_t d = LoadWord(at);
      const uint64_t s = SourceWord(source, Bitmap.stride, 64 * k - X);
      // Pixels outside the source, and the bytes of the next row a word
      // reaches, are written back as they were.
      StoreWord(at, (d & ~mask) | (Combined(d, s, CombOp) & mask));
    }
  }
}

TJBIG2Bitmap TJBIG2Bitmap::getSlice(int32_t X, int32_t Y, int32_t Width, int32_t Height) const {
  TJBIG2Bitmap slice(Width, Height);
  slice.combine(*this, -X, -Y, TJBIG2CombOp::REPLACE);
  return slice;
}

void TJBIG2Bitmap::expand(int32_t NewHeight, int DefaultPixel) {
  if (NewHeight <= height) return;
  if (int64_t{width} * NewHeight > kJBIG2MaxPixels) throw EJBIG2Error("JBIG2 page grows beyond the size cap");
  resizeRows(NewHeight, DefaultPixel);
}

std::vector<uint8_t> TJBIG2Bitmap::getRow(int32_t RowIndex) const {
  std::vector<uint8_t> pixels(static_cast<size_t>(width), 0);
  const uint8_t* row = Row(RowIndex);
  if (row == nullptr) return pixels;
  for (int32_t x = 0; x < width; ++x) pixels[static_cast<size_t>(x)] = static_cast<uint8_t>(Bit(row, x));
  return pixels;
}

void TJBIG2Bitmap::readBitmap(TArithmeticDecoder& Arithmetic, TMMRDecoder* MMR, const TGenericDecodeParams& Params) {
  // A region without pixels has nothing to decode, however many rows of
  // nothing it declares.
  if (width == 0 || height == 0) return;
  if (Params.useMMR) {
    if (MMR == nullptr) throw EJBIG2Error("JBIG2 MMR data without a decoder");
    ReadMMRBitmap(*this, *MMR, Params.mmrDataLength);
  } else {
    readArithmetic(Arithmetic, Params);
  }
}

void TJBIG2Bitmap::readArithmetic(TArithmeticDecoder& Arithmetic, const TGenericDecodeParams& Params) {
  switch (Params.gbTemplate & 3) {
    case 0: DecodeGenericRegion<0>(*this, Arithmetic, Params); break;
    case 1: DecodeGenericRegion<1>(*this, Arithmetic, Params); break;
    case 2: DecodeGenericRegion<2>(*this, Arithmetic, Params); break;
    default: DecodeGenericRegion<3>(*this, Arithmetic, Params); break;
  }
}

void TJBIG2Bitmap::readGenericRefinementRegion(TArithmeticDecoder& Arithmetic, const TRefinementDecodeParams& Params) {
  if (width == 0 || height == 0) return;
  if (Params.grTemplate == 0) {
    DecodeRefinementRegion<true>(*this, Arithmetic, Params);
  } else {
    DecodeRefinementRegion<false>(*this, Arithmetic, Params);
  }
}

}  // namespace pdf

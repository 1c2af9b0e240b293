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

int PixelOf(const uint8_t* Row, int32_t X, int32_t Width) {
  return Row != nullptr && X >= 0 && X < Width ? TJBIG2Bitmap::Bit(Row, X) : 0;
}

// The window of a row above before column 0 is shifted in.
uint32_t StartWindow(const uint8_t* Row, int Right, int32_t Width) {
  uint32_t window = 0;
  for (int c = 0; c < Right; ++c) window = (window << 1) | static_cast<uint32_t>(PixelOf(Row, c, Width));
  return window;
}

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
  const TGenericLayout& layout = kLayouts[Params.gbTemplate & 3];
  TArithmeticDecoderStats& stats = Arithmetic.genericRegionStats;
  const uint32_t mask2 = (1u << layout.Row2Bits) - 1;
  const uint32_t mask1 = (1u << layout.Row1Bits) - 1;
  const uint32_t mask0 = (1u << layout.Row0Bits) - 1;
  const int shift1 = layout.Row0Bits + layout.AdaptivePixels;
  const int shift2 = shift1 + layout.Row1Bits;
  bool ltp = false;
  for (int32_t y = 0; y < height; ++y) {
    if (Params.typicalPredictionGenericDecodingOn) {
      if (Arithmetic.decodeBit(layout.TypicalContext, stats) != 0) ltp = !ltp;
      if (ltp) {
        // A repeated row costs a step, so that rows repeated without end still end.
        if (Params.budget != nullptr) Params.budget->ChargeWork(0);
        duplicateRow(y, y - 1);
        continue;
      }
    }
    if (Params.budget != nullptr) Params.budget->ChargeWork(width);
    const uint8_t* row2 = layout.Row2Bits > 0 ? Row(y - 2) : nullptr;
    const uint8_t* row1 = Row(y - 1);
    uint8_t* row0 = Row(y);
    const uint8_t* skip = Params.skipBitmap != nullptr ? Params.skipBitmap->Row(y) : nullptr;
    const int32_t skipWidth = Params.skipBitmap != nullptr ? Params.skipBitmap->width : 0;
    uint32_t w2 = StartWindow(row2, layout.Row2Right, width);
    uint32_t w1 = StartWindow(row1, layout.Row1Right, width);
    uint32_t w0 = 0;
    for (int32_t x = 0; x < width; ++x) {
      w2 = ((w2 << 1) | static_cast<uint32_t>(PixelOf(row2, x + layout.Row2Right, width))) & mask2;
      w1 = ((w1 << 1) | static_cast<uint32_t>(PixelOf(row1, x + layout.Row1Right, width))) & mask1;
      int bit = 0;
      if (PixelOf(skip, x, skipWidth) == 0) {
        uint32_t context = (w2 << shift2) | (w1 << shift1) | (w0 << layout.AdaptivePixels);
        for (int i = 0; i < layout.AdaptivePixels; ++i) {
          const int p = getPixel(x + Params.adaptiveTemplateX[static_cast<size_t>(i)],
                                 y + Params.adaptiveTemplateY[static_cast<size_t>(i)]);
          context |= static_cast<uint32_t>(p) << (layout.AdaptivePixels - 1 - i);
        }
        bit = Arithmetic.decodeBit(context, stats);
        if (bit != 0) row0[x >> 3] = static_cast<uint8_t>(row0[x >> 3] | (0x80 >> (x & 7)));
      }
      w0 = ((w0 << 1) | static_cast<uint32_t>(bit)) & mask0;
    }
  }
}

void TJBIG2Bitmap::readGenericRefinementRegion(TArithmeticDecoder& Arithmetic, const TRefinementDecodeParams& Params) {
  static const TJBIG2Bitmap kWhite;
  const TJBIG2Bitmap& ref = Params.referredToBitmap != nullptr ? *Params.referredToBitmap : kWhite;
  TArithmeticDecoderStats& stats = Arithmetic.refinementRegionStats;
  const int32_t dx = Params.referenceDX;
  const int32_t dy = Params.referenceDY;
  const bool template0 = Params.grTemplate == 0;
  if (width == 0 || height == 0) return;
  bool ltp = false;
  for (int32_t y = 0; y < height; ++y) {
    if (Params.typicalPredictionGenericRefinementOn) {
      if (Arithmetic.decodeBit(template0 ? 0x0040 : 0x0008, stats) != 0) ltp = !ltp;
    }
    for (int32_t x = 0; x < width; ++x) {
      const int32_t rx = x - dx;
      const int32_t ry = y - dy;
      if (ltp) {
        // A reference neighbourhood of one colour predicts the pixel.
        int sum = 0;
        for (int j = -1; j <= 1; ++j) {
          for (int i = -1; i <= 1; ++i) sum += ref.getPixel(rx + i, ry + j);
        }
        if (sum == 0 || sum == 9) {
          setPixel(x, y, sum == 9 ? 1 : 0);
          continue;
        }
      }
      uint32_t context;
      if (template0) {
        context = static_cast<uint32_t>(getPixel(x, y - 1)) << 12 |
                  static_cast<uint32_t>(getPixel(x + 1, y - 1)) << 11 |
                  static_cast<uint32_t>(getPixel(x - 1, y)) << 10 |
                  static_cast<uint32_t>(ref.getPixel(rx, ry - 1)) << 9 |
                  static_cast<uint32_t>(ref.getPixel(rx + 1, ry - 1)) << 8 |
                  static_cast<uint32_t>(ref.getPixel(rx - 1, ry)) << 7 |
                  static_cast<uint32_t>(ref.getPixel(rx, ry)) << 6 |
                  static_cast<uint32_t>(ref.getPixel(rx + 1, ry)) << 5 |
                  static_cast<uint32_t>(ref.getPixel(rx - 1, ry + 1)) << 4 |
                  static_cast<uint32_t>(ref.getPixel(rx, ry + 1)) << 3 |
                  static_cast<uint32_t>(ref.getPixel(rx + 1, ry + 1)) << 2 |
                  static_cast<uint32_t>(getPixel(x + Params.adaptiveTemplateX[0], y + Params.adaptiveTemplateY[0]))
                      << 1 |
                  static_cast<uint32_t>(
                      ref.getPixel(rx + Params.adaptiveTemplateX[1], ry + Params.adaptiveTemplateY[1]));
      } else {
        context = static_cast<uint32_t>(getPixel(x - 1, y - 1)) << 9 | static_cast<uint32_t>(getPixel(x, y - 1)) << 8 |
                  static_cast<uint32_t>(getPixel(x + 1, y - 1)) << 7 | static_cast<uint32_t>(getPixel(x - 1, y)) << 6 |
                  static_cast<uint32_t>(ref.getPixel(rx, ry - 1)) << 5 |
                  static_cast<uint32_t>(ref.getPixel(rx - 1, ry)) << 4 |
                  static_cast<uint32_t>(ref.getPixel(rx, ry)) << 3 |
                  static_cast<uint32_t>(ref.getPixel(rx + 1, ry)) << 2 |
                  static_cast<uint32_t>(ref.getPixel(rx, ry + 1)) << 1 |
                  static_cast<uint32_t>(ref.getPixel(rx + 1, ry + 1));
      }
      setPixel(x, y, Arithmetic.decodeBit(context, stats));
    }
  }
}

}  // namespace pdf

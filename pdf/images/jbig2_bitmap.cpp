#include "pdf/images/jbig2_bitmap.h"

#include <algorithm>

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

int PixelOf(const uint8_t* Row, int32_t X, int32_t Width) { return Row != nullptr && X >= 0 && X < Width ? Row[X] : 0; }

// The window of a row above before column 0 is shifted in.
uint32_t StartWindow(const uint8_t* Row, int Right, int32_t Width) {
  uint32_t window = 0;
  for (int c = 0; c < Right; ++c) window = (window << 1) | static_cast<uint32_t>(PixelOf(Row, c, Width));
  return window;
}

}  // namespace

TJBIG2CombOp CombOpOf(int Value) {
  return Value >= 0 && Value <= 4 ? static_cast<TJBIG2CombOp>(Value) : TJBIG2CombOp::OR;
}

TJBIG2Bitmap::TJBIG2Bitmap(int32_t Width, int32_t Height, int DefaultPixel) : width(Width), height(Height) {
  if (Width < 0 || Height < 0 || int64_t{Width} * Height > kJBIG2MaxPixels) {
    throw EJBIG2Error("JBIG2 bitmap size out of range");
  }
  data.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), static_cast<uint8_t>(DefaultPixel ? 1 : 0));
}

void TJBIG2Bitmap::clear(int DefPixel) { std::fill(data.begin(), data.end(), static_cast<uint8_t>(DefPixel ? 1 : 0)); }

void TJBIG2Bitmap::duplicateRow(int32_t RowIndex, int32_t FromRow) {
  uint8_t* target = Row(RowIndex);
  if (target == nullptr) return;
  const uint8_t* source = Row(FromRow);
  if (source == nullptr) {
    std::fill(target, target + width, uint8_t{0});
  } else {
    std::copy(source, source + width, target);
  }
}

void TJBIG2Bitmap::combine(const TJBIG2Bitmap& Bitmap, int32_t X, int32_t Y, TJBIG2CombOp CombOp) {
  const int64_t x0 = std::max<int64_t>(0, -int64_t{X});
  const int64_t x1 = std::min<int64_t>(Bitmap.width, int64_t{width} - X);
  const int64_t y0 = std::max<int64_t>(0, -int64_t{Y});
  const int64_t y1 = std::min<int64_t>(Bitmap.height, int64_t{height} - Y);
  for (int64_t j = y0; j < y1; ++j) {
    const uint8_t* source = Bitmap.Row(static_cast<int32_t>(j));
    uint8_t* target = Row(static_cast<int32_t>(j + Y));
    for (int64_t i = x0; i < x1; ++i) {
      const uint8_t s = source[i];
      uint8_t& d = target[i + X];
      switch (CombOp) {
        case TJBIG2CombOp::OR: d = d | s; break;
        case TJBIG2CombOp::AND: d = d & s; break;
        case TJBIG2CombOp::XOR: d = d ^ s; break;
        case TJBIG2CombOp::XNOR: d = d == s ? 1 : 0; break;
        case TJBIG2CombOp::REPLACE: d = s; break;
      }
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
  data.resize(static_cast<size_t>(width) * static_cast<size_t>(NewHeight), static_cast<uint8_t>(DefaultPixel ? 1 : 0));
  height = NewHeight;
}

std::vector<uint8_t> TJBIG2Bitmap::getRow(int32_t RowIndex) const {
  const uint8_t* row = Row(RowIndex);
  return row != nullptr ? std::vector<uint8_t>(row, row + width) : std::vector<uint8_t>(static_cast<size_t>(width), 0);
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
        row0[x] = static_cast<uint8_t>(bit);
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

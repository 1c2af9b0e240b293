// A JBIG2 bitmap (a bit per pixel, 1 black, rows packed as a page's bytes
// are: the first pixel in the high bit) with the composition operations and
// the two basic decoding procedures: generic region decoding (arithmetic or
// MMR) and generic refinement region decoding. A page of a few bytes can
// declare hundreds of millions of pixels: held a bit a pixel and composed a
// word at a time, it costs an eighth of a byte a pixel.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pdf/images/jbig2_arithmetic.h"
#include "pdf/images/jbig2_reader.h"

namespace pdf {

class TMMRDecoder;

// Adaptive pixel offsets, X and Y apart.
using TJBIG2AdaptivePixels = std::array<int8_t, 4>;

// Combination operators.
enum class TJBIG2CombOp { OR = 0, AND = 1, XOR = 2, XNOR = 3, REPLACE = 4 };

struct TGenericDecodeParams {
  bool useMMR = false;
  int gbTemplate = 0;
  bool typicalPredictionGenericDecodingOn = false;
  // Cells set here stay 0 and are not decoded; null for none.
  const class TJBIG2Bitmap* skipBitmap = nullptr;
  TJBIG2AdaptivePixels adaptiveTemplateX{};
  TJBIG2AdaptivePixels adaptiveTemplateY{};
  // Bytes of MMR data; negative when the data ends with its end-of-block code.
  int64_t mmrDataLength = -1;
  // Charged with every row decoded arithmetically; none when null.
  TJBIG2WorkBudget* budget = nullptr;
};

struct TRefinementDecodeParams {
  int grTemplate = 0;
  bool typicalPredictionGenericRefinementOn = false;
  const class TJBIG2Bitmap* referredToBitmap = nullptr;
  int32_t referenceDX = 0;
  int32_t referenceDY = 0;
  std::array<int8_t, 2> adaptiveTemplateX{};
  std::array<int8_t, 2> adaptiveTemplateY{};
};

class TJBIG2Bitmap {
 public:
  TJBIG2Bitmap() = default;
  // Every pixel DefaultPixel (0 or 1). Fails for negative sizes and sizes
  // over the pixel cap.
  TJBIG2Bitmap(int32_t Width, int32_t Height, int DefaultPixel = 0);

  int32_t getWidth() const { return width; }
  int32_t getHeight() const { return height; }
  int32_t getBitmapNumber() const { return bitmapNumber; }
  void setBitmapNumber(int32_t Number) { bitmapNumber = Number; }

  // Pixel X of a packed row.
  static int Bit(const uint8_t* PackedRow, int32_t X) { return (PackedRow[X >> 3] >> (7 - (X & 7))) & 1; }

  int getPixel(int32_t Col, int32_t Row) const {
    return Col >= 0 && Row >= 0 && Col < width && Row < height ? Bit(data.data() + Offset(Row), Col) : 0;
  }
  void setPixel(int32_t Col, int32_t Row, int Value) {
    if (Col < 0 || Row < 0 || Col >= width || Row >= height) return;
    uint8_t& byte = data[Offset(Row) + (static_cast<size_t>(Col) >> 3)];
    const auto bit = static_cast<uint8_t>(0x80 >> (Col & 7));
    byte = static_cast<uint8_t>(Value != 0 ? byte | bit : byte & ~bit);
  }
  // Row's packed pixels (RowBytes of them, the bits past the width 0), or
  // null outside the bitmap.
  const uint8_t* Row(int32_t Y) const { return Y >= 0 && Y < height ? data.data() + Offset(Y) : nullptr; }
  uint8_t* Row(int32_t Y) { return Y >= 0 && Y < height ? data.data() + Offset(Y) : nullptr; }
  size_t RowBytes() const { return stride; }
  // Pixels From to To (not included) of row Y become 1; what lies outside is dropped.
  void fillRun(int32_t Y, int32_t From, int32_t To);
  // Every pixel of rows From to To (not included) becomes 1.
  void fillRows(int32_t From, int32_t To);

  void clear(int DefPixel);
  // Row becomes a copy of FromRow, white when FromRow lies outside.
  void duplicateRow(int32_t Row, int32_t FromRow);
  // Draws Bitmap with its top-left pixel at (X, Y); what falls outside is dropped.
  void combine(const TJBIG2Bitmap& Bitmap, int32_t X, int32_t Y, TJBIG2CombOp CombOp);
  // The pixels from (X, Y) on, 0 where they fall outside.
  TJBIG2Bitmap getSlice(int32_t X, int32_t Y, int32_t Width, int32_t Height) const;
  // Adds rows at the bottom up to NewHeight, filled with DefaultPixel.
  void expand(int32_t NewHeight, int DefaultPixel);
  // A copy of the row, one byte a pixel; zeros outside.
  std::vector<uint8_t> getRow(int32_t Row) const;

  // Generic region decoding into a bitmap that is all 0.
  void readBitmap(TArithmeticDecoder& Arithmetic, TMMRDecoder* MMR, const TGenericDecodeParams& Params);
  // Generic refinement region decoding with the refinement statistics.
  void readGenericRefinementRegion(TArithmeticDecoder& Arithmetic, const TRefinementDecodeParams& Params);

 private:
  size_t Offset(int32_t Row) const { return static_cast<size_t>(Row) * stride; }
  // Sizes the rows for Rows rows, the new ones all DefaultPixel.
  void resizeRows(int32_t Rows, int DefaultPixel);
  void readArithmetic(TArithmeticDecoder& Arithmetic, const TGenericDecodeParams& Params);

  int32_t width = 0;
  int32_t height = 0;
  int32_t bitmapNumber = 0;
  // Bytes a row: (width + 7) / 8.
  size_t stride = 0;
  // The rows one after the other, then a few bytes that no row owns, so
  // that a word of eight bytes can be read and written back anywhere in a row.
  std::vector<uint8_t> data;
};

TJBIG2CombOp CombOpOf(int Value);

}  // namespace pdf

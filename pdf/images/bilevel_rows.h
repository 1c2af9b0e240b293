// One-bit rows (a fax raster's, a JBIG2 page's) made into an image's bitmap
// as they come: kept a bit a pixel, or, for a picture shown far smaller than
// its pixels, made the block averages of that size (image_reduction.h)
// without the whole picture ever being held: greys of a byte when both
// colours are grey, 24-bit colours otherwise. A page of a few bytes can
// declare hundreds of millions of pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/codecs/bitmap.h"

namespace pdf {

class TPDFBilevelRows {
 public:
  // Out becomes Width x Height at one bit a pixel with the palette Zero,
  // One; or, with a factor above 1, that size made smaller by FactorX x
  // FactorY, at 8 bits on the grey ramp when Zero and One are grey and at 24
  // bits otherwise. Every pixel is Zero until its row comes. False when the
  // bitmap cannot take the size.
  bool Start(platform::Bitmap& Out, int32_t Width, int32_t Height, platform::TColor Zero, platform::TColor One,
             int32_t FactorX = 1, int32_t FactorY = 1);
  // Row Y's pixels, the first in the high bit of Bits' first byte, Bytes
  // bytes of them. Rows come top first; a row passed over is all Zero.
  void Row(int32_t Y, const uint8_t* Bits, size_t Bytes);
  // Writes what is left of a smaller bitmap: rows never given are all Zero.
  void Finish();

 private:
  bool Reduced() const { return FFactorX > 1 || FFactorY > 1; }
  // Counts the set pixels of a row in its blocks, and writes a block row
  // once its last source row is in.
  void AddRow(const uint8_t* Bits, size_t Bytes);
  void EmitBlockRow();

  platform::Bitmap* FOut = nullptr;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FFactorX = 1;
  int32_t FFactorY = 1;
  platform::TColor FZero = 0;
  platform::TColor FOne = 0;
  // A smaller bitmap of greys, a byte a pixel.
  bool FGrey = false;
  // The rows added so far, and the set pixels of each block of the block
  // row being summed.
  int32_t FRowsIn = 0;
  std::vector<uint32_t> FOnes;
};

}  // namespace pdf

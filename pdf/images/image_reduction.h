// How far an image may be made smaller for the device pixels it covers, and
// the block average that makes it so. The decoder shrinks while it decodes
// and the drawable part shrinks what was decoded whole by the same blocks, so
// a picture comes out alike on either road.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/codecs/bitmap.h"

namespace pdf {

// How many pixels of an image Natural pixels long make one pixel of its
// drawing when it is drawn Drawn device pixels long: 1 unless the image has
// at least twice the pixels it is drawn over, so that an image is never
// painted from fewer pixels than the device shows of it. Drawn 0 (or not a
// number) asks for the full size.
int32_t ReductionFactor(int32_t Natural, double Drawn);

// The side of an image Natural pixels long made smaller by Factor.
inline int32_t ReducedSide(int32_t Natural, int32_t Factor) { return (Natural - 1) / Factor + 1; }

// Whether a picture of Width x Height pixels of BitsPerPixel bits, shown
// over DrawnWidth x DrawnHeight device pixels, is better held smaller (by
// ReductionFactor, at 24 bits): it has at least twice the pixels shown along
// a side, and either the smaller picture takes fewer bytes, or the whole one
// has so many pixels that widening it to colour, as every writer and canvas
// does, would cost hundreds of megabytes for pixels no one sees.
bool ShownFarSmaller(int32_t Width, int32_t Height, int32_t BitsPerPixel, double DrawnWidth, double DrawnHeight);

// Sums rows of 24-bit pixels in blocks of FactorX columns and writes each
// block's mean, every channel rounded to nearest as the drawable part's plain
// average of an opaque block is, so that rows are taken one at a time and the
// image whole never needs to be held.
class TBlockAverage {
 public:
  TBlockAverage(int32_t Width, int32_t FactorX);
  void AddRow(const uint8_t* Row);
  // Writes the mean of the rows added since the last call to Out (24 bits,
  // ReducedSide of the width) and starts anew.
  void Emit(uint8_t* Out);
  int32_t Rows() const { return FRows; }

 private:
  int32_t FWidth;
  int32_t FFactorX;
  int32_t FRows = 0;
  std::vector<uint64_t> FSums;
};

}  // namespace pdf

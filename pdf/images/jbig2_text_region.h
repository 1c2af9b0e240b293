// Text region decoding: symbol instances placed strip by strip into a
// region bitmap, each optionally refined. Text region segments use it, and
// symbol dictionaries for their aggregated symbols.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pdf/images/jbig2_bitmap.h"
#include "pdf/images/jbig2_huffman.h"

namespace pdf {

class TJBIG2StreamDecoder;

struct TTextRegionParams {
  bool SBHUFF = false;
  bool SBREFINE = false;
  std::array<int8_t, 2> refinementAdaptiveX{};
  std::array<int8_t, 2> refinementAdaptiveY{};
  int SBRTEMPLATE = 0;
  // Tables of Huffman coding; each is read only when the coding uses it.
  THuffmanCode RSIZE, RDY, RDX, RDH, RDW, DT, DS, FS;
  int32_t SBDSOFFSET = 0;
  // 0 bottom left, 1 top left, 2 bottom right, 3 top right.
  int REFCORNER = 1;
  bool TRANSPOSED = false;
  TJBIG2CombOp SBCOMBOP = TJBIG2CombOp::OR;
  int SBDEFPIXEL = 0;
  std::vector<const TJBIG2Bitmap*> symbols;
  int SBSYMCODELEN = 0;
  // The symbol ID code of a Huffman text region; empty to read symbol IDs
  // as plain SBSYMCODELEN-bit numbers.
  THuffmanCode symbolCode;
  int LOGSBSTRIPS = 0;
  uint32_t SBNUMINSTANCES = 0;
};

// Decodes Region (of its own size) as a text region.
void readTextRegion(TJBIG2Bitmap& Region, const TTextRegionParams& Params, TJBIG2StreamDecoder& Decoder);

// The smallest n with 2^n >= Count (0 for a count of 0 or 1).
int CodeLength(uint64_t Count);

}  // namespace pdf

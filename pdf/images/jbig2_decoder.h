// TPDFJBIG2Decoder: the JBIG2 decoder as the image decoder sees it. It
// decodes page 1 of a JBIG2Decode stream (with its JBIG2Globals bytes) or of
// a stand-alone JBIG2 file into rows of pixels, 1 black.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string_view>
#include <vector>

#include "pdf/images/jbig2_bitmap.h"

namespace pdf {

class TPDFJBIG2Decoder {
 public:
  // True when a page of positive size came out; FWidth, FHeight and the
  // scanlines then hold it. Damaged data yields the page as far as it was
  // composed, with FDamaged set; so does a decoding ended by Stop.
  bool LoadFromByteArray(std::string_view ImageData, std::string_view GlobalData = {}, std::stop_token Stop = {});
  // FWidth bytes, one a pixel: a copy of Row and True, or zeros and False
  // outside the page.
  bool GetScanline(int32_t Row, std::vector<uint8_t>& Data) const;
  // Row as the page holds it, PackedRowBytes bytes a bit a pixel, the first
  // in the high bit; null outside the page.
  const uint8_t* PackedScanline(int32_t Row) const { return FPage.Row(Row); }
  size_t PackedRowBytes() const { return FPage.RowBytes(); }

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  bool FDamaged = false;

 private:
  TJBIG2Bitmap FPage;
};

}  // namespace pdf

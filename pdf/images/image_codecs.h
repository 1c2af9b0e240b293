// The codecs part of the image decoder: the decode paths of coded image data,
// each kept in its coded form for the image list or decoded into the
// decoder's bitmap for drawing. DCT (JPEG) and CCITT fax data are in
// image_codecs.cpp, JBIG2 in image_codecs_jbig2.cpp and JPEG 2000 in
// image_codecs_jpx.cpp. It works on the state of the decoder it is made for
// and converts colours through its samples part.
#pragma once

#include <cstdint>
#include <vector>

#include "pdf/images/image_samples.h"
#include "platform/codecs/bitmap.h"

namespace pdf {

class TPDFImageDecoder;
class TJpeg2000Bitmap;

class TPDFImageCodecs {
 public:
  explicit TPDFImageCodecs(TPDFImageDecoder& Image) : FImage(Image), FSamples(Image) {}

  void DecodeDCT();
  void DecodeCCITT();
  void DecodeJBIG2();
  void DecodeJPX();

 private:
  // Keeps a large photograph's JPEG bytes for a drawing that decodes it by
  // rows (the option PhotoRows), when it may be; true when it did.
  bool KeepsPhotoForRows();
  // The colours of a fax raster's clear and set (black) bits.
  void FaxColors(bool Swap, platform::TColor& Zero, platform::TColor& One);
  // FBitmap made from a fax raster Columns wide; false (with FLoadException)
  // when the bitmap cannot take the size.
  bool FaxBitmap(const std::vector<uint8_t>& Raster, int32_t Columns, bool Swap);
  bool TakeJPXBitmap(TJpeg2000Bitmap& Picture);
  void ExpandJPXIndexed(int32_t Precision);

  TPDFImageDecoder& FImage;
  TPDFImageSamples FSamples;
};

}  // namespace pdf

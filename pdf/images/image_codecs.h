// The codecs part of the image decoder: the decode paths of coded image data,
// each kept in its coded form for the image list or decoded into the
// decoder's bitmap for drawing. DCT (JPEG) and CCITT fax data are in
// image_codecs.cpp, JBIG2 in image_codecs_jbig2.cpp and JPEG 2000 in
// image_codecs_jpx.cpp. It works on the state of the decoder it is made for
// and converts colours through its samples part.
#pragma once

#include <cstdint>

#include "pdf/images/bilevel_rows.h"
#include "pdf/images/image_samples.h"
#include "pdf/images/tiff_maker.h"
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
  // Whether a two-colour picture of Width x Height is held at the size it
  // is shown at (an opaque one shown far smaller than its pixels).
  bool BilevelShownSmaller(int32_t Width, int32_t Height) const;
  // Rows starts Out for a two-colour picture of Width x Height, smaller when
  // BilevelShownSmaller says so; false (with FLoadException) when the bitmap
  // cannot take the size.
  bool StartBilevel(TPDFBilevelRows& Rows, platform::Bitmap& Out, int32_t Width, int32_t Height, platform::TColor Zero,
                    platform::TColor One);
  // FBitmap made from the coded fax data as it decodes, Width wide; false
  // when the data does not decode or the bitmap cannot take the size (with
  // FLoadException).
  bool DecodeFaxBitmap(const TPDFFaxParms& Parms, int32_t Width, bool Swap);
  // FBitmap, a whole two-colour picture, made the smaller one it is shown as.
  void ShrinkBilevelBitmap();
  bool TakeJPXBitmap(TJpeg2000Bitmap& Picture);
  void ExpandJPXIndexed(int32_t Precision);

  TPDFImageDecoder& FImage;
  TPDFImageSamples FSamples;
};

}  // namespace pdf

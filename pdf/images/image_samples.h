// The samples part of the image decoder: the decode path of raw samples (no
// codec filter), where one-bit grey images stay one-bit bitmaps and
// everything else becomes a 24-bit bitmap in device RGB, and the colour
// conversions and the PNG finish that the codec paths share. It works on the
// state of the decoder it is made for.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"

namespace pdf {

class TPDFImageDecoder;

class TPDFImageSamples {
 public:
  explicit TPDFImageSamples(TPDFImageDecoder& Image) : FImage(Image) {}

  void DecodeSamples();

  // The colours of the 256 indexes of an Indexed space; false when its base
  // space is none the samples can convert.
  bool BuildIndexedPalette(std::vector<platform::TColor>& Palette);
  void ConvertLabBitmap(platform::Bitmap& Bitmap);
  void ConvertSeparationBitmap(platform::Bitmap& Bitmap);
  void ConvertDeviceNBitmap(platform::Bitmap& Bitmap);
  void ApplyICCProfile(platform::Bitmap& Bitmap);
  // The bitmap encoded as the PNG the image list hands out; a stencil first
  // becomes two-coloured.
  void FinishAsPNG(bool Stencil);
  platform::TColor CMYKColor(double C, double M, double Y, double K);
  // Sets FLoadException when the bitmap cannot take the size.
  bool SizeBitmap(platform::Bitmap& Bitmap, int32_t Width, int32_t Height, platform::TPixelFormat Format);

 private:
  bool DecodeOneBitGray(bool Invert);
  bool ConvertRows(int32_t Components, bool Invert);

  TPDFImageDecoder& FImage;
};

}  // namespace pdf

// The samples part of the image decoder: the decode path of raw samples (no
// codec filter), where one-bit grey images stay one-bit bitmaps and
// everything else becomes a 24-bit bitmap in device RGB, and the colour
// conversions and the PNG finish that the codec paths share. It works on the
// state of the decoder it is made for.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/graphics/icc_color_manager.h"
#include "pdf/images/sample_bytes.h"
#include "platform/codecs/bitmap.h"
#include "platform/codecs/color_profile.h"

namespace pdf {

class TPDFImageDecoder;

class TPDFImageSamples {
 public:
  explicit TPDFImageSamples(TPDFImageDecoder& Image) : FImage(Image) {}

  void DecodeSamples();
  // Components of one sample as the samples are read.
  int32_t Components() const;
  // The bytes of samples the image's size declares.
  uint64_t DeclaredBytes() const;

  // The colours of the 256 indexes of an Indexed space; false when its base
  // space is none the samples can convert.
  bool BuildIndexedPalette(std::vector<platform::TColor>& Palette);
  void ConvertLabBitmap(platform::Bitmap& Bitmap);
  void ConvertSeparationBitmap(platform::Bitmap& Bitmap);
  void ConvertDeviceNBitmap(platform::Bitmap& Bitmap);
  // Opens the image's ICC profile before its samples are converted. A CMYK
  // profile takes over the CMYK conversion of the samples (and is then
  // applied); a grey or RGB one waits for ApplyICCProfile. A profile that
  // does not parse, or does not fit the image's space, is dropped with a
  // warning: the alternate space's colours stand.
  void OpenICCProfile();
  // Applies an opened grey or RGB profile to the bitmap's colours, once.
  void ApplyICCProfile(platform::Bitmap& Bitmap);
  // The manager of the image's CMYK colours: the profile's when it has a
  // CMYK one, else the decoder's.
  TPDFColorManager& CMYKManager();
  // The bitmap encoded as the PNG the image list hands out; a stencil first
  // becomes two-coloured.
  void FinishAsPNG(bool Stencil);
  // FinishAsPNG, or with KeepBitmapForDrawing only a stencil's two colours.
  void FinishDecoded(bool Stencil);
  platform::TColor CMYKColor(double C, double M, double Y, double K);
  // Sets FLoadException when the bitmap cannot take the size.
  bool SizeBitmap(platform::Bitmap& Bitmap, int32_t Width, int32_t Height, platform::TPixelFormat Format);

 private:
  // The samples' bytes as their rows read them, no more than Needed of
  // Flate data the filters left to be inflated here.
  std::unique_ptr<TSampleBytes> SampleBytes(uint64_t Needed) const;
  bool DecodeOneBitGray(bool Invert);
  bool ConvertRows(TSampleBytes& Data, int32_t Components, bool Invert);
  // The colour conversions that follow the rows' own: profile, Lab, Separation.
  void FinishColours(platform::Bitmap& Bitmap);
  // The blocks an opaque image is decoded in for the size it is drawn at.
  void ChooseReduction();
  // Whether the image is a mask of grey samples, decoded into 8 bits.
  bool GreyMask(bool Stencil) const;
  // The stencil's bitmap turned into two colours, nearest to each pixel.
  bool TwoColoured(platform::Bitmap& Mono);

  TPDFImageDecoder& FImage;
  std::shared_ptr<const platform::ColorProfile> FProfile;
  std::unique_ptr<TPDFICCColorManager> FICCManager;
};

}  // namespace pdf

#include "pdf/images/image_codecs.h"

#include <algorithm>
#include <stop_token>
#include <utility>

#include "pdf/core/byte_string.h"
#include "pdf/core/flate.h"
#include "pdf/images/ccitt_decoder.h"
#include "pdf/images/dct_decode.h"
#include "pdf/images/image_decoder.h"
#include "pdf/images/image_reduction.h"
#include "pdf/images/tiff_maker.h"
#include "platform/codecs/png_codec.h"
#include "platform/codecs/tiff_codec.h"

namespace pdf {

void TPDFImageCodecs::DecodeDCT() {
  FImage.FValidImage = true;
  std::string error;
  if (FImage.FOptions.DecodeMode == TPDFImageDecodeMode::dmToNative) {
    // The bytes are handed out as they are: the size is checked, but no
    // bitmap is made for them.
    if (!platform::CheckBitmapSize(FImage.FWidth, FImage.FHeight, error)) {
      FImage.FLoadException = true;
      return;
    }
    FImage.FNativeType = TPDFImageListItemType::nitJPEG;
    FImage.FImageStream = std::string(DCTJPEGBytes(FImage.FImageData));
    FImage.FImageData.clear();
    return;
  }
  FSamples.OpenICCProfile();
  if (KeepsPhotoForRows()) {
    FImage.FBitmap.reset();
    return;
  }
  FImage.FBitmap = std::make_unique<platform::Bitmap>();
  // Only a picture that no colour step below rewrites (they read 24 bits).
  const bool fourBytes = FImage.FOptions.OpaqueFourBytes && FImage.FColorSpace == "DeviceRGB" &&
                         FImage.FICCProfile.empty() && !FImage.FChildMask;
  if (!pdf::DecodeDCT(FImage.FImageData, FImage.FWidth, FImage.FHeight, FImage.FColorSpace, FImage.FDecode,
                      FSamples.CMYKManager(), *FImage.FBitmap, error, fourBytes)) {
    FImage.FLoadException = true;
    return;
  }
  FImage.FOpaqueFourBytes = FImage.FBitmap->PixelFormat() == platform::TPixelFormat::pf32bit;
  if (FImage.FColorSpace == "Lab") FSamples.ConvertLabBitmap(*FImage.FBitmap);
  if (FImage.FColorSpace == "Separation") FSamples.ConvertSeparationBitmap(*FImage.FBitmap);
  if (FImage.FColorSpace == "DeviceN") FSamples.ConvertDeviceNBitmap(*FImage.FBitmap);
  if (!FImage.FICCProfile.empty()) FSamples.ApplyICCProfile(*FImage.FBitmap);
}

namespace {

// Photographs smaller than this are decoded whole: their bitmap is small,
// and one decoding serves every band.
constexpr int64_t kLeastPhotoRowsPixels = int64_t{1} << 20;

}  // namespace

bool TPDFImageCodecs::KeepsPhotoForRows() {
  const TPDFImageDecodeOptions& options = FImage.FOptions;
  const int32_t width = FImage.FWidth, height = FImage.FHeight;
  if (!options.PhotoRows || !options.OpaqueFourBytes || int64_t{width} * height < kLeastPhotoRowsPixels) return false;
  // Rows are drawn as they are decoded: no colour step, mask or alpha of
  // another image is made from them.
  if ((FImage.FColorSpace != "DeviceRGB" && FImage.FColorSpace != "DeviceGray") || !FImage.FICCProfile.empty() ||
      FImage.FChildMask || FImage.FMaskType != TPDFMaskType::mtNone)
    return false;
  if (ReductionFactor(width, options.DrawnWidth) != 1 || ReductionFactor(height, options.DrawnHeight) != 1)
    return false;
  std::string error;
  if (!platform::CheckBitmapSize(width, height, error) ||
      !DCTDecodesByRows(FImage.FImageData, FImage.FColorSpace, width, height))
    return false;
  FImage.FImageStream = std::string(DCTJPEGBytes(FImage.FImageData));
  FImage.FImageData.clear();
  FImage.FPhotoRows = true;
  return true;
}

namespace {

// The decoded raster of coded fax data, set bits black. False when the data
// does not decode.
bool DecodeFaxRaster(const TPDFFaxParms& Parms, int32_t Height, std::string_view Data, std::stop_token Stop,
                     TCCITTByteArray& Raster) {
  TPDFCCITTDecoder decoder(Parms.Columns, Height, 1, Parms.EncodedByteAlign);
  decoder.SetStop(std::move(Stop));
  if (Parms.K < 0) return decoder.DecodeT6(Raster, Data);
  if (Parms.K == 0) return decoder.DecodeT41D(Raster, Data);
  try {
    decoder.DecodeT42D(Raster, Data);
    return true;
  } catch (const EInvalidOperation&) {
    // Damaged two-dimensional data takes the same way as the other codings.
    return false;
  }
}

}  // namespace

void TPDFImageCodecs::FaxColors(bool Swap, platform::TColor& Zero, platform::TColor& One) {
  const platform::TColor white = platform::RGB(255, 255, 255);
  const bool stencil = FImage.FMaskType == TPDFMaskType::mtStencil;
  std::vector<platform::TColor> palette;
  if (stencil || FImage.FColorSpace == "DeviceGray") {
    Zero = white;
    One = platform::clBlack;
  } else if (FImage.FColorSpace == "Indexed" && FImage.FIndexedHival > 0 && FSamples.BuildIndexedPalette(palette)) {
    // A black fax pixel is the sample 0 of a picture whose black is not 1.
    Zero = palette[1];
    One = palette[0];
  } else {
    Zero = platform::clBlack;
    One = white;
  }
  // A stencil's paint pixels are its white ones.
  if (Swap != stencil) std::swap(Zero, One);
}

bool TPDFImageCodecs::FaxBitmap(const std::vector<uint8_t>& Raster, int32_t Columns, bool Swap) {
  FImage.FBitmap = std::make_unique<platform::Bitmap>();
  const size_t stride = (static_cast<size_t>(Columns) + 7) / 8;
  // The raster is Columns wide; the picture takes the image's own width.
  const int32_t width = FImage.FWidth > 0 ? FImage.FWidth : Columns;
  if (!FSamples.SizeBitmap(*FImage.FBitmap, width, FImage.FHeight, platform::TPixelFormat::pf1bit)) return false;
  platform::TColor zero = 0, one = 0;
  FaxColors(Swap, zero, one);
  FImage.FBitmap->Palette = {zero, one};
  const size_t bytes = std::min(stride, (static_cast<size_t>(width) + 7) / 8);
  for (int32_t y = 0; y < FImage.FHeight; ++y) {
    std::copy_n(Raster.begin() + static_cast<ptrdiff_t>(stride * static_cast<size_t>(y)), bytes,
                FImage.FBitmap->ScanLine(y));
  }
  return true;
}

void TPDFImageCodecs::DecodeCCITT() {
  FImage.FValidImage = true;
  TPDFFaxParms parms;
  parms.K = StrToIntDefA(FImage.FParms.GetValue("K"), 0);
  parms.EncodedByteAlign = FImage.FParms.GetValue("EncodedByteAlign") == "true";
  parms.BlackIs1 = FImage.FParms.GetValue("BlackIs1") == "true";
  parms.Columns = StrToIntDefA(FImage.FParms.GetValue("Columns"), 1728);
  const bool stencil = FImage.FMaskType == TPDFMaskType::mtStencil;
  const bool inverted = DecodeInverted(FImage.FDecode);
  std::string error;
  const size_t stride = (static_cast<size_t>(std::max(parms.Columns, 0)) + 7) / 8;
  if (!platform::CheckBitmapSize(parms.Columns, FImage.FHeight, error) ||
      stride * static_cast<size_t>(FImage.FHeight) > kMaxDecodedStreamSize) {
    FImage.FLoadException = true;
    return;
  }
  // Byte-aligned Group 4 rows have no TIFF form: the list gets their bitmap.
  const bool alignedGroup4 = parms.K < 0 && parms.EncodedByteAlign;
  const bool toNative = FImage.FOptions.DecodeMode == TPDFImageDecodeMode::dmToNative;
  if (!toNative || alignedGroup4) {
    TCCITTByteArray raster;
    if (DecodeFaxRaster(parms, FImage.FHeight, FImage.FImageData, FImage.FOptions.Stop, raster)) {
      const bool swap = parms.BlackIs1 != (inverted && !FImage.FChildMask);
      if (!FaxBitmap(raster, parms.Columns, swap)) return;
      if (stencil && !toNative) FSamples.FinishDecoded(false);
      return;
    }
  }
  // A stopped run does not try the data again another way.
  if (FImage.FOptions.Stop.stop_requested()) {
    FImage.FLoadException = true;
    return;
  }
  std::string tiff;
  if (!WrapFaxAsTIFF(FImage.FImageData, parms, FImage.FHeight, inverted && !FImage.FChildMask, stencil, tiff, error)) {
    FImage.FLoadException = true;
    return;
  }
  FImage.FImageData.clear();
  if (toNative) {
    FImage.FNativeType = TPDFImageListItemType::nitTIFF;
    FImage.FImageStream = std::move(tiff);
    return;
  }
  // Data our decoder refused may still be read by the TIFF reader.
  FImage.FBitmap = std::make_unique<platform::Bitmap>();
  if (!platform::DecodeTIFF(tiff, 0, *FImage.FBitmap, error)) {
    FImage.FLoadException = true;
    return;
  }
  // The decoded page is already two-coloured: it is stored as it is.
  if (stencil && !FImage.FChildMask) FSamples.FinishDecoded(false);
}

}  // namespace pdf

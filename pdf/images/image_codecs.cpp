// The codec decode paths of the image decoder: DCT (JPEG) and CCITT fax
// data, each kept in its coded form for the image list or decoded into the
// decoder's bitmap for drawing.
#include <algorithm>

#include "pdf/core/byte_string.h"
#include "pdf/core/flate.h"
#include "pdf/images/ccitt_decoder.h"
#include "pdf/images/dct_decode.h"
#include "pdf/images/image_decoder.h"
#include "pdf/images/tiff_maker.h"
#include "platform/png_codec.h"
#include "platform/tiff_codec.h"

namespace pdf {

void TPDFImageDecoder::DecodeDCT() {
  FValidImage = true;
  std::string error;
  if (FDecodeMode == TPDFImageDecodeMode::dmToNative) {
    // The bytes are handed out as they are: the size is checked, but no
    // bitmap is made for them.
    if (!platform::CheckBitmapSize(FWidth, FHeight, error)) {
      FLoadException = true;
      return;
    }
    FNativeType = TPDFImageListItemType::nitJPEG;
    FImageStream = std::string(DCTJPEGBytes(FImageData));
    FImageData.clear();
    return;
  }
  FBitmap = std::make_unique<platform::Bitmap>();
  if (!pdf::DecodeDCT(FImageData, FWidth, FHeight, FColorSpace, FDecode, *FColorManager, *FBitmap, error)) {
    FLoadException = true;
    return;
  }
  if (FColorSpace == "Lab") ConvertLabBitmap(*FBitmap);
  if (FColorSpace == "Separation") ConvertSeparationBitmap(*FBitmap);
  if (FColorSpace == "DeviceN") ConvertDeviceNBitmap(*FBitmap);
  if (!FICCProfile.empty()) ApplyICCProfile(*FBitmap);
}

namespace {

// The decoded raster of coded fax data, set bits black. False when the data
// does not decode.
bool DecodeFaxRaster(const TPDFFaxParms& Parms, int32_t Height, std::string_view Data, TCCITTByteArray& Raster) {
  TPDFCCITTDecoder decoder(Parms.Columns, Height, 1, Parms.EncodedByteAlign);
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

void TPDFImageDecoder::FaxColors(bool Swap, platform::TColor& Zero, platform::TColor& One) {
  const platform::TColor white = platform::RGB(255, 255, 255);
  const bool stencil = FMaskType == TPDFMaskType::mtStencil;
  std::vector<platform::TColor> palette;
  if (stencil || FColorSpace == "DeviceGray") {
    Zero = white;
    One = platform::clBlack;
  } else if (FColorSpace == "Indexed" && FIndexedHival > 0 && BuildIndexedPalette(palette)) {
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

bool TPDFImageDecoder::FaxBitmap(const std::vector<uint8_t>& Raster, int32_t Columns, bool Swap) {
  FBitmap = std::make_unique<platform::Bitmap>();
  const size_t stride = (static_cast<size_t>(Columns) + 7) / 8;
  // The raster is Columns wide; the picture takes the image's own width.
  const int32_t width = FWidth > 0 ? FWidth : Columns;
  if (!SizeBitmap(*FBitmap, width, FHeight, platform::TPixelFormat::pf1bit)) return false;
  platform::TColor zero = 0, one = 0;
  FaxColors(Swap, zero, one);
  FBitmap->Palette = {zero, one};
  const size_t bytes = std::min(stride, (static_cast<size_t>(width) + 7) / 8);
  for (int32_t y = 0; y < FHeight; ++y) {
    std::copy_n(Raster.begin() + static_cast<ptrdiff_t>(stride * static_cast<size_t>(y)), bytes, FBitmap->ScanLine(y));
  }
  return true;
}

void TPDFImageDecoder::DecodeCCITT() {
  FValidImage = true;
  TPDFFaxParms parms;
  parms.K = StrToIntDefA(FParms.GetValue("K"), 0);
  parms.EncodedByteAlign = FParms.GetValue("EncodedByteAlign") == "true";
  parms.BlackIs1 = FParms.GetValue("BlackIs1") == "true";
  parms.Columns = StrToIntDefA(FParms.GetValue("Columns"), 1728);
  const bool stencil = FMaskType == TPDFMaskType::mtStencil;
  const bool inverted = DecodeInverted(FDecode);
  std::string error;
  const size_t stride = (static_cast<size_t>(std::max(parms.Columns, 0)) + 7) / 8;
  if (!platform::CheckBitmapSize(parms.Columns, FHeight, error) ||
      stride * static_cast<size_t>(FHeight) > kMaxDecodedStreamSize) {
    FLoadException = true;
    return;
  }
  // Byte-aligned Group 4 rows have no TIFF form: the list gets their bitmap.
  const bool alignedGroup4 = parms.K < 0 && parms.EncodedByteAlign;
  const bool toNative = FDecodeMode == TPDFImageDecodeMode::dmToNative;
  if (!toNative || alignedGroup4) {
    TCCITTByteArray raster;
    if (DecodeFaxRaster(parms, FHeight, FImageData, raster)) {
      const bool swap = parms.BlackIs1 != (inverted && !FChildMask);
      if (!FaxBitmap(raster, parms.Columns, swap)) return;
      if (stencil && !toNative) FinishAsPNG(false);
      return;
    }
  }
  std::string tiff;
  if (!WrapFaxAsTIFF(FImageData, parms, FHeight, inverted && !FChildMask, stencil, tiff, error)) {
    FLoadException = true;
    return;
  }
  FImageData.clear();
  if (toNative) {
    FNativeType = TPDFImageListItemType::nitTIFF;
    FImageStream = std::move(tiff);
    return;
  }
  // Data our decoder refused may still be read by the TIFF reader.
  FBitmap = std::make_unique<platform::Bitmap>();
  if (!platform::DecodeTIFF(tiff, 0, *FBitmap, error)) {
    FLoadException = true;
    return;
  }
  // The decoded page is already two-coloured: it is stored as it is.
  if (stencil && !FChildMask) FinishAsPNG(false);
}

}  // namespace pdf

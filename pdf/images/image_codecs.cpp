#include "pdf/images/image_codecs.h"

#include <algorithm>
#include <memory>
#include <stop_token>
#include <utility>
#include <vector>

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

// Hands the rows of coded fax data to Rows, set bits black. False when the
// data does not decode.
bool DecodeFaxRaster(const TPDFFaxParms& Parms, int32_t Height, std::string_view Data, std::stop_token Stop,
                     const TPDFCCITTDecoder::TRowSink& Rows) {
  TPDFCCITTDecoder decoder(Parms.Columns, Height, 1, Parms.EncodedByteAlign);
  decoder.SetStop(std::move(Stop));
  if (Parms.K < 0) return decoder.DecodeT6(Data, Rows);
  if (Parms.K == 0) return decoder.DecodeT41D(Data, Rows);
  try {
    decoder.DecodeT42D(Data, Rows);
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

bool TPDFImageCodecs::BilevelShownSmaller(int32_t Width, int32_t Height) const {
  // A mask, and a stencil's paint test, read every pixel. A picture of
  // another size than the image declares is kept whole: a drawing knows the
  // blocks of a smaller one by the declared size.
  return FImage.FMaskType == TPDFMaskType::mtNone && !FImage.FChildMask && Width == FImage.FWidth &&
         Height == FImage.FHeight &&
         ShownFarSmaller(Width, Height, 1, FImage.FOptions.DrawnWidth, FImage.FOptions.DrawnHeight);
}

bool TPDFImageCodecs::StartBilevel(TPDFBilevelRows& Rows, platform::Bitmap& Out, int32_t Width, int32_t Height,
                                   platform::TColor Zero, platform::TColor One) {
  const bool smaller = BilevelShownSmaller(Width, Height);
  FImage.FReductionX = smaller ? ReductionFactor(Width, FImage.FOptions.DrawnWidth) : 1;
  FImage.FReductionY = smaller ? ReductionFactor(Height, FImage.FOptions.DrawnHeight) : 1;
  if (Rows.Start(Out, Width, Height, Zero, One, FImage.FReductionX, FImage.FReductionY)) return true;
  FImage.FLoadException = true;
  return false;
}

bool TPDFImageCodecs::DecodeFaxBitmap(const TPDFFaxParms& Parms, int32_t Width, bool Swap) {
  platform::TColor zero = 0, one = 0;
  FaxColors(Swap, zero, one);
  auto bitmap = std::make_shared<platform::Bitmap>();
  TPDFBilevelRows rows;
  if (!StartBilevel(rows, *bitmap, Width, FImage.FHeight, zero, one)) return false;
  // The raster is Columns wide; the picture takes the image's own width.
  const size_t stride = (static_cast<size_t>(Parms.Columns) + 7) / 8;
  const auto row = [&](int32_t Y, const uint8_t* Bits) { rows.Row(Y, Bits, stride); };
  if (!DecodeFaxRaster(Parms, FImage.FHeight, FImage.FImageData, FImage.FOptions.Stop, row)) return false;
  rows.Finish();
  FImage.FBitmap = std::move(bitmap);
  return true;
}

void TPDFImageCodecs::ShrinkBilevelBitmap() {
  const platform::Bitmap& whole = *FImage.FBitmap;
  if (whole.PixelFormat() != platform::TPixelFormat::pf1bit || whole.Palette.size() < 2 ||
      !BilevelShownSmaller(whole.Width(), whole.Height()))
    return;
  auto bitmap = std::make_shared<platform::Bitmap>();
  TPDFBilevelRows rows;
  if (!StartBilevel(rows, *bitmap, whole.Width(), whole.Height(), whole.Palette[0], whole.Palette[1])) return;
  for (int32_t y = 0; y < whole.Height(); ++y) rows.Row(y, whole.ScanLine(y), whole.Stride());
  rows.Finish();
  FImage.FBitmap = std::move(bitmap);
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
  const int32_t width = FImage.FWidth > 0 ? FImage.FWidth : parms.Columns;
  // Byte-aligned Group 4 rows have no TIFF form: the list gets their bitmap.
  // So does a picture listed far smaller than its pixels: the writer would
  // widen its TIFF whole.
  const bool alignedGroup4 = parms.K < 0 && parms.EncodedByteAlign;
  const bool toNative = FImage.FOptions.DecodeMode == TPDFImageDecodeMode::dmToNative;
  if (!toNative || alignedGroup4 || BilevelShownSmaller(width, FImage.FHeight)) {
    const bool swap = parms.BlackIs1 != (inverted && !FImage.FChildMask);
    if (DecodeFaxBitmap(parms, width, swap)) {
      if (stencil && !toNative) FSamples.FinishDecoded(false);
      return;
    }
    if (FImage.FLoadException) return;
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
  if (toNative && !BilevelShownSmaller(width, FImage.FHeight)) {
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
  ShrinkBilevelBitmap();
  // The decoded page is already two-coloured: it is stored as it is.
  if (stencil && !FImage.FChildMask) FSamples.FinishDecoded(false);
}

}  // namespace pdf

// The codec decode paths of the image decoder: DCT (JPEG) and CCITT fax
// data, each kept in its coded form for the image list or decoded into the
// decoder's bitmap for drawing.
#include "pdf/core/byte_string.h"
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

void TPDFImageDecoder::DecodeCCITT() {
  FValidImage = true;
  TPDFFaxParms parms;
  parms.K = StrToIntDefA(FParms.GetValue("K"), 0);
  parms.EncodedByteAlign = FParms.GetValue("EncodedByteAlign") == "true";
  parms.BlackIs1 = FParms.GetValue("BlackIs1") == "true";
  parms.Columns = StrToIntDefA(FParms.GetValue("Columns"), 1728);
  const bool stencil = FMaskType == TPDFMaskType::mtStencil;
  std::string tiff;
  std::string error;
  if (!WrapFaxAsTIFF(FImageData, parms, FHeight, DecodeInverted(FDecode), stencil, tiff, error)) {
    FLoadException = true;
    return;
  }
  FImageData.clear();
  if (FDecodeMode == TPDFImageDecodeMode::dmToNative) {
    FNativeType = TPDFImageListItemType::nitTIFF;
    FImageStream = std::move(tiff);
    return;
  }
  // Drawing decodes the wrapped file; a stencil's paint pixels come out white.
  FBitmap = std::make_unique<platform::Bitmap>();
  if (!platform::DecodeTIFF(tiff, 0, *FBitmap, error)) {
    FLoadException = true;
    return;
  }
  // The decoded page is already two-coloured: it is stored as it is.
  if (stencil && !FChildMask) FinishAsPNG(false);
}

}  // namespace pdf

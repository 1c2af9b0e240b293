// The JBIG2 decode path of the image decoder: the page of the JBIG2 stream
// (with its global segments) becomes a two-colour bitmap.
#include "pdf/core/object_cast.h"
#include "pdf/images/image_decoder.h"
#include "pdf/images/jbig2_decoder.h"

namespace pdf {

namespace {

platform::TColor LookupColor(const std::string& Table, size_t Index) {
  const auto byte = [&](size_t At) { return At < Table.size() ? static_cast<uint8_t>(Table[At]) : uint8_t{0}; };
  return platform::RGB(byte(3 * Index), byte(3 * Index + 1), byte(3 * Index + 2));
}

}  // namespace

void TPDFImageDecoder::DecodeJBIG2() {
  FValidImage = false;
  std::string globals;
  if (FGlobalsRef != nullptr && StreamOf(FindObject(FGlobalsRef)) != nullptr) globals = StreamBytes(FGlobalsRef);
  TPDFJBIG2Decoder decoder;
  if (!decoder.LoadFromByteArray(FImageData, globals)) {
    // Data that fails before a page exists is an error; a stream without
    // a page is simply nothing to draw.
    FLoadException = decoder.FDamaged;
    return;
  }
  FDamagedData = decoder.FDamaged;
  FValidImage = true;
  const bool stencil = FMaskType == TPDFMaskType::mtStencil;
  const bool inverted = DecodeInverted(FDecode);
  // The colours of the values 0 (white) and 1 (black pixels).
  platform::TColor colors[2] = {platform::RGB(255, 255, 255), platform::clBlack};
  if (FColorSpace == "Indexed" && FIndexedBaseColorSpace == "DeviceRGB" && FIndexedHival > 0 && !stencil) {
    // A black pixel is sample 0.
    colors[0] = LookupColor(FIndexedData, 1);
    colors[1] = LookupColor(FIndexedData, 0);
  }
  // Drawing takes the paint pixels of a stencil as its white ones.
  const bool paintWhite = stencil && !FChildMask && FDecodeMode == TPDFImageDecodeMode::dmToBitmap;
  if (paintWhite) std::swap(colors[0], colors[1]);
  if (inverted) std::swap(colors[0], colors[1]);
  FBitmap = std::make_unique<platform::Bitmap>();
  if (!SizeBitmap(*FBitmap, decoder.FWidth, decoder.FHeight, platform::TPixelFormat::pf1bit)) return;
  FBitmap->Palette = {colors[0], colors[1]};
  for (int32_t y = 0; y < decoder.FHeight; ++y) {
    const uint8_t* row = decoder.Scanline(y);
    for (int32_t x = 0; x < decoder.FWidth; ++x) {
      if (row[x] != 0) FBitmap->SetIndex(x, y, 1);
    }
  }
  FImageData.clear();
  if (paintWhite) FinishAsPNG(false);
}

}  // namespace pdf

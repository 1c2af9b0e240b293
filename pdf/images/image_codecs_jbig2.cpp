// The JBIG2 decode path of the codecs part: the page of the JBIG2 stream
// (with its global segments) becomes a two-colour bitmap.
#include "pdf/images/image_codecs.h"

#include <memory>
#include <utility>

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

void TPDFImageCodecs::DecodeJBIG2() {
  FImage.FValidImage = false;
  std::string globals;
  if (FImage.FGlobalsRef != nullptr && StreamOf(FImage.FindObject(FImage.FGlobalsRef)) != nullptr)
    globals = FImage.StreamBytes(FImage.FGlobalsRef);
  TPDFJBIG2Decoder decoder;
  if (!decoder.LoadFromByteArray(FImage.FImageData, globals, FImage.FOptions.Stop)) {
    // Data that fails before a page exists is an error; a stream without
    // a page is simply nothing to draw.
    FImage.FLoadException = decoder.FDamaged;
    return;
  }
  FImage.FDamagedData = decoder.FDamaged;
  FImage.FValidImage = true;
  const bool stencil = FImage.FMaskType == TPDFMaskType::mtStencil;
  const bool inverted = DecodeInverted(FImage.FDecode);
  // The colours of the values 0 (white) and 1 (black pixels).
  platform::TColor colors[2] = {platform::RGB(255, 255, 255), platform::clBlack};
  if (FImage.FColorSpace == "Indexed" && FImage.FIndexedBaseColorSpace == "DeviceRGB" && FImage.FIndexedHival > 0 &&
      !stencil) {
    // A black pixel is sample 0.
    colors[0] = LookupColor(FImage.FIndexedData, 1);
    colors[1] = LookupColor(FImage.FIndexedData, 0);
  }
  // Drawing takes the paint pixels of a stencil as its white ones.
  const bool paintWhite = stencil && !FImage.FChildMask &&
                          FImage.FOptions.DecodeMode == TPDFImageDecodeMode::dmToBitmap;
  if (paintWhite) std::swap(colors[0], colors[1]);
  if (inverted) std::swap(colors[0], colors[1]);
  auto bitmap = std::make_shared<platform::Bitmap>();
  TPDFBilevelRows rows;
  if (!StartBilevel(rows, *bitmap, decoder.FWidth, decoder.FHeight, colors[0], colors[1])) return;
  for (int32_t y = 0; y < decoder.FHeight; ++y) rows.Row(y, decoder.PackedScanline(y), decoder.PackedRowBytes());
  rows.Finish();
  FImage.FBitmap = std::move(bitmap);
  FImage.FImageData.clear();
  if (paintWhite) FSamples.FinishDecoded(false);
}

}  // namespace pdf

// Decodes arbitrary fax data. The input starts with five bytes: the coding
// and options (bits 0 and 1: 1 one-dimensional Group 3, 2 two-dimensional
// Group 3, otherwise Group 4; bit 2 byte-aligned rows; bit 3 fill order 2;
// bit 4 end-of-line codes padded with fill bits),
// then the width and the height, two bytes each, most significant first.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf/images/ccitt_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 5) return 0;
  const int coding = Data[0] & 3;
  const bool align = (Data[0] & 4) != 0;
  const int fillOrder = (Data[0] & 8) != 0 ? 2 : 1;
  const bool fillBits = (Data[0] & 16) != 0;
  // Up to 4096 x 4096 pixels: 2 MiB of raster at most, so runs stay quick.
  const int32_t width = ((Data[1] << 8) | Data[2]) & 0x0FFF;
  const int32_t height = ((Data[3] << 8) | Data[4]) & 0x0FFF;
  const std::string_view coded(reinterpret_cast<const char*>(Data) + 5, Size - 5);
  pdf::TPDFCCITTDecoder decoder(width, height, fillOrder, align, fillBits);
  pdf::TCCITTByteArray raster;
  switch (coding) {
    case 1: decoder.DecodeT41D(raster, coded); break;
    case 2: try { decoder.DecodeT42D(raster, coded);
      } catch (const pdf::EInvalidOperation&) {
      }
      break;
    default: decoder.DecodeT6(raster, coded); break;
  }
  return 0;
}

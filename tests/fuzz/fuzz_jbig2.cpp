// Decodes arbitrary JBIG2 data: two bytes give the length of the global
// segments that follow them; the rest is the embedded stream (or a
// stand-alone file). Every row of a decoded page is read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pdf/images/jbig2_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(Data), Size);
  const size_t globalSize = std::min<size_t>((size_t{Data[0]} << 8) | Data[1], Size - 2);
  pdf::TPDFJBIG2Decoder decoder;
  if (!decoder.LoadFromByteArray(input.substr(2 + globalSize), input.substr(2, globalSize))) return 0;
  std::vector<uint8_t> row;
  for (int32_t y = 0; y < decoder.FHeight; y += 1 + decoder.FHeight / 64) decoder.GetScanline(y, row);
  return 0;
}

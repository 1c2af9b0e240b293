// Reads arbitrary bytes as CMap program text (whose usecmap names the text
// itself) and as a packed CMap, then looks a few codes up in each.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/core/cmap.h"
#include "pdf/core/cmap_parser.h"

namespace {

void LookUp(const pdf::TRaderiPDFLibraryCMap& CMap) {
  pdf::RADOByteArray target;
  for (uint32_t size = 0; size <= 4; ++size)
    for (uint32_t code : {0u, 0x20u, 0x41u, 0x8140u, 0xFFFFu, 0xFFFFFFFFu}) {
      CMap.GetMappingToByteArray(size, code, target);
      CMap.GetMappingToWideString(size, code);
      CMap.GetMappingToWord(size, code);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string bytes(reinterpret_cast<const char*>(Data), Size);
  pdf::TRaderiPDFLibraryCMap text;
  pdf::ParseCMapText(bytes, text, [&](const std::string&, std::string& Text) {
    Text = bytes;
    return true;
  });
  LookUp(text);

  platform::TMemoryStream stream;
  stream.LoadFromString(bytes);
  pdf::TRaderiPDFLibraryCMap packed;
  packed.LoadFromStream(stream);
  LookUp(packed);
  return 0;
}

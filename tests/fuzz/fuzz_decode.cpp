// Parses arbitrary bytes as one PDF object and writes the result back out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/core/structure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  pdf::TPDFStructure structure;
  const pdf::TPDFObject* obj = structure.Decode(std::string_view(reinterpret_cast<const char*>(Data), Size));
  std::string text;
  obj->Output(text);
  return 0;
}

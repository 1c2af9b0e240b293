// Loads arbitrary bytes as a CFF program (bare, or in an OpenType "OTTO"
// file) and draws every glyph.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/fonts/type1_decoder.h"
#include "platform/runtime/stream.h"
#include "tests/fuzz/draw_every_glyph.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  platform::TMemoryStream stream;
  stream.LoadFromString(std::string(reinterpret_cast<const char*>(Data), Size));
  pdf::TPDFType1Decoder decoder;
  decoder.LoadCFFFromStream(stream);
  decoder.GetEncoding();
  fuzzsupport::DrawEveryGlyph(decoder);
  return 0;
}

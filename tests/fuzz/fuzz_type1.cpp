// Loads arbitrary bytes as a Type 1 program and draws every glyph. Input
// starting with byte 128 is read as a PFB file. Otherwise the bytes up to
// "eexec" and its separator are the clear text and the rest is the private
// portion in plain text, enciphered here, so that mutations reach the
// tokenizer and (with lenIV -1) the charstrings instead of scrambling the
// ciphertext.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/core/structure.h"
#include "pdf/fonts/type1_decoder.h"
#include "tests/fuzz/draw_every_glyph.h"

namespace {

std::string Encipher(const std::string& Plain) {
  std::string out;
  uint16_t r = 55665;
  for (const char ch : std::string(4, '\0') + Plain) {
    const auto c = static_cast<uint8_t>(static_cast<uint8_t>(ch) ^ (r >> 8));
    out += static_cast<char>(c);
    r = static_cast<uint16_t>((uint32_t{c} + r) * 52845u + 22719u);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string input(reinterpret_cast<const char*>(Data), Size);
  pdf::TPDFType1Decoder decoder;
  if (!input.empty() && static_cast<uint8_t>(input[0]) == 128) {
    decoder.LoadPFBFromString(input);
  } else {
    const size_t eexec = input.find("eexec");
    const size_t cut = eexec == std::string::npos ? input.size() / 2 : std::min(eexec + 6, input.size());
    const std::string clear = input.substr(0, cut), binary = Encipher(input.substr(cut));
    pdf::TPDFStructure structure;
    pdf::TPDFStream* stream = structure.NewStream(clear + binary, false);
    stream->Dictionary()->Add("Length1", structure.NewNumeric(static_cast<double>(clear.size())));
    stream->Dictionary()->Add("Length2", structure.NewNumeric(static_cast<double>(binary.size())));
    stream->Dictionary()->Add("Length3", structure.NewNumeric(0));
    decoder.LoadPFBFromPDFStream(*stream);
  }
  decoder.DecodeFontDict();
  decoder.DecodeEncryptedPortion();
  decoder.GetEncoding();
  fuzzsupport::DrawEveryGlyph(decoder);
  return 0;
}

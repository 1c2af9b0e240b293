// LZW decoding as PDF and TIFF use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/core/flate.h"
#include "platform/codecs/decode_buffer.h"

namespace pdf {

using TPDFLZWParms = TPDFFlateParms;

// foTop reads codes most significant bit first, foBottom least significant first.
enum class TPDFLZWFillOrder { foBottom, foTop };

class TPDFLZWDecompressor {
 public:
  std::string Decompress(const std::string& Input);
  // Undoes TIFF predictor 2 afterwards when Parms.Predictor is 2.
  std::string Decompress(const std::string& Input, const TPDFLZWParms& Parms);

  TPDFLZWFillOrder FillOrder = TPDFLZWFillOrder::foTop;
  bool EarlyChange = false;
  int32_t InitialCodeSize = 9;
  // How the last Decompress ended: at its end code, or where the data ran
  // out (deTruncated) or the output reached the cap (deCapped).
  TPDFDecodeEnd End = TPDFDecodeEnd::deComplete;

 private:
  // A dictionary string: the string of code Prefix followed by the byte Last.
  // An entry above the initial codes only counts while its Generation is the
  // current one, so that a clear code forgets them all at once.
  struct TEntry {
    uint16_t Prefix = 0;
    uint8_t Last = 0;
    uint8_t First = 0;
    uint32_t Length = 0;
    uint32_t Generation = 0;
  };

  void Start(const std::string& Input);
  void ResetCodes();
  uint32_t ReadCode();
  // The end code, read where the data runs out before it.
  uint32_t RanOut();
  TEntry Lookup(uint32_t Code) const;
  bool Emit(uint32_t Code);
  bool DecodeCode(uint32_t Prev, uint32_t Code);
  void AddEntry(uint32_t Prev, uint8_t Byte);

  int32_t FCodeSize = 9;
  std::string FInput;
  size_t FInputPos = 0;
  int32_t FBitPos = 0;
  uint32_t FBitMask = 0;
  size_t FInputLen = 0;
  uint32_t FEOICode = 0;
  uint32_t FClearCode = 0;
  uint32_t FNextCode = 0;
  platform::TDecodeBuffer FOutput{0};
  std::vector<TEntry> FDictionary;
  uint32_t FChangeCode = 0;
  uint32_t FGeneration = 1;
};

}  // namespace pdf

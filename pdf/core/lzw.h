// LZW decoding as PDF and TIFF use it.
#pragma once

#include <cstdint>
#include <string>

#include "pdf/core/flate.h"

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
};

}  // namespace pdf

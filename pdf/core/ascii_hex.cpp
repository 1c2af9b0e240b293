/*
 * Decodes bracketed hex text by handing it to TPDFStructure::DecodeHex.
 */
#include "pdf/core/ascii_hex.h"

#include "pdf/core/structure.h"

namespace pdf {

std::string ASCIIHexDecodeString(const std::string& S) { return TPDFStructure::DecodeHex(S); }

}  // namespace pdf

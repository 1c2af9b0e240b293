// ASCIIHex decoding.
#pragma once

#include <string>

namespace pdf {

// The bytes of hex text S, which starts with "<" and ends with ">"; a missing
// last digit counts as 0. Empty when S lacks the brackets.
std::string ASCIIHexDecodeString(const std::string& S);

}  // namespace pdf

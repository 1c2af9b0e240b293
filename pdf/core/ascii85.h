// ASCII85 decoding and encoding.
#pragma once

#include <string>

#include "platform/stream.h"

namespace pdf {

std::string ASCII85DecodeString(const std::string& S);
void ASCII85EncodeStream(platform::TStream& Source, platform::TStream& Dest);
std::string ASCII85EncodeString(const std::string& S);

}  // namespace pdf

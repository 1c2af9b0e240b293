// ASCII85 decoding and encoding.
#pragma once

#include <string>

#include "pdf/core/decode_end.h"
#include "platform/runtime/stream.h"

namespace pdf {

// Data without its end marker "~>" is not trusted to be complete and gives
// nothing (deTruncated); output past the cap is cut (deCapped).
std::string ASCII85DecodeString(const std::string& S, TPDFDecodeEnd* End = nullptr);
void ASCII85EncodeStream(platform::TStream& Source, platform::TStream& Dest);
std::string ASCII85EncodeString(const std::string& S);

}  // namespace pdf

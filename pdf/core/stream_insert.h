// Insertion of bytes into a memory stream.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/stream.h"

namespace pdf {

// Inserts Data at Position (held to 0..size), moving the bytes after it up.
// The stream position stays on the same byte: it moves up by the length of
// Data when it lay at or after Position.
void StreamInsertBytes(platform::TMemoryStream& Stream, const std::string& Data, int64_t Position);

}  // namespace pdf

// Deflate of a whole buffer held in memory, in one call. A rendered page is
// compressed at once from a buffer of its rows; for such buffers libdeflate
// takes half the time zlib takes at the same level and writes no more
// bytes. Streams, and data that must come out as zlib writes it, go through
// zlib_codec instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// In as a zlib stream (header, deflate data, Adler-32 trailer) at Level, 1
// (fastest) to 12 (smallest); levels outside are brought within. Nothing
// when the compressor cannot be made.
std::optional<std::string> WholeZlibDeflate(std::string_view In, int Level);

}  // namespace platform

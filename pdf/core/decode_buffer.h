// Output buffers of the stream decoders.
#pragma once

#include <cstddef>
#include <string>

namespace pdf {

// Makes Buffer at least MinSize bytes long, growing it geometrically but never
// past kMaxDecodedStreamSize, so that a decompression bomb costs no more memory
// than the cap. New bytes are zero. False (Buffer unchanged) when MinSize is
// above the cap.
bool GrowDecodeBuffer(std::string& Buffer, size_t MinSize);

}  // namespace pdf

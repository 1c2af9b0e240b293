/*
 * Expands run-length data in one pass, stopping at the end mark, the end of the input or the size
 * cap.
 */
#include "pdf/images/run_length.h"

#include <algorithm>

#include "pdf/core/flate.h"

namespace pdf {

std::string RunLengthDecodeString(std::string_view Data) {
  std::string out;
  // The cap is tested between runs, so the last run may pass it by up to 127 bytes.
  for (size_t i = 0; i < Data.size() && out.size() < kMaxDecodedStreamSize;) {
    const unsigned char length = static_cast<unsigned char>(Data[i++]);
    if (length == 128) break;
    if (length < 128) {
      const size_t count = std::min<size_t>(length + 1u, Data.size() - i);
      out.append(Data.substr(i, count));
      i += count;
    } else if (i < Data.size()) {
      out.append(257u - length, Data[i++]);
    }
  }
  return out;
}

}  // namespace pdf

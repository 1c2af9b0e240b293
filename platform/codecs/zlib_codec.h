// Deflate compression through zlib, for every user of it: the PDF Flate
// filter, the document engine's filter and the entries of ZIP archives. Each
// caller decides what a damaged, truncated or oversized stream means to it;
// this unit reports how inflating ended and keeps what it produced.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/codecs/decode_buffer.h"

namespace platform {

enum class TZlibFormat {
  zfZlib,  // two-byte header, deflate data, Adler-32 trailer
  zfRaw    // deflate data alone, as ZIP entries hold it
};

enum class TInflateEnd {
  ieComplete,    // the end of the data was reached
  ieTruncated,   // the input ran out first
  ieDataError,   // corrupt data, or a checksum that does not match
  ieCapReached,  // the data holds more than the cap
  ieFailed       // zlib could not start or go on, or wants a preset dictionary
};

struct TInflateOptions {
  TZlibFormat Format = TZlibFormat::zfZlib;
  bool VerifyChecksum = true;
  // A guess at the output size; 0 guesses from the input size.
  size_t ExpectedSize = 0;
  // At most kMaxDecodedSize.
  size_t MaxSize = kMaxDecodedSize;
};

struct TInflateResult {
  // Everything inflated before the end, whatever the end was, at most the cap.
  std::string Data;
  TInflateEnd End = TInflateEnd::ieFailed;
};

TInflateResult ZlibInflate(std::string_view In, const TInflateOptions& Options = {});

// zlib's compression levels.
inline constexpr int kDeflateStored = 0;
inline constexpr int kDeflateFastest = 1;
inline constexpr int kDeflateDefault = -1;
inline constexpr int kDeflateBest = 9;

// Empty input gives the encoding of no data; nothing when zlib fails.
std::optional<std::string> ZlibDeflate(std::string_view In, int Level = kDeflateDefault,
                                       TZlibFormat Format = TZlibFormat::zfZlib);

// Deflate of data that comes in pieces, for output too large to hold whole:
// the packed bytes are those ZlibDeflate gives for the pieces joined.
class TDeflateStream {
 public:
  explicit TDeflateStream(int Level = kDeflateDefault, TZlibFormat Format = TZlibFormat::zfZlib);
  ~TDeflateStream();
  TDeflateStream(const TDeflateStream&) = delete;
  TDeflateStream& operator=(const TDeflateStream&) = delete;

  // Packs In, appending to Out what zlib has ready; false once zlib fails.
  bool Write(std::string_view In, std::string& Out);
  // Ends the data, appending the rest of the packed bytes to Out.
  bool Finish(std::string& Out);

 private:
  class TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace platform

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

// One zlib stream inflated a piece at a time into memory the reader holds,
// for output read once from start to end (the rows of an image's samples):
// a large output is then never held whole, nor written to fresh memory.
// The input must outlive the stream.
class TZlibInflateStream {
 public:
  explicit TZlibInflateStream(std::string_view In, TZlibFormat Format = TZlibFormat::zfZlib,
                              bool VerifyChecksum = true);
  ~TZlibInflateStream();
  TZlibInflateStream(const TZlibInflateStream&) = delete;
  TZlibInflateStream& operator=(const TZlibInflateStream&) = delete;

  // Inflates up to Count bytes into Out and returns how many came: fewer
  // only once the stream has ended.
  size_t Read(char* Out, size_t Count);
  bool Ended() const { return FEnded; }
  // How the stream ended; ieFailed until it has.
  TInflateEnd End() const { return FEnd; }

 private:
  void Finish(TInflateEnd End);

  struct TState;
  std::unique_ptr<TState> FState;
  std::string_view FIn;
  size_t FTaken = 0;
  bool FEnded = false;
  TInflateEnd FEnd = TInflateEnd::ieFailed;
};

// zlib's compression levels.
inline constexpr int kDeflateStored = 0;
inline constexpr int kDeflateFastest = 1;
inline constexpr int kDeflateDefault = -1;
inline constexpr int kDeflateBest = 9;

// Empty input gives the encoding of no data; nothing when zlib fails.
std::optional<std::string> ZlibDeflate(std::string_view In, int Level = kDeflateDefault,
                                       TZlibFormat Format = TZlibFormat::zfZlib);

// One zlib stream deflated from data given a piece at a time, for data too
// large to hold whole: each call hands over the output zlib has ready.
class TZlibDeflateStream {
 public:
  explicit TZlibDeflateStream(int Level = kDeflateDefault, TZlibFormat Format = TZlibFormat::zfZlib);
  ~TZlibDeflateStream();
  TZlibDeflateStream(const TZlibDeflateStream&) = delete;
  TZlibDeflateStream& operator=(const TZlibDeflateStream&) = delete;

  // Deflates In, appending what is ready to Out; false once zlib has failed.
  bool Append(std::string_view In, std::string& Out);
  // Ends the stream, appending the rest to Out; false when zlib failed.
  bool Finish(std::string& Out);

 private:
  bool Run(std::string_view In, int Flush, std::string& Out);

  struct TState;
  std::unique_ptr<TState> FState;
};

}  // namespace platform

// Flate (zlib) encoding and decoding with the PNG and TIFF predictors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/core/decode_end.h"
#include "platform/codecs/decode_buffer.h"
#include "platform/codecs/zlib_codec.h"

namespace pdf {

// No decoder produces more than this from one stream; the rest of the data is
// treated as malformed and dropped.
inline constexpr size_t kMaxDecodedStreamSize = platform::kMaxDecodedSize;

// Decode parameters shared by Flate and the image decoders; the filters read
// only the first four fields.
struct TPDFFlateParms {
  int32_t Predictor = 1;
  int32_t Colors = 1;
  int32_t BitsPerComponent = 8;
  int32_t Columns = 1;
  bool ExpandedTo8Bit = false;
  std::string ColorSpace;
};

std::string FlateEncodeString(const std::string& S);
// Output produced before a data error or a truncated end is kept; End, when
// given, tells the caller which of them happened. No more than MaxSize bytes
// are inflated: a caller that needs no more never pays for the rest. A
// caller that knows how much should come out (an image's samples) gives it
// as ExpectedSize: the output is made that large at once instead of growing
// and being copied on the way.
std::string FlateDecodeString(const std::string& S, TPDFDecodeEnd* End = nullptr,
                              size_t MaxSize = kMaxDecodedStreamSize, size_t ExpectedSize = 0);
// The bytes FlateDecodeString makes of S, inflated a piece at a time as a
// reader takes them, for one that reads them once from start to end (an
// image's sample rows): they are never held whole. S must outlive it.
std::unique_ptr<platform::TZlibInflateStream> OpenFlateStream(std::string_view S);
// A zlib resource built into the program, inflated as FlateDecodeString
// would, read in place and into a buffer sized for the tables such resources
// hold (they deflate to between a third and a half of their size), so that
// the result is neither grown nor copied to fit on the way.
std::string InflateResource(std::string_view Compressed);
// ExpectedSize counts the rows once undone, as FlateDecodeString's does.
std::string FlateDecodeWithPredictor(const std::string& S, const TPDFFlateParms& Parms, TPDFDecodeEnd* End = nullptr,
                                     size_t MaxSize = kMaxDecodedStreamSize, size_t ExpectedSize = 0);
uint8_t PaethPredictor(uint8_t A, uint8_t B, uint8_t C);

}  // namespace pdf

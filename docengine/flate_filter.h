// Compression filters of the document engine. The Flate filter reads and
// writes the zlib format (two-byte header, deflate data, Adler-32 trailer).
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/stream.h"

namespace de {

// Mapped to the zlib levels 0, 1, zlib's default and 9.
enum class TCompressionLevel { clNone, clFastest, clDefault, clMax };

class TdeFilter {
 public:
  virtual ~TdeFilter() = default;

  // Both start at byte 0 of AStream whatever its position; the result is
  // positioned at 0 and owned by the caller. The base filter encodes nothing.
  virtual std::unique_ptr<platform::TMemoryStream> Encode(platform::TMemoryStream& AStream, TCompressionLevel ALevel);
  virtual std::string Encode(const std::string& AString, TCompressionLevel ALevel);
  virtual std::unique_ptr<platform::TMemoryStream> Decode(platform::TMemoryStream& AStream) = 0;
  virtual std::string Decode(const std::string& AString) = 0;
};

// Raises de::Exception on corrupt or truncated data, on exhausted memory, and
// when decoded data would exceed platform::kMaxDecodedSize.
class TdeFlateFilter : public TdeFilter {
 public:
  std::unique_ptr<platform::TMemoryStream> Encode(platform::TMemoryStream& AStream, TCompressionLevel ALevel) override;
  std::string Encode(const std::string& AString, TCompressionLevel ALevel) override;
  std::unique_ptr<platform::TMemoryStream> Decode(platform::TMemoryStream& AStream) override;
  std::string Decode(const std::string& AString) override;
};

}  // namespace de

/*
 * Compresses and expands whole buffers in memory through the platform's zlib codec. The stream and
 * string forms share the same two helpers, which turn a failed codec result into an Exception, so
 * no partial output reaches a caller. Stream results are wrapped in a new stream set to its start.
 */
#include "docengine/flate_filter.h"

#include <optional>
#include <utility>

#include "docengine/exceptions.h"
#include "platform/codecs/zlib_codec.h"

namespace de {

namespace {

int ZlibLevel(TCompressionLevel Level) {
  switch (Level) {
    case TCompressionLevel::clNone: return platform::kDeflateStored;
    case TCompressionLevel::clFastest: return platform::kDeflateFastest;
    case TCompressionLevel::clDefault: return platform::kDeflateDefault;
    case TCompressionLevel::clMax: return platform::kDeflateBest;
  }
  // Reached only by a value outside the enumeration, which is treated as the default level.
  return platform::kDeflateDefault;
}

std::string Deflate(const std::string& In, TCompressionLevel Level) {
  std::optional<std::string> out = platform::ZlibDeflate(In, ZlibLevel(Level));
  if (!out) throw Exception("Compression error");
  // The explicit move is needed because *out is not a plain local variable, and returning it as it
  // is would copy the data.
  return std::move(*out);
}

// The document engine accepts only whole data whose checksum matches and
// which fits under the cap.
std::string Inflate(const std::string& In) {
  platform::TInflateResult result = platform::ZlibInflate(In);
  if (result.End != platform::TInflateEnd::ieComplete) throw Exception("Decompression error");
  return std::move(result.Data);
}

std::unique_ptr<platform::TMemoryStream> ToStream(std::string Bytes) {
  auto result = std::make_unique<platform::TMemoryStream>();
  result->LoadFromString(std::move(Bytes));
  result->SetPosition(0);
  return result;
}

}  // namespace

// Callers holding a filter by its base type must allow for null here, and for an empty string from
// the other overload.
std::unique_ptr<platform::TMemoryStream> TdeFilter::Encode(platform::TMemoryStream&, TCompressionLevel) {
  return nullptr;
}

std::string TdeFilter::Encode(const std::string&, TCompressionLevel) { return {}; }

std::unique_ptr<platform::TMemoryStream> TdeFlateFilter::Encode(platform::TMemoryStream& AStream,
                                                                TCompressionLevel ALevel) {
  std::unique_ptr<platform::TMemoryStream> result = ToStream(Deflate(AStream.Data(), ALevel));
  // Leaves the source at its end, as if it had been read through. When compression throws, the
  // position is not touched.
  AStream.Seek(0, platform::TSeekOrigin::soEnd);
  return result;
}

std::string TdeFlateFilter::Encode(const std::string& AString, TCompressionLevel ALevel) {
  return Deflate(AString, ALevel);
}

// Unlike Encode, it does no seek on the source stream.
std::unique_ptr<platform::TMemoryStream> TdeFlateFilter::Decode(platform::TMemoryStream& AStream) {
  return ToStream(Inflate(AStream.Data()));
}

std::string TdeFlateFilter::Decode(const std::string& AString) { return Inflate(AString); }

}  // namespace de

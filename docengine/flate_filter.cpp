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
  return platform::kDeflateDefault;
}

std::string Deflate(const std::string& In, TCompressionLevel Level) {
  std::optional<std::string> Out = platform::ZlibDeflate(In, ZlibLevel(Level));
  if (!Out) throw Exception("Compression error");
  return std::move(*Out);
}

// The document engine accepts only whole data whose checksum matches and
// which fits under the cap.
std::string Inflate(const std::string& In) {
  platform::TInflateResult Result = platform::ZlibInflate(In);
  if (Result.End != platform::TInflateEnd::ieComplete) throw Exception("Decompression error");
  return std::move(Result.Data);
}

std::unique_ptr<platform::TMemoryStream> ToStream(std::string Bytes) {
  auto Result = std::make_unique<platform::TMemoryStream>();
  Result->LoadFromString(std::move(Bytes));
  Result->SetPosition(0);
  return Result;
}

}  // namespace

std::unique_ptr<platform::TMemoryStream> TdeFilter::Encode(platform::TMemoryStream&, TCompressionLevel) {
  return nullptr;
}

std::string TdeFilter::Encode(const std::string&, TCompressionLevel) { return {}; }

std::unique_ptr<platform::TMemoryStream> TdeFlateFilter::Encode(platform::TMemoryStream& AStream,
                                                                TCompressionLevel ALevel) {
  std::unique_ptr<platform::TMemoryStream> Result = ToStream(Deflate(AStream.Data(), ALevel));
  AStream.Seek(0, platform::TSeekOrigin::soEnd);
  return Result;
}

std::string TdeFlateFilter::Encode(const std::string& AString, TCompressionLevel ALevel) {
  return Deflate(AString, ALevel);
}

std::unique_ptr<platform::TMemoryStream> TdeFlateFilter::Decode(platform::TMemoryStream& AStream) {
  return ToStream(Inflate(AStream.Data()));
}

std::string TdeFlateFilter::Decode(const std::string& AString) { return Inflate(AString); }

}  // namespace de

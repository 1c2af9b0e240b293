#include "docengine/flate_filter.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

#include "docengine/exceptions.h"

namespace de {

namespace {

constexpr size_t kChunkSize = 10240;

int ZlibLevel(TCompressionLevel Level) {
  switch (Level) {
    case TCompressionLevel::clNone: return Z_NO_COMPRESSION;
    case TCompressionLevel::clFastest: return Z_BEST_SPEED;
    case TCompressionLevel::clDefault: return Z_DEFAULT_COMPRESSION;
    case TCompressionLevel::clMax: return Z_BEST_COMPRESSION;
  }
  return Z_DEFAULT_COMPRESSION;
}

// zlib counts in unsigned int; larger inputs are fed in slices.
uInt SliceOf(size_t Remaining) { return static_cast<uInt>(std::min<size_t>(Remaining, UINT_MAX)); }

Bytef* InputAt(const std::string& In, size_t Pos) {
  return reinterpret_cast<Bytef*>(const_cast<char*>(In.data() + Pos));
}

// Ends the zlib stream on every way out.
template <int (*End)(z_streamp)>
struct ZStream {
  z_stream z{};
  bool Open = false;
  ~ZStream() {
    if (Open) End(&z);
  }
};

std::string Deflate(const std::string& In, TCompressionLevel Level) {
  ZStream<deflateEnd> S;
  if (deflateInit(&S.z, ZlibLevel(Level)) != Z_OK) throw Exception("Compression error");
  S.Open = true;
  std::string Out;
  std::array<unsigned char, kChunkSize> Buffer{};
  size_t Pos = 0;
  int Flush = Z_NO_FLUSH;
  int rc = Z_OK;
  do {
    const uInt Slice = SliceOf(In.size() - Pos);
    S.z.next_in = InputAt(In, Pos);
    S.z.avail_in = Slice;
    Pos += Slice;
    Flush = Pos == In.size() ? Z_FINISH : Z_NO_FLUSH;
    do {
      S.z.next_out = Buffer.data();
      S.z.avail_out = static_cast<uInt>(Buffer.size());
      rc = deflate(&S.z, Flush);
      if (rc == Z_STREAM_ERROR) throw Exception("Compression error");
      Out.append(reinterpret_cast<const char*>(Buffer.data()), Buffer.size() - S.z.avail_out);
    } while (S.z.avail_out == 0);
  } while (Flush != Z_FINISH);
  if (rc != Z_STREAM_END) throw Exception("Compression error");
  return Out;
}

std::string Inflate(const std::string& In) {
  ZStream<inflateEnd> S;
  if (inflateInit(&S.z) != Z_OK) throw Exception("Decompression error");
  S.Open = true;
  std::string Out;
  std::array<unsigned char, kChunkSize> Buffer{};
  size_t Pos = 0;
  int rc = Z_OK;
  do {
    if (S.z.avail_in == 0 && Pos < In.size()) {
      const uInt Slice = SliceOf(In.size() - Pos);
      S.z.next_in = InputAt(In, Pos);
      S.z.avail_in = Slice;
      Pos += Slice;
    }
    S.z.next_out = Buffer.data();
    S.z.avail_out = static_cast<uInt>(Buffer.size());
    rc = inflate(&S.z, Z_NO_FLUSH);
    // Z_BUF_ERROR here means no progress was possible: the data ended early.
    if (rc != Z_OK && rc != Z_STREAM_END) throw Exception("Decompression error");
    const size_t Produced = Buffer.size() - S.z.avail_out;
    if (Out.size() + Produced > MaxFlateDecodedSize) throw Exception("Decompression error");
    Out.append(reinterpret_cast<const char*>(Buffer.data()), Produced);
  } while (rc != Z_STREAM_END);
  return Out;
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

#include "platform/codecs/zlib_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace platform {
namespace {

std::string Text(size_t Size) {
  std::string S;
  for (int I = 0; S.size() < Size; ++I) S += "q " + std::to_string(I * 7919 % 1000) + " 0 0 1 re f Q\n";
  S.resize(Size);
  return S;
}

// zlib data whose stream asks for a preset dictionary.
std::string WithDictionary(const std::string& Data) {
  z_stream Z{};
  EXPECT_EQ(deflateInit(&Z, Z_DEFAULT_COMPRESSION), Z_OK);
  EXPECT_EQ(deflateSetDictionary(&Z, reinterpret_cast<const Bytef*>("dict"), 4), Z_OK);
  std::string Out(deflateBound(&Z, Data.size()) + 16, '\0');
  Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  Z.avail_in = static_cast<uInt>(Data.size());
  Z.next_out = reinterpret_cast<Bytef*>(Out.data());
  Z.avail_out = static_cast<uInt>(Out.size());
  EXPECT_EQ(deflate(&Z, Z_FINISH), Z_STREAM_END);
  Out.resize(Z.total_out);
  deflateEnd(&Z);
  return Out;
}

TEST(ZlibCodec, RoundTripsInBothFormatsAtEveryLevel) {
  for (const std::string& Data : {std::string(), std::string("abc"), Text(300000)}) {
    for (int Level : {kDeflateStored, kDeflateFastest, kDeflateDefault, kDeflateBest}) {
      for (TZlibFormat Format : {TZlibFormat::zfZlib, TZlibFormat::zfRaw}) {
        const std::optional<std::string> Packed = ZlibDeflate(Data, Level, Format);
        ASSERT_TRUE(Packed.has_value());
        TInflateOptions Options;
        Options.Format = Format;
        const TInflateResult Back = ZlibInflate(*Packed, Options);
        EXPECT_EQ(Back.End, TInflateEnd::ieComplete) << Data.size() << " " << Level;
        EXPECT_EQ(Back.Data, Data) << Data.size() << " " << Level;
      }
    }
  }
  EXPECT_FALSE(ZlibDeflate("abc", 42).has_value());
}

TEST(ZlibCodec, ReportsHowInflatingEndedAndKeepsWhatCameBefore) {
  const std::string Data = Text(50000);
  const std::string Good = *ZlibDeflate(Data);
  std::string BadChecksum = Good;
  BadChecksum.back() ^= 1;
  struct TCase {
    const char* What;
    std::string In;
    bool Verify;
    size_t MaxSize;
    TInflateEnd End;
    size_t Kept;  // bytes of Data kept
  };
  const TCase Cases[] = {
      {"trailing bytes ignored", Good + "junk", true, kMaxDecodedSize, TInflateEnd::ieComplete, Data.size()},
      {"empty input", "", true, kMaxDecodedSize, TInflateEnd::ieTruncated, 0},
      {"cut short", Good.substr(0, Good.size() - 4), false, kMaxDecodedSize, TInflateEnd::ieTruncated, Data.size()},
      {"checksum verified", BadChecksum, true, kMaxDecodedSize, TInflateEnd::ieDataError, Data.size()},
      {"checksum not verified", BadChecksum, false, kMaxDecodedSize, TInflateEnd::ieComplete, Data.size()},
      {"not zlib data", "hello world", true, kMaxDecodedSize, TInflateEnd::ieDataError, 0},
      {"preset dictionary", WithDictionary(Data), true, kMaxDecodedSize, TInflateEnd::ieFailed, 0},
      {"exactly the cap", Good, true, Data.size(), TInflateEnd::ieComplete, Data.size()},
      {"one byte over the cap", Good, true, Data.size() - 1, TInflateEnd::ieCapReached, Data.size() - 1},
      {"cap of nothing", Good, true, 0, TInflateEnd::ieCapReached, 0},
  };
  for (const TCase& Case : Cases) {
    TInflateOptions Options;
    Options.VerifyChecksum = Case.Verify;
    Options.MaxSize = Case.MaxSize;
    const TInflateResult Result = ZlibInflate(Case.In, Options);
    EXPECT_EQ(Result.End, Case.End) << Case.What;
    EXPECT_EQ(Result.Data, Data.substr(0, Case.Kept)) << Case.What;
  }
}

TEST(ZlibCodec, BombStopsAtTheCap) {
  // 1 GiB of zeros, deflated a slice at a time.
  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_RLE), Z_OK);
  const std::string zeros(1 << 20, '\0');
  std::string bomb;
  std::string chunk(1 << 16, '\0');
  for (int i = 0; i < 1024; ++i) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(zeros.size());
    const int flush = i == 1023 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = reinterpret_cast<Bytef*>(chunk.data());
      z.avail_out = static_cast<uInt>(chunk.size());
      deflate(&z, flush);
      bomb.append(chunk.data(), chunk.size() - z.avail_out);
    } while (z.avail_out == 0 || z.avail_in != 0);
  }
  deflateEnd(&z);
  ASSERT_LT(bomb.size(), size_t{2} << 20);

  const TInflateResult out = ZlibInflate(bomb);
  EXPECT_EQ(out.End, TInflateEnd::ieCapReached);
  EXPECT_EQ(out.Data.size(), kMaxDecodedSize);
  EXPECT_LE(out.Data.capacity(), kMaxDecodedSize);
  EXPECT_EQ(out.Data.find_first_not_of('\0'), std::string::npos);
}

}  // namespace
}  // namespace platform

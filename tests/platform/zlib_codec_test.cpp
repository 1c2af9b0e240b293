/*
 * Checks deflating and inflating, each both in one call and as a stream fed or read in pieces.
 * Text supplies repeatable data that compresses well, and results are compared with it or with
 * what the one-call form gives for the same input. Besides the data, the tests pin down how
 * inflating ended and how much output is kept when the input is cut, damaged or larger than the
 * cap.
 */
#include "platform/codecs/zlib_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace platform {
namespace {

std::string Text(size_t Size) {
  std::string s;
  // The number steps through 0, 919, 838 and so on and repeats after 1000 lines, so the text is
  // the same on each run without being one repeated line.
  for (int i = 0; s.size() < Size; ++i) s += "q " + std::to_string(i * 7919 % 1000) + " 0 0 1 re f Q\n";
  s.resize(Size);
  return s;
}

// zlib data whose stream asks for a preset dictionary.
std::string WithDictionary(const std::string& Data) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
  // The dictionary has to be set before the first deflate call, so that the zlib header announces
  // it and an inflater stops to ask for it.
  EXPECT_EQ(deflateSetDictionary(&z, reinterpret_cast<const Bytef*>("dict"), 4), Z_OK);
  std::string out(deflateBound(&z, Data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  z.avail_in = static_cast<uInt>(Data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // One call has to finish the stream, hence the output buffer of deflateBound plus a margin.
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(ZlibCodec, RoundTripsInBothFormatsAtEveryLevel) {
  for (const std::string& data : {std::string(), std::string("abc"), Text(300000)}) {
    for (int level : {kDeflateStored, kDeflateFastest, kDeflateDefault, kDeflateBest}) {
      for (TZlibFormat format : {TZlibFormat::zfZlib, TZlibFormat::zfRaw}) {
        const std::optional<std::string> packed = ZlibDeflate(data, level, format);
        ASSERT_TRUE(packed.has_value());
        TInflateOptions options;
        options.Format = format;
        const TInflateResult back = ZlibInflate(*packed, options);
        EXPECT_EQ(back.End, TInflateEnd::ieComplete) << data.size() << " " << level;
        EXPECT_EQ(back.Data, data) << data.size() << " " << level;
      }
    }
  }
  EXPECT_FALSE(ZlibDeflate("abc", 42).has_value());
}

TEST(ZlibCodec, AStreamFedInPiecesInflatesToTheWholeAndEndsOnce) {
  const std::string data = Text(300000);
  for (size_t piece : {size_t{1000}, size_t{65536}, data.size()}) {
    SCOPED_TRACE(piece);
    TZlibDeflateStream stream(kDeflateDefault);
    std::string packed;
    // 300000 bytes in pieces of 65536 make five calls, the last with 37856 bytes, because substr
    // stops at the end of the data.
    for (size_t at = 0; at < data.size(); at += piece) ASSERT_TRUE(stream.Append(data.substr(at, piece), packed));
    ASSERT_TRUE(stream.Finish(packed));
    const TInflateResult back = ZlibInflate(packed);
    EXPECT_EQ(back.End, TInflateEnd::ieComplete);
    EXPECT_EQ(back.Data, data);
    // A finished stream takes nothing more.
    EXPECT_FALSE(stream.Append("abc", packed));
  }
  std::string out;
  // A level that is not valid shows up as a failed Finish, even when nothing was appended.
  EXPECT_FALSE(TZlibDeflateStream(42).Finish(out));
}

TEST(ZlibCodec, ReportsHowInflatingEndedAndKeepsWhatCameBefore) {
  const std::string data = Text(50000);
  const std::string good = *ZlibDeflate(data);
  std::string badChecksum = good;
  // The last four bytes of zlib data are the Adler-32 checksum, so this spoils the check and
  // leaves the compressed data intact.
  badChecksum.back() ^= 1;
  struct TCase {
    const char* What;
    std::string In;
    bool Verify;
    size_t MaxSize;
    TInflateEnd End;
    size_t Kept;  // bytes of Data kept
  };
  // Cutting four bytes removes just the checksum: the 50000 bytes come out, yet the end is
  // ieTruncated even with verifying off. "hello world" fails at its header, as its first two
  // bytes, 0x6865 or 26725, are not a multiple of 31. A cap equal to the size still completes; one
  // byte less keeps 49999.
  const TCase cases[] = {
      {"trailing bytes ignored", good + "junk", true, kMaxDecodedSize, TInflateEnd::ieComplete, data.size()},
      {"empty input", "", true, kMaxDecodedSize, TInflateEnd::ieTruncated, 0},
      {"cut short", good.substr(0, good.size() - 4), false, kMaxDecodedSize, TInflateEnd::ieTruncated, data.size()},
      {"checksum verified", badChecksum, true, kMaxDecodedSize, TInflateEnd::ieDataError, data.size()},
      {"checksum not verified", badChecksum, false, kMaxDecodedSize, TInflateEnd::ieComplete, data.size()},
      {"not zlib data", "hello world", true, kMaxDecodedSize, TInflateEnd::ieDataError, 0},
      {"preset dictionary", WithDictionary(data), true, kMaxDecodedSize, TInflateEnd::ieFailed, 0},
      {"exactly the cap", good, true, data.size(), TInflateEnd::ieComplete, data.size()},
      {"one byte over the cap", good, true, data.size() - 1, TInflateEnd::ieCapReached, data.size() - 1},
      {"cap of nothing", good, true, 0, TInflateEnd::ieCapReached, 0},
  };
  for (const TCase& testCase : cases) {
    TInflateOptions options;
    options.VerifyChecksum = testCase.Verify;
    options.MaxSize = testCase.MaxSize;
    const TInflateResult result = ZlibInflate(testCase.In, options);
    EXPECT_EQ(result.End, testCase.End) << testCase.What;
    EXPECT_EQ(result.Data, data.substr(0, testCase.Kept)) << testCase.What;
  }
}

TEST(ZlibCodec, AStreamReadInPiecesGivesTheWholeAndEndsAsInflatingAtOnce) {
  const std::string data = Text(50000);
  const std::string good = *ZlibDeflate(data);
  for (const std::string& in : {good, good.substr(0, good.size() / 2), std::string("hello world")}) {
    const TInflateResult whole = ZlibInflate(in);
    for (size_t piece : {size_t{1}, size_t{1000}, data.size() + 1}) {
      SCOPED_TRACE(std::to_string(in.size()) + " in pieces of " + std::to_string(piece));
      TZlibInflateStream stream(in);
      std::string out;
      std::string buffer(piece, '\0');
      size_t got = 0;
      // A read shorter than asked marks the end. Pieces of 1000 fill 50 reads of the good stream,
      // and the 51st returns 0; a piece one byte larger than the data ends on the first read.
      do {
        got = stream.Read(buffer.data(), piece);
        out.append(buffer, 0, got);
      } while (got == piece);
      EXPECT_TRUE(stream.Ended());
      EXPECT_EQ(stream.End(), whole.End);
      EXPECT_EQ(out, whole.Data);
      EXPECT_EQ(stream.Read(buffer.data(), piece), 0u);
    }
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
    // A full chunk can mean that more output is waiting, so deflate is called again until it
    // leaves room and has taken the whole slice.
    do {
      z.next_out = reinterpret_cast<Bytef*>(chunk.data());
      z.avail_out = static_cast<uInt>(chunk.size());
      deflate(&z, flush);
      bomb.append(chunk.data(), chunk.size() - z.avail_out);
    } while (z.avail_out == 0 || z.avail_in != 0);
  }
  deflateEnd(&z);
  // Deflate packs at most about 1032 to 1, so 1 GiB still takes roughly 1 MiB.
  ASSERT_LT(bomb.size(), size_t{2} << 20);

  const TInflateResult out = ZlibInflate(bomb);
  EXPECT_EQ(out.End, TInflateEnd::ieCapReached);
  EXPECT_EQ(out.Data.size(), kMaxDecodedSize);
  // The capacity counts too: a buffer that doubled freely could reserve more than the cap while
  // holding no more than it.
  EXPECT_LE(out.Data.capacity(), kMaxDecodedSize);
  EXPECT_EQ(out.Data.find_first_not_of('\0'), std::string::npos);
}

}  // namespace
}  // namespace platform

/*
 * Compresses and restores data through one filter object, by stream and by string, and compares
 * the result with the input. The stream tests move the read positions on purpose, since both
 * directions have to work from byte zero whatever the position was. The remaining tests fix the
 * first bytes of the output and the inputs that must raise an exception.
 */
#include "docengine/flate_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "docengine/exceptions.h"

namespace de {
namespace {

// Fills the string from a 32-bit generator with a fixed seed, so each run sees the same bytes. The
// unsigned state wraps on overflow.
std::string Pattern(size_t Size) {
  std::string s(Size, '\0');
  uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

TEST(FlateFilter, RoundTripsEverySizeAndLevelFromByteZero) {
  TdeFlateFilter filter;
  for (size_t size : {size_t{0}, size_t{1}, size_t{10240}, size_t{20480}, size_t{70001}}) {
    for (TCompressionLevel level : {TCompressionLevel::clNone, TCompressionLevel::clFastest,
                                    TCompressionLevel::clDefault, TCompressionLevel::clMax}) {
      platform::TMemoryStream in;
      in.LoadFromString(Pattern(size));
      // Starts halfway, at 35000 of 70001 bytes, so encoding from the current position would lose
      // the first half.
      in.SetPosition(static_cast<int64_t>(size / 2));
      auto encoded = filter.Encode(in, level);
      ASSERT_NE(encoded, nullptr);
      EXPECT_EQ(encoded->GetPosition(), 0);
      EXPECT_EQ(in.GetPosition(), static_cast<int64_t>(size));
      encoded->SetPosition(encoded->GetSize());
      auto decoded = filter.Decode(*encoded);
      EXPECT_EQ(decoded->GetPosition(), 0);
      EXPECT_EQ(decoded->Data(), in.Data()) << size;
    }
  }
  // Inflated sizes of exactly one and two work buffers.
  for (size_t size : {size_t{10240}, size_t{20480}}) {
    const std::string zeros(size, '\0');
    EXPECT_EQ(filter.Decode(filter.Encode(zeros, TCompressionLevel::clMax)), zeros);
  }
}

TEST(FlateFilter, StrongestLevelHeaderAndEmptyPayload) {
  TdeFlateFilter filter;
  const std::string encoded = filter.Encode(std::string("abc"), TCompressionLevel::clMax);
  ASSERT_GE(encoded.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(encoded[0]), 0x78);
  EXPECT_EQ(static_cast<unsigned char>(encoded[1]), 0xDA);
  const std::string empty = filter.Encode(std::string(), TCompressionLevel::clDefault);
  // Even an empty payload has a zlib header and checksum, which is why decoding zero bytes further
  // down is an error.
  EXPECT_FALSE(empty.empty());
  EXPECT_EQ(filter.Decode(empty), "");
}

TEST(FlateFilter, CorruptOrTruncatedDataRaises) {
  TdeFlateFilter filter;
  const std::string good = filter.Encode(Pattern(5000), TCompressionLevel::clDefault);
  EXPECT_THROW(filter.Decode(good.substr(0, good.size() / 2)), Exception);
  EXPECT_THROW(filter.Decode(std::string("not zlib data")), Exception);
  EXPECT_THROW(filter.Decode(std::string()), Exception);
  std::string flipped = good;
  flipped[flipped.size() - 1] ^= 0x55;  // checksum
  EXPECT_THROW(filter.Decode(flipped), Exception);
}

}  // namespace
}  // namespace de

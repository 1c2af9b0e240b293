#include "docengine/flate_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "docengine/exceptions.h"

namespace de {
namespace {

std::string Pattern(size_t Size) {
  std::string S(Size, '\0');
  uint32_t X = 12345;
  for (char& C : S) {
    X = X * 1103515245u + 12345u;
    C = static_cast<char>(X >> 24);
  }
  return S;
}

TEST(FlateFilter, RoundTripsEverySizeAndLevelFromByteZero) {
  TdeFlateFilter Filter;
  for (size_t Size : {size_t{0}, size_t{1}, size_t{10240}, size_t{20480}, size_t{70001}}) {
    for (TCompressionLevel Level : {TCompressionLevel::clNone, TCompressionLevel::clFastest,
                                    TCompressionLevel::clDefault, TCompressionLevel::clMax}) {
      platform::TMemoryStream In;
      In.LoadFromString(Pattern(Size));
      In.SetPosition(static_cast<int64_t>(Size / 2));
      auto Encoded = Filter.Encode(In, Level);
      ASSERT_NE(Encoded, nullptr);
      EXPECT_EQ(Encoded->GetPosition(), 0);
      EXPECT_EQ(In.GetPosition(), static_cast<int64_t>(Size));
      Encoded->SetPosition(Encoded->GetSize());
      auto Decoded = Filter.Decode(*Encoded);
      EXPECT_EQ(Decoded->GetPosition(), 0);
      EXPECT_EQ(Decoded->Data(), In.Data()) << Size;
    }
  }
  // Inflated sizes of exactly one and two work buffers.
  for (size_t Size : {size_t{10240}, size_t{20480}}) {
    const std::string Zeros(Size, '\0');
    EXPECT_EQ(Filter.Decode(Filter.Encode(Zeros, TCompressionLevel::clMax)), Zeros);
  }
}

TEST(FlateFilter, StrongestLevelHeaderAndEmptyPayload) {
  TdeFlateFilter Filter;
  const std::string Encoded = Filter.Encode(std::string("abc"), TCompressionLevel::clMax);
  ASSERT_GE(Encoded.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(Encoded[0]), 0x78);
  EXPECT_EQ(static_cast<unsigned char>(Encoded[1]), 0xDA);
  const std::string Empty = Filter.Encode(std::string(), TCompressionLevel::clDefault);
  EXPECT_FALSE(Empty.empty());
  EXPECT_EQ(Filter.Decode(Empty), "");
}

TEST(FlateFilter, CorruptOrTruncatedDataRaises) {
  TdeFlateFilter Filter;
  const std::string Good = Filter.Encode(Pattern(5000), TCompressionLevel::clDefault);
  EXPECT_THROW(Filter.Decode(Good.substr(0, Good.size() / 2)), Exception);
  EXPECT_THROW(Filter.Decode(std::string("not zlib data")), Exception);
  EXPECT_THROW(Filter.Decode(std::string()), Exception);
  std::string Flipped = Good;
  Flipped[Flipped.size() - 1] ^= 0x55;  // checksum
  EXPECT_THROW(Filter.Decode(Flipped), Exception);
}

}  // namespace
}  // namespace de

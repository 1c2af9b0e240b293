// The JBIG2 entropy decoders: the arithmetic decoder against a small MQ
// encoder, and the standard Huffman tables against their published codes.
#include <gtest/gtest.h>

#include <random>

#include "pdf/images/jbig2_arithmetic.h"
#include "pdf/images/jbig2_huffman.h"
#include "tests/pdf/images/jbig2_test_encoder.h"

namespace {

using jbig2_test::MQEncoder;
using pdf::TArithmeticDecoder;
using pdf::TArithmeticDecoderStats;
using pdf::TStreamReader;

// Encoder and decoder each adapt their own statistics as they go, so the round trip holds only
// while both see the same contexts in the same order. That is why the contexts are recorded next
// to the bits.
TEST(JBIG2ArithmeticTest, BitsRoundTripAndNeverReadPastTheMarker) {
  std::mt19937 random(7);
  std::vector<int> bits;
  std::vector<uint32_t> contexts;
  for (int i = 0; i < 20000; ++i) {
    // The chance of a 1 is 2 + 12 * context percent: 2, 14, 26, 38 and 50 for contexts 0 to 4.
    const uint32_t context = random() % 5;
    // Context 0 is nearly always 0, context 4 fair, the rest in between.
    bits.push_back(static_cast<int>(random() % 100) < static_cast<int>(2 + context * 12) ? 1 : 0);
    contexts.push_back(context);
  }
  MQEncoder encoder;
  std::vector<uint8_t> encodeStats;
  for (size_t i = 0; i < bits.size(); ++i) encoder.Encode(bits[i], contexts[i], encodeStats);
  const std::string data = encoder.Finish() + "trailing bytes";
  // Index of the last byte the encoder wrote, the second byte of the closing marker.
  const size_t marker = data.find("trailing") - 1;
  ASSERT_EQ(static_cast<uint8_t>(data[marker]), 0xAC);

  TStreamReader reader(data);
  TArithmeticDecoder decoder(reader);
  // One entry for each context, 0 to 4.
  TArithmeticDecoderStats stats(5);
  decoder.start();
  // Stops at the first wrong bit, since a wrong decoder state would make the later comparisons
  // meaningless.
  for (size_t i = 0; i < bits.size(); ++i) ASSERT_EQ(decoder.decodeBit(contexts[i], stats), bits[i]) << i;
  // Asks for bits that were never encoded. The decoder has to go on answering without taking the
  // text behind the marker as coded data.
  for (int i = 0; i < 1000; ++i) decoder.decodeBit(0, stats);
  EXPECT_LE(reader.position(), marker);
}

TEST(JBIG2ArithmeticTest, IntegersAndSymbolIDsRoundTrip) {
  // Pairs such as 3 and 4, 19 and 20, or 4435 and 4436 lie on both sides of a limit where the
  // integer code switches to a longer form.
  const std::vector<int64_t> values = {0,   1,   -1,   3,    4,     19,     20,      83,         84,
                                       339, 340, 4435, 4436, -4436, 100000, -100000, 2147483647, -2147483647};
  MQEncoder encoder;
  std::vector<uint8_t> intStats, idStats;
  for (const int64_t v : values) encoder.EncodeInt(v, intStats);
  // The out-of-band signal, which the code expresses as a negative zero. It is read back below as
  // a false result with value 0.
  encoder.EncodeInt(0, intStats, true);
  for (uint32_t id = 0; id < 64; id += 7) encoder.EncodeIAID(id, 6, idStats);
  const std::string data = encoder.Finish();

  TStreamReader reader(data);
  TArithmeticDecoder decoder(reader);
  // Sizes the symbol ID table for 6-bit IDs, which gives 2^(6+1) = 128 contexts.
  decoder.resetIntStats(6);
  decoder.start();
  // The calls must mirror the encoding order, with one integer table standing for intStats
  // throughout.
  for (const int64_t v : values) {
    const pdf::TDecodeIntResult r = decoder.decodeInt(decoder.iadhStats);
    EXPECT_TRUE(r.booleanResult);
    EXPECT_EQ(r.intResult, v);
  }
  const pdf::TDecodeIntResult oob = decoder.decodeInt(decoder.iadhStats);
  EXPECT_FALSE(oob.booleanResult);
  EXPECT_EQ(oob.intResult, 0);
  for (uint32_t id = 0; id < 64; id += 7) EXPECT_EQ(decoder.decodeIAID(6, decoder.iaidStats), id);
}

// Resetting needs no coded data, so the reader is empty and start() is not called.
TEST(JBIG2ArithmeticTest, StatisticsResetBySizeOrFromPrevious) {
  TStreamReader reader("");
  TArithmeticDecoder decoder(reader);
  decoder.resetIntStats(0);
  // The size is 2^(length + 1): 2 for length 0 and 32 for length 4.
  EXPECT_EQ(decoder.iaidStats.getContextSize(), 2u);
  decoder.resetIntStats(4);
  EXPECT_EQ(decoder.iaidStats.getContextSize(), 32u);

  TArithmeticDecoderStats previous(1 << 13);
  // An arbitrary mark that tells a copied table from a fresh one of the same size.
  previous.codingContextTable[77] = 41;
  decoder.resetGenericStats(1, &previous);
  EXPECT_EQ(decoder.genericRegionStats.getContextSize(), size_t{1} << 13);
  EXPECT_EQ(decoder.genericRegionStats.codingContextTable[77], 41);
  // A previous table of another template's size is not taken.
  decoder.resetGenericStats(0, &previous);
  // Template 0 has 16 context bits against 13 for template 1, so a fresh zeroed table is made.
  EXPECT_EQ(decoder.genericRegionStats.getContextSize(), size_t{1} << 16);
  EXPECT_EQ(decoder.genericRegionStats.codingContextTable[77], 0);
  decoder.resetRefinementStats(1, nullptr);
  EXPECT_EQ(decoder.refinementRegionStats.getContextSize(), size_t{1} << 10);
}

// Bits given as text ("0110"), padded with zeros to whole bytes.
std::string Bits(const std::string& Text) {
  std::string bytes((Text.size() + 7) / 8, '\0');
  for (size_t i = 0; i < Text.size(); ++i) {
    // The first character lands in the top bit: index 9 sets 0x40 in byte 1.
    if (Text[i] == '1') bytes[i / 8] = static_cast<char>(bytes[i / 8] | (0x80 >> (i % 8)));
  }
  return bytes;
}

// Code is a line's prefix followed by its offset bits. In table 1, "10" and then 00000011 give 16
// + 3 = 19. Valid tells an out-of-band code from a real -1, as both give the value -1; table 8 has
// one of each.
struct HuffmanCase {
  int Table;
  std::string Code;
  int32_t Value;
  bool Valid;
};

TEST(JBIG2HuffmanTest, StandardTablesGiveTheirPublishedCodes) {
  // Follows the prefix of an open-ended line. Upper lines add it, 65808 + 5 = 65813 in table 1;
  // lower lines subtract it, -257 - 5 = -262 in table 3.
  const std::string x32 = "00000000000000000000000000000101";  // 5 in 32 bits
  // clang-format off
  const HuffmanCase cases[] = {
      {1, "00101", 5, true},           {1, "1000000011", 19, true},        {1, "111" + x32, 65813, true},
      {2, "111111", -1, false},        {2, "0", 0, true},                   {2, "1110111", 10, true},
      {2, "111110" + x32, 80, true},   {3, "111110", -1, false},            {3, "1111110" + x32, 80, true},
      {3, "11111111" + x32, -262, true}, {3, "1111111000000000", -256, true}, {4, "0", 1, true},
      {4, "11111" + x32, 81, true},    {5, "1111111" + x32, -261, true},    {5, "111110" + x32, 81, true},
      {6, "00" "0000011", 3, true},    {6, "11100" "0000000000", -2048, true}, {6, "111110" + x32, -2054, true},
      {7, "000" "00000000", -512, true}, {7, "11111" + x32, 2053, true},     {8, "01", -1, false},
      {8, "1010", -1, true},           {8, "111111111" + x32, 1675, true},  {9, "00", -1, false},
      {9, "0111", 2, true},            {10, "10", -1, false},               {10, "00" "11", 1, true},
      {11, "0", 1, true},              {11, "1111111" + x32, 146, true},    {12, "110" "1", 4, true},
      {13, "101" "111", 14, true},     {14, "0", 0, true},                  {14, "100", -2, true},
      {15, "1111100" "0000", -24, true}, {15, "1111110" + x32, -30, true},  {15, "1111101" "1111", 24, true},
  };
  // clang-format on
  for (const HuffmanCase& c : cases) {
    const std::string data = Bits(c.Code);
    TStreamReader reader(data);
    pdf::THuffmanDecoder decoder(reader);
    const pdf::TDecodeIntResult r = decoder.decodeInt(pdf::THuffmanCode(pdf::StandardHuffmanTable(c.Table)));
    EXPECT_EQ(r.booleanResult, c.Valid) << "B." << c.Table << " " << c.Code;
    EXPECT_EQ(r.intResult, c.Value) << "B." << c.Table << " " << c.Code;
  }
}

TEST(JBIG2HuffmanTest, TablesHaveThePublishedLineCounts) {
  // The closing end-of-table entry is counted too: table 1 has four lines and a size of 5.
  const size_t counts[] = {5, 8, 10, 7, 9, 15, 16, 22, 23, 22, 14, 14, 14, 6, 14};
  for (int t = 1; t <= 15; ++t) EXPECT_EQ(pdf::StandardHuffmanTable(t).size(), counts[t - 1]) << "B." << t;
}

TEST(JBIG2HuffmanTest, BuiltTablesTakeCanonicalPrefixes) {
  // The second field is the prefix length. Shorter codes come first, then line order: length 1
  // takes 0, and length 2 starts at (0 + 1) << 1 = 10, followed by 11. The line of length 0 takes
  // no code.
  pdf::THuffmanTableArray lines = {{0, 2, 0, 0}, {1, 0, 0, 0}, {2, 1, 0, 0}, {3, 2, 0, 0}};
  const pdf::THuffmanTableArray built = pdf::buildTable(lines, lines.size());
  // Four lines and the end entry; the checks below index up to 4.
  ASSERT_EQ(built.size(), 5u);
  EXPECT_EQ(built[0].prefix, 0b10u);
  EXPECT_EQ(built[2].prefix, 0b0u);
  EXPECT_EQ(built[3].prefix, 0b11u);
  EXPECT_EQ(built[4].rangeLen, pdf::kHuffmanEndOfTable);

  // A table without a used line decodes nothing.
  const std::string data = Bits("0000");
  TStreamReader reader(data);
  pdf::THuffmanDecoder decoder(reader);
  // A prefix length of 0 marks an unused line. It must not match as an empty prefix, so the search
  // reaches the end entry and reports the same result as out-of-band.
  const pdf::TDecodeIntResult r = decoder.decodeInt(
      pdf::THuffmanCode({{0, 0, 0, 0}, {0, 0, pdf::kHuffmanEndOfTable, 0}}));
  EXPECT_FALSE(r.booleanResult);
  EXPECT_EQ(r.intResult, -1);
}

}  // namespace

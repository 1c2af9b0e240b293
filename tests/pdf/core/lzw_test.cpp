/*
 * Builds LZW streams from lists of codes and checks what TPDFLZWDecompressor makes of them.
 * EncodeCodes turns text into codes, PackCodes turns codes into bytes, and Decode runs the
 * decompressor with the same early-change and fill-order settings; if these differ between packing
 * and decoding, the code boundaries no longer line up. Handwritten code lists replace the encoder
 * where a test needs sequences it would not emit, such as undefined codes or an oversized output.
 */
#include "pdf/core/lzw.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bytes.h"

using pdf::TPDFLZWDecompressor;
using pdf::TPDFLZWFillOrder;
using pdf::TPDFLZWParms;
using testsupport::Bytes;

namespace {

// Codes 0 to 255 stand for single bytes, so the two control codes follow them and 258 is the first
// table entry.
constexpr uint32_t kClear = 256;
constexpr uint32_t kEnd = 257;

// Packs codes at the widths a decoder uses: one more entry for every code
// after the first of a run, one bit more once the entries reach the switch.
std::string PackCodes(const std::vector<uint32_t>& codes, bool earlyChange, TPDFLZWFillOrder order) {
  std::string out;
  uint64_t acc = 0;
  int bits = 0;
  int width = 9;
  uint32_t next = 258;
  bool first = true;
  for (uint32_t code : codes) {
    if (order == TPDFLZWFillOrder::foTop) {
      // New codes enter at the low end. Bits already written stay above them in acc and do no
      // harm, since the cast to char keeps just the eight wanted.
      acc = acc << width | code;
      bits += width;
      for (; bits >= 8; bits -= 8) out += static_cast<char>(acc >> (bits - 8));
    } else {
      acc |= uint64_t(code) << bits;
      bits += width;
      for (; bits >= 8; bits -= 8, acc >>= 8) out += static_cast<char>(acc);
    }
    if (code == kClear) {
      width = 9;
      next = 258;
      first = true;
    } else if (code != kEnd && !std::exchange(first, false) && next < 4096) {
      // The first code after a clear has no predecessor, adds no entry and so does not get here.
      // At width 9 the limit is 510 with early change and 511 without: with it, the code that
      // takes next from 510 to 511 is the last one written in nine bits. The width stops at 12.
      const uint32_t change = (1u << width) - (earlyChange ? 2 : 1);
      if (next == change && width < 12) ++width;
      ++next;
    }
  }
  // The rest of the last byte is zero in both orders: foTop moves the leftover bits up, while
  // foBottom already holds them at the low end.
  if (bits > 0) out += static_cast<char>(order == TPDFLZWFillOrder::foTop ? acc << (8 - bits) : acc);
  return out;
}

// A plain LZW encoder that clears its table when it is full.
std::vector<uint32_t> EncodeCodes(const std::string& data) {
  std::vector<uint32_t> codes{kClear};
  std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;
  uint32_t next = 258;
  // -1 marks that no string is pending. With empty data it stays so, and the result is just the
  // clear and end codes.
  int64_t w = -1;
  for (char ch : data) {
    const auto b = static_cast<uint8_t>(ch);
    if (w < 0) {
      w = b;
      continue;
    }
    const auto found = table.find({uint32_t(w), b});
    if (found != table.end()) {
      w = found->second;
      continue;
    }
    codes.push_back(uint32_t(w));
    if (next < 4096) {
      table[{uint32_t(w), b}] = next++;
    } else {
      // The code pushed above still refers to the old table, so the clear has to come after it.
      // Then b starts the first string of the new table.
      codes.push_back(kClear);
      table.clear();
      next = 258;
    }
    w = b;
  }
  if (w >= 0) codes.push_back(uint32_t(w));
  codes.push_back(kEnd);
  return codes;
}

std::string Decode(const std::string& input, bool earlyChange, TPDFLZWFillOrder order = TPDFLZWFillOrder::foTop) {
  TPDFLZWDecompressor d;
  d.EarlyChange = earlyChange;
  d.FillOrder = order;
  return d.Decompress(input);
}

}  // namespace

TEST(Lzw, KnownVector) {
  // 45 gives one byte. The first 258 is not defined yet, so it means the last string plus its own
  // first byte: 45 45. The second 258 gives two more and defines 259 as three 45s, which is used
  // after the 65.
  const std::vector<uint32_t> codes{256, 45, 258, 258, 65, 259, 66, 257};
  const std::string input = Bytes({0x80, 0x0B, 0x60, 0x50, 0x22, 0x0C, 0x0C, 0x85, 0x01});
  ASSERT_EQ(PackCodes(codes, true, TPDFLZWFillOrder::foTop), input);
  const std::string expected = Bytes({45, 45, 45, 45, 45, 65, 45, 45, 45, 66});
  EXPECT_EQ(Decode(input, true), expected);
  EXPECT_EQ(Decode(PackCodes(codes, true, TPDFLZWFillOrder::foBottom), true, TPDFLZWFillOrder::foBottom), expected);
  // Without the end code, decoding runs on through the zero padding.
  const std::string cut = Decode(input.substr(0, 8), true);
  // Seven nine-bit codes take 63 of the 64 bits kept, so the last bit is the top bit of the
  // removed end code. Up to four extra bytes are accepted, provided they are zero.
  EXPECT_EQ(cut.substr(0, 10), expected);
  EXPECT_LE(cut.size(), 14u);
  EXPECT_EQ(cut.find_first_not_of('\0', 10), std::string::npos);
}

TEST(Lzw, RoundTripThroughEveryWidthAndClear) {
  std::string text;
  uint32_t seed = 7;
  while (text.size() < 150000) {
    seed = seed * 1103515245 + 12345;
    text += "q " + std::to_string(seed % 97) + " 0 0 1 re f (" + std::to_string(seed >> 22) + ") Tj Q\n";
  }
  const std::vector<uint32_t> codes = EncodeCodes(text);
  // One clear opens the stream, so more than two means the table filled up and started over at
  // least twice.
  ASSERT_GT(std::count(codes.begin(), codes.end(), kClear), 2);
  for (bool early : {true, false}) {
    for (TPDFLZWFillOrder order : {TPDFLZWFillOrder::foTop, TPDFLZWFillOrder::foBottom}) {
      EXPECT_EQ(Decode(PackCodes(codes, early, order), early, order), text) << early;
    }
  }
}

TEST(Lzw, MalformedCodes) {
  struct Case {
    const char* name;
    std::vector<uint32_t> codes;
    std::string expected;
  };
  // In the second case 65 gives A, 300 lies past the next free entry 258 and gives AA, and 66
  // gives B. In the third, 258 is AA before the clear and undefined after it, where it adds
  // nothing.
  const Case cases[] = {
      {"undefined first code decodes to nothing", {256, 300, 65, 257}, "A"},
      {"a code past the next repeats the last string", {256, 65, 300, 66, 257}, "AAAB"},
      {"entries are forgotten after a clear", {256, 65, 65, 258, 256, 258, 66, 257}, "AAAAB"},
      {"repeated clears add no bytes", {256, 256, 65, 256, 256, 66, 257}, "AB"},
      {"end code first", {257, 65}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(PackCodes(c.codes, true, TPDFLZWFillOrder::foTop), true), c.expected) << c.name;
  }
  TPDFLZWDecompressor bad;
  bad.InitialCodeSize = 13;
  EXPECT_EQ(bad.Decompress("\x80\x0B"), "");
}

TEST(Lzw, BombStopsAtTheCap) {
  // Code 0 followed by the codes that each add one zero to the last string,
  // then the longest string over and over: far more than the cap.
  std::vector<uint32_t> codes{kClear, 0};
  // Code 258 stands for two zeros and each following code for one more, so 4095 stands for 4095 -
  // 256 = 3839 zeros.
  for (uint32_t c = 258; c < 4096; ++c) codes.push_back(c);
  codes.insert(codes.end(), 80000, 4095);
  codes.push_back(kEnd);
  const std::string out = Decode(PackCodes(codes, true, TPDFLZWFillOrder::foTop), true);
  // The longest string has 3839 bytes, so stopping before one that no longer fits leaves less than
  // 4096 bytes unused. The capacity is held to the cap too, which limits how the buffer may grow.
  EXPECT_GT(out.size(), pdf::kMaxDecodedStreamSize - 4096);
  EXPECT_LE(out.size(), pdf::kMaxDecodedStreamSize);
  EXPECT_LE(out.capacity(), pdf::kMaxDecodedStreamSize);
  EXPECT_EQ(out.find_first_not_of('\0'), std::string::npos);
}

TEST(Lzw, TiffPredictor) {
  struct Case {
    const char* name;
    int predictor, colors, columns;
    std::string expected;
  };
  // The decoded bytes are 10 20 30 1 2 3 4.
  const Case cases[] = {
      {"predictor 2, tail unchanged", 2, 3, 1 + 1, Bytes({10, 20, 30, 11, 22, 33, 4})},
      {"one colour", 2, 1, 3, Bytes({10, 30, 60, 1, 3, 6, 4})},
      {"no columns", 2, 1, 0, Bytes({10, 20, 30, 1, 2, 3, 4})},
      {"png predictors are not undone", 12, 1, 3, Bytes({10, 20, 30, 1, 2, 3, 4})},
  };
  // Predictor 2 adds to each byte the one a pixel earlier in its row. With 3 colours and 2 columns
  // a row is 6 bytes, so 1 2 3 becomes 11 22 33 and the lone 4 is left over. With 1 colour and 3
  // columns the sums restart after three bytes: 10 30 60, then 1 3 6.
  const std::string input = PackCodes({256, 10, 20, 30, 1, 2, 3, 4, 257}, true, TPDFLZWFillOrder::foTop);
  for (const Case& c : cases) {
    TPDFLZWParms parms;
    parms.Predictor = c.predictor;
    parms.Colors = c.colors;
    parms.Columns = c.columns;
    TPDFLZWDecompressor d;
    d.EarlyChange = true;
    EXPECT_EQ(d.Decompress(input, parms), c.expected) << c.name;
  }
}

/*
 * Checks the fax bit reader and the two decoders that read from it, one for run lengths and one
 * for mode codes. Each table case is text of 0s and 1s that Bits packs into bytes for a fresh
 * reader. The decoded result and the reader's bit position are then both compared, because the
 * reader is the state that the next decode would go on from.
 */
#include "pdf/images/fax_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Packs a string of '0' and '1' into bytes, first bit highest, zero-padded.
std::string Bits(const std::string& Text) {
  // The length is rounded up, so 9 bits take 2 bytes, and a code that ends inside a byte is
  // followed by zero bits the reader can see: 0111 becomes 0x70.
  std::string out((Text.size() + 7) / 8, '\0');
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '1') out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
  }
  return out;
}

TEST(FaxCodes, ReaderPeeksAcrossBytesInBothBitOrders) {
  const std::string data = "\xA5\x0F\xF0";
  pdf::TFaxBitReader forward(data);
  forward.Skip(4);
  EXPECT_EQ(forward.Peek(8), 0x50u);
  EXPECT_EQ(forward.Read(12), 0x50Fu);
  EXPECT_EQ(forward.Peek(12), 0xF00u);  // past the end reads as 0
  // The position is 16 here. Skipping one bit makes it 17, so the alignment has to move it up to
  // 24, the end of the three bytes.
  forward.Skip(1);
  forward.AlignToByte();
  EXPECT_EQ(forward.BitPosition(), 24u);
  EXPECT_TRUE(forward.Exhausted());
  pdf::TFaxBitReader reversed(data, true);
  EXPECT_EQ(reversed.Read(8), 0xA5u);  // A5 mirrors to itself
  EXPECT_EQ(reversed.Read(8), 0xF0u);
}

TEST(FaxCodes, RunsOfEitherColourWithMakeUpCodes) {
  struct Case {
    const char* Code;
    bool Black;
    int32_t Run;
    // Bits taken by the whole run: 66 is the make-up code for 64 in five bits and the code for 2
    // in four.
    size_t Consumed;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"00110101", false, 0, 8},
      {"0111", false, 2, 4},
      {"11011" "0111", false, 66, 9},
      {"010011011" "00110100", false, 1791, 17},
      {"000000011111" "00000001000" "1000", false, 2560 + 1792 + 3, 27},
      {"0000110111", true, 0, 10},
      {"11", true, 2, 2},
      {"0000001111" "010", true, 65, 13},
      {"0000001100101" "000001100111", true, 1791, 25},
      {"00000001101" "10", true, 1923, 13},
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::string data = Bits(c.Code);
    pdf::TFaxBitReader reader(data);
    EXPECT_EQ(pdf::DecodeFaxRun(reader, c.Black), c.Run) << c.Code;
    EXPECT_EQ(reader.BitPosition(), c.Consumed) << c.Code;
  }
}

TEST(FaxCodes, RunFailuresLeaveTheFailingCodeUnread) {
  struct Case {
    const char* Code;
    bool Black;
    int32_t Result;
    // Make-up codes read before the failure stay consumed, hence 5 for the third case. In the
    // fifth, 00110110 is itself a make-up code, so the data ends after its 8 bits with the run
    // unfinished.
    size_t Position;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"000000000001", false, pdf::kFaxRunEOL, 0},
      {"0000000000000001", true, pdf::kFaxRunEOL, 0},  // fill bits before the EOL
      {"11011" "000000000001", false, pdf::kFaxRunEOL, 5},
      {"000000001111", false, pdf::kFaxRunInvalid, 0},
      {"00110110", false, pdf::kFaxRunEnd, 8},
      {"", true, pdf::kFaxRunEnd, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::string data = Bits(c.Code);
    pdf::TFaxBitReader reader(data);
    EXPECT_EQ(pdf::DecodeFaxRun(reader, c.Black), c.Result) << c.Code;
    EXPECT_EQ(reader.BitPosition(), c.Position) << c.Code;
  }
}

TEST(FaxCodes, EndlessMakeUpCodesAreABadCode) {
  std::string code;
  for (int i = 0; i < 110000; ++i) code += "000000011111";
  const std::string data = Bits(code);
  pdf::TFaxBitReader reader(data);
  // Data that just ran out would give kFaxRunEnd; this result shows that the decoder refuses the
  // growing sum, which would reach 110000 * 2560 = 281,600,000.
  EXPECT_EQ(pdf::DecodeFaxRun(reader, false), pdf::kFaxRunInvalid);
}

TEST(FaxCodes, ModeCodes) {
  struct Case {
    const char* Code;
    pdf::TFaxMode Mode;
    int32_t Offset;
    size_t Consumed;
  };
  // The extension code takes its seven bits 0000001 and leaves the other three, while a run of
  // zeros and the end of the data take nothing.
  const std::vector<Case> cases = {
      {"1", pdf::TFaxMode::fmVertical, 0, 1},         {"011", pdf::TFaxMode::fmVertical, 1, 3},
      {"010", pdf::TFaxMode::fmVertical, -1, 3},      {"000011", pdf::TFaxMode::fmVertical, 2, 6},
      {"000010", pdf::TFaxMode::fmVertical, -2, 6},   {"0000011", pdf::TFaxMode::fmVertical, 3, 7},
      {"0000010", pdf::TFaxMode::fmVertical, -3, 7},  {"001", pdf::TFaxMode::fmHorizontal, 0, 3},
      {"0001", pdf::TFaxMode::fmPass, 0, 4},          {"0000001111", pdf::TFaxMode::fmExtension, 0, 7},
      {"000000000001", pdf::TFaxMode::fmZeros, 0, 0}, {"", pdf::TFaxMode::fmEnd, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string data = Bits(c.Code);
    pdf::TFaxBitReader reader(data);
    const pdf::TFaxModeCode mode = pdf::DecodeFaxMode(reader);
    EXPECT_EQ(mode.Mode, c.Mode) << c.Code;
    EXPECT_EQ(mode.Offset, c.Offset) << c.Code;
    EXPECT_EQ(reader.BitPosition(), c.Consumed) << c.Code;
  }
}

}  // namespace

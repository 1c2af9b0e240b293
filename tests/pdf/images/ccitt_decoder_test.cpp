#include "pdf/images/ccitt_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <stop_token>
#include <string>
#include <vector>

#include "tests/support/sample_images.h"

namespace {

using pdf::TCCITTByteArray;
using pdf::TPDFCCITTDecoder;
using testsupport::FaxCoding;
using testsupport::FaxEncoding;

size_t StrideOf(int32_t Width) { return (static_cast<size_t>(Width) + 7) / 8; }

// A raster with every kind of run: long runs that need make-up and extended
// make-up codes, single pixels, rows that start black, blank and full rows.
std::string TestRaster(int32_t Width, int32_t Height) {
  const size_t stride = StrideOf(Width);
  std::string raster(stride * static_cast<size_t>(Height), '\0');
  std::mt19937 random(static_cast<uint32_t>(Width * 7919 + Height));
  for (int32_t y = 0; y < Height; ++y) {
    const auto set = [&](int32_t X) {
      raster[stride * size_t(y) + size_t(X / 8)] |= static_cast<char>(0x80 >> (X % 8));
    };
    const int kind = y % 6;
    bool black = y % 4 == 1;
    for (int32_t x = 0; x < Width;) {
      int32_t run = 0;
      switch (kind) {
        case 0: run = 1 + static_cast<int32_t>(random() % 40); break;
        case 1: run = 1 + static_cast<int32_t>(random() % 3000); break;
        case 2: run = 1; break;
        case 3: run = Width; break;
        default: run = 1 + static_cast<int32_t>(random() % 200); break;
      }
      if (kind == 3 && y % 12 == 3) black = true;
      for (int32_t i = x; i < std::min(Width, x + run); ++i)
        if (black) set(i);
      x += run;
      black = !black;
    }
  }
  return raster;
}

using testsupport::EOLStarts;
std::string ToBits(const std::string& Bytes) { return testsupport::BitText(Bytes); }
std::string FromBits(const std::string& Bits) { return testsupport::BitBytes(Bits); }

enum class Coding { T41D, T42D, T6 };

// Each coding the encoder writes, with the decoder's name for it.
struct TCodingPair {
  FaxCoding Encoding;
  Coding Decoder;
};
constexpr TCodingPair kCodings[] = {
    {FaxCoding::G4, Coding::T6}, {FaxCoding::G3OneD, Coding::T41D}, {FaxCoding::G3TwoD, Coding::T42D}};

bool Decode(Coding C, int32_t Width, int32_t Height, bool LSBFirst, bool Align, const std::string& Data,
            TCCITTByteArray& Out) {
  TPDFCCITTDecoder decoder(Width, Height, LSBFirst ? 2 : 1, Align);
  switch (C) {
    case Coding::T41D: return decoder.DecodeT41D(Out, Data);
    case Coding::T6: return decoder.DecodeT6(Out, Data);
    case Coding::T42D: decoder.DecodeT42D(Out, Data); return true;
  }
  return false;
}

std::string AsString(const TCCITTByteArray& A) { return std::string(A.begin(), A.end()); }

TEST(CCITTDecoder, LibraryCodedDataDecodesToItsRasterBitForBit) {
  struct Case {
    const char* Name;
    FaxEncoding Encoding;
    Coding Decoder;
    bool Align;
  };
  const std::vector<Case> cases = {
      {"g4", {FaxCoding::G4}, Coding::T6, false},
      {"g4 lsb first", {FaxCoding::G4, false, false, false, false, true}, Coding::T6, false},
      {"g4 byte aligned", {FaxCoding::G4, false, true}, Coding::T6, true},
      {"g4 no end of block", {FaxCoding::G4, false, false, false, true}, Coding::T6, false},
      {"g3 1d with eol", {FaxCoding::G3OneD}, Coding::T41D, false},
      {"g3 1d eol fill bits", {FaxCoding::G3OneD, true}, Coding::T41D, true},
      {"g3 1d lsb first", {FaxCoding::G3OneD, false, false, false, false, true}, Coding::T41D, false},
      {"g3 1d no eol aligned", {FaxCoding::G3OneD, false, true, true, true}, Coding::T41D, true},
      {"g3 1d no eol", {FaxCoding::G3OneD, false, false, true}, Coding::T41D, false},
      {"g3 1d no rtc", {FaxCoding::G3OneD, false, false, false, true}, Coding::T41D, false},
      {"g3 2d", {FaxCoding::G3TwoD}, Coding::T42D, false},
      {"g3 2d eol fill bits", {FaxCoding::G3TwoD, true}, Coding::T42D, true},
      {"g3 2d lsb first no rtc", {FaxCoding::G3TwoD, false, false, false, true, true}, Coding::T42D, false},
  };
  for (const int32_t width : {2605, 64, 13, 1}) {
    const int32_t height = 30;
    const std::string raster = TestRaster(width, height);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + " width " + std::to_string(width));
      const std::string data = c.Encoding.ByteAlign && c.Encoding.Coding == FaxCoding::G4
                                   ? testsupport::AlignedGroup4(raster, width, height)
                                   : testsupport::EncodeFax(raster, width, height, c.Encoding);
      TCCITTByteArray out;
      ASSERT_TRUE(Decode(c.Decoder, width, height, c.Encoding.LSBFirst, c.Align, data, out));
      ASSERT_EQ(AsString(out), raster);
    }
  }
}

// Rows handed to a sink come as they are decoded, top first, each once: a
// picture kept smaller than the raster never needs the raster whole. Rows
// below a Group 4 end-of-block code are never handed over.
TEST(CCITTDecoder, RowsReachASinkInOrderEachOnce) {
  const int32_t width = 200, height = 24;
  const std::string raster = TestRaster(width, height);
  const size_t stride = StrideOf(width);
  const auto& cases = kCodings;
  for (const auto& c : cases) {
    const std::string data = testsupport::EncodeFax(raster, width, height, {c.Encoding});
    // Group 4 data says where it ends: a taller picture gets no more rows.
    TPDFCCITTDecoder decoder(width, c.Decoder == Coding::T6 ? height + 40 : height, 1, false);
    std::string rows;
    int32_t next = 0;
    const auto sink = [&](int32_t Y, const uint8_t* Row) {
      EXPECT_EQ(Y, next++);
      rows.append(reinterpret_cast<const char*>(Row), stride);
    };
    switch (c.Decoder) {
      case Coding::T41D: EXPECT_TRUE(decoder.DecodeT41D(data, sink)); break;
      case Coding::T6: EXPECT_TRUE(decoder.DecodeT6(data, sink)); break;
      case Coding::T42D: decoder.DecodeT42D(data, sink); break;
    }
    EXPECT_EQ(rows, raster);
  }
}

TEST(CCITTDecoder, OneDimensionalDataWithAndWithoutEndOfLineCodesDecodeAlike) {
  const int32_t width = 300, height = 24;
  const std::string raster = TestRaster(width, height);
  const std::string bits = ToBits(testsupport::EncodeFax(raster, width, height, {FaxCoding::G3OneD}));
  // The same runs with every end-of-line code taken out: rows follow each
  // other bit after bit.
  std::string bare;
  size_t from = 0;
  for (size_t start : EOLStarts(bits)) {
    bare += bits.substr(from, start - from);
    from = start + 12;
  }
  ASSERT_LT(bare.size() + 12 * height, bits.size() + 1);
  TCCITTByteArray out;
  ASSERT_TRUE(Decode(Coding::T41D, width, height, false, false, FromBits(bare), out));
  EXPECT_EQ(AsString(out), raster);
}

TEST(CCITTDecoder, TwoDimensionalGroup3SkipsGarbageBeforeEachEndOfLine) {
  const int32_t width = 200, height = 18;
  const std::string raster = TestRaster(width, height);
  const std::string bits = ToBits(testsupport::EncodeFax(raster, width, height, {FaxCoding::G3TwoD}));
  std::string damaged;
  size_t from = 0;
  for (size_t start : EOLStarts(bits)) {
    damaged += bits.substr(from, start - from) + "1011001";
    from = start;
  }
  damaged += bits.substr(from);
  TCCITTByteArray out;
  ASSERT_TRUE(Decode(Coding::T42D, width, height, false, false, FromBits(damaged), out));
  EXPECT_EQ(AsString(out), raster);
}

TEST(CCITTDecoder, TwoDimensionalGroup3EndOfLineFillBits) {
  const std::string eol = "000000000001";
  // clang-format off
  const std::string row = "1" "0111" "0010";  // tag 1, then white 2 and black 6
  // clang-format on
  // Zero fill bits that make the code after them end on a byte boundary.
  const auto padded = [&](std::string Bits) {
    while ((Bits.size() + eol.size()) % 8 != 0) Bits += '0';
    return Bits + eol;
  };
  const std::string first = padded("") + row;
  struct Case {
    const char* Name;
    std::string Bits;
    bool FillBits;
    const char* Message;  // none: the two rows decode
  };
  const std::vector<Case> cases = {
      {"first code padded: all are", padded(first) + row, false, nullptr},
      {"zero bytes before a padded code", padded(first + "00000000") + row, false, nullptr},
      {"a fill bit set", padded(first + "1") + row, false, "All fill bits preceding EOL code must be 0."},
      {"a later code not padded", first + eol + row, false, "0 bits expected before EOL"},
      {"unpadded codes skip garbage", eol + row + "01" + eol + row, false, nullptr},
      {"padding expected, first code unpadded", eol + row + "01" + eol + row, true, nullptr},
      {"padding expected and found", padded(first) + row, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TPDFCCITTDecoder decoder(8, 2, 1, false, c.FillBits);
    TCCITTByteArray out;
    try {
      decoder.DecodeT42D(out, FromBits(c.Bits));
      EXPECT_EQ(c.Message, nullptr);
      EXPECT_EQ(out, (TCCITTByteArray{0x3F, 0x3F}));
    } catch (const pdf::EInvalidOperation& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

TEST(CCITTDecoder, DamagedDataFollowsEachCodingsRules) {
  const int32_t width = 120, height = 20;
  const std::string raster = TestRaster(width, height);
  const size_t stride = StrideOf(width);
  TCCITTByteArray out;

  // Group 4: a bad code or data cut short leaves an all-white raster.
  const std::string g4 = testsupport::EncodeFax(raster, width, height, {FaxCoding::G4});
  // clang-format off
  for (const std::string& data : {g4.substr(0, g4.size() / 2), FromBits("1" "0000001000" "1111")}) {
    EXPECT_FALSE(Decode(Coding::T6, width, height, false, false, data, out));
    EXPECT_EQ(AsString(out), std::string(stride * height, '\0'));
  }
  // clang-format on
  // Group 4 ended by its end-of-block code before the height: white below.
  TCCITTByteArray taller;
  ASSERT_TRUE(Decode(Coding::T6, width, height + 5, false, false, g4, taller));
  EXPECT_EQ(AsString(taller), raster + std::string(stride * 5, '\0'));

  // One-dimensional Group 3 cut short keeps the rows decoded before the cut.
  const std::string g3 = testsupport::EncodeFax(raster, width, height, {FaxCoding::G3OneD});
  EXPECT_FALSE(Decode(Coding::T41D, width, height, false, false, g3.substr(0, g3.size() / 2), out));
  const std::string decoded = AsString(out);
  size_t good = 0;
  while (good < size_t(height) && decoded.compare(good * stride, stride, raster, good * stride, stride) == 0) ++good;
  EXPECT_GT(good, 3u);
  EXPECT_EQ(decoded.substr(good * stride + stride), std::string((height - good - 1) * stride, '\0'));
}

TEST(CCITTDecoder, TwoDimensionalGroup3RaisesOnDataItCannotDecode) {
  struct Case {
    std::string Bits;
    const char* Message;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"000000000001" "0" "1", "First scanline must be 1D encoded."},
      {"0011010100110101", "EOL not found"},
      // A two-dimensional row that meets an end-of-line code.
      {"000000000001" "1" "10011" "000000000001" "0" "000000000001" "1",
       "Invalid code encountered while decoding 2D group 3 compressed data."},
      {"000000000001" "1" "00000000111" "0000", "Invalid code encountered."},
  };
  // clang-format on
  for (const Case& c : cases) {
    TPDFCCITTDecoder decoder(8, 2, 1, false);
    TCCITTByteArray out;
    try {
      decoder.DecodeT42D(out, FromBits(c.Bits));
      ADD_FAILURE() << "no error for " << c.Bits;
    } catch (const pdf::EInvalidOperation& e) {
      EXPECT_STREQ(e.what(), c.Message) << c.Bits;
    }
  }
  TPDFCCITTDecoder badOrder(8, 1, 3, false);
  TCCITTByteArray out;
  EXPECT_THROW(badOrder.DecodeT42D(out, "x"), pdf::EInvalidOperation);
  EXPECT_FALSE(badOrder.DecodeT6(out, "x"));
}

TEST(CCITTDecoder, ByteAlignedGroup4RowsStartOnByteBoundaries) {
  // Row 0: white 2, black 3 (horizontal), then V0 to the end; rows 1 and 2
  // repeat it with V0 codes; each row padded to a byte; end-of-block.
  // clang-format off
  const std::string bits = "001" "0111" "10" "1" "000000" "111" "00000" "111" "00000" "000000000001000000000001";
  // clang-format on
  TCCITTByteArray out;
  ASSERT_TRUE(Decode(Coding::T6, 8, 3, false, true, FromBits(bits), out));
  EXPECT_EQ(out, (TCCITTByteArray{0x38, 0x38, 0x38}));
  const bool unaligned = Decode(Coding::T6, 8, 3, false, false, FromBits(bits), out);
  EXPECT_FALSE(unaligned && out == (TCCITTByteArray{0x38, 0x38, 0x38}));
}

TEST(CCITTDecoder, Group4UncompressedMode) {
  // Pixels B, WB, WWB coded one by one, then the exit code with a white run
  // to follow, and V0 over the white reference row to the end.
  // clang-format off
  const std::string bits = "0000001" "111" "1" "01" "001" "0000001" "0" "1";
  // clang-format on
  TPDFCCITTDecoder decoder(8, 1, 1, false);
  TCCITTByteArray out;
  ASSERT_TRUE(decoder.DecodeT6(out, FromBits(bits)));
  EXPECT_EQ(out, TCCITTByteArray{0xA4});
}

TEST(CCITTDecoder, HostileDataMeetsItsLimits) {
  // Horizontal pairs of empty runs add changes without moving on.
  std::string bits;
  // clang-format off
  for (int i = 0; i < 40; ++i) bits += "001" "00110101" "0000110111";
  // clang-format on
  TPDFCCITTDecoder decoder(16, 2, 1, false);
  TCCITTByteArray out;
  EXPECT_FALSE(decoder.DecodeT6(out, FromBits(bits)));
  EXPECT_EQ(out, TCCITTByteArray(4, 0));
  // A raster beyond the decoded-size cap is refused before anything is made.
  TPDFCCITTDecoder huge(1 << 20, 1 << 20, 1, false);
  TCCITTByteArray none;
  EXPECT_FALSE(huge.DecodeT6(none, FromBits("1")));
  EXPECT_TRUE(none.empty());
  EXPECT_THROW(huge.DecodeT42D(none, FromBits("1")), pdf::EInvalidOperation);
}

}  // namespace

TEST(CCITTDecoder, AStopRequestEndsEveryCodingAsDamagedDataWould) {
  const int32_t width = 64, height = 30;
  const std::string raster = TestRaster(width, height);
  const auto& cases = kCodings;
  for (const auto& c : cases) {
    const std::string data = testsupport::EncodeFax(raster, width, height, {c.Encoding});
    std::stop_source stop;
    stop.request_stop();
    TPDFCCITTDecoder decoder(width, height, 1, false);
    decoder.SetStop(stop.get_token());
    TCCITTByteArray out;
    switch (c.Decoder) {
      case Coding::T41D: EXPECT_FALSE(decoder.DecodeT41D(out, data)); break;
      case Coding::T6: EXPECT_FALSE(decoder.DecodeT6(out, data)); break;
      case Coding::T42D: EXPECT_THROW(decoder.DecodeT42D(out, data), pdf::EInvalidOperation); break;
    }
    // Nothing was decoded: the raster is all white.
    EXPECT_EQ(AsString(out), std::string(StrideOf(width) * height, '\0'));
  }
}

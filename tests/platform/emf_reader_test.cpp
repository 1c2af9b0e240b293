/*
 * Checks how the metafile reader treats bytes that are damaged or end too early, using files built
 * in memory. Types walks a file with TEmfReader and returns the record types it yields, so a test
 * sees where the walk stopped, while SetWord spoils one field in a copy of a good file or bitmap
 * header. The later tests skip the walk and wrap raw bytes in a TEmfRecord, to try field, point
 * and bitmap reads at the record's edge.
 */
#include "platform/drawing/emf_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/drawing/emf_format.h"
#include "tests/support/emf_builder.h"

namespace platform {
namespace {

using testsupport::EmfBuilder;
using testsupport::SolidDib;
using testsupport::Words;

std::vector<uint32_t> Types(const std::string& Data) {
  TEmfReader reader(Data);
  std::vector<uint32_t> result;
  TEmfRecord r;
  while (reader.Next(r)) result.push_back(r.Type());
  return result;
}

// Stores Value in little-endian order, so 10 becomes 0A 00 00 00. Data must already hold four
// bytes from At on, because operator[] does not grow the string.
void SetWord(std::string& Data, size_t At, uint32_t Value) {
  for (int i = 0; i < 4; ++i) Data[At + static_cast<size_t>(i)] = static_cast<char>((Value >> (8 * i)) & 0xFF);
}

TEST(EmfReader, WalksRecordsInOrderUpToTheEnd) {
  std::string file = EmfBuilder().Add(EMR_SAVEDC).Add(EMR_MOVETOEX, Words({1, 2})).Build();
  EXPECT_EQ(Types(file), (std::vector<uint32_t>{EMR_HEADER, EMR_SAVEDC, EMR_MOVETOEX, EMR_EOF}));
  // Nothing after the end-of-file record is read.
  EXPECT_EQ(Types(file + file.substr(88)).size(), 4u);
}

// A damaged record ends the walk with the records before it.
TEST(EmfReader, DamagedDataEndsTheWalk) {
  const std::string good = EmfBuilder().Add(EMR_SAVEDC).Add(EMR_SAVEDC).BuildWithoutEOF();
  // The header record takes 88 bytes and a SAVEDC record 8, so this one starts at byte 96 of 104.
  const size_t second = 88 + 8;  // the second SAVEDC record
  struct Case {
    const char* Name;
    std::string Data;
    // How many records the walk must still yield, header included: 2 means the header and the
    // first SAVEDC.
    size_t Records;
  };
  std::string notMultipleOf4 = good, tooSmall = good, beyondData = good, badSignature = good, shortHeader = good;
  SetWord(notMultipleOf4, second + 4, 10);
  SetWord(tooSmall, second + 4, 4);
  // A multiple of 4 and well above 8, so the size has to be rejected by comparing it with the
  // bytes left.
  SetWord(beyondData, second + 4, 0x7FFFFFF0);
  SetWord(badSignature, 40, 0x12345678);
  // Offset 4 holds the header record's own size; cut to 40, the record stops just before its
  // signature at offset 40.
  SetWord(shortHeader, 4, 40);
  std::string byteCount = good;
  SetWord(byteCount, 48, static_cast<uint32_t>(second));  // the header ends the file before the second record
  const Case cases[] = {
      {"empty", "", 0},
      {"not a header first", good.substr(88), 0},
      {"bad signature", badSignature, 0},
      {"header record too short", shortHeader, 0},
      {"size not a multiple of 4", notMultipleOf4, 2},
      {"size below 8", tooSmall, 2},
      {"size beyond the data", beyondData, 2},
      {"truncated record header", good.substr(0, good.size() - 5), 2},
      {"header byte count", byteCount, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Types(c.Data).size(), c.Records) << c.Name;
}

TEST(EmfReader, FieldsOutsideTheRecordAreNotRead) {
  // Type, size and two coordinates make 16 bytes, so the last offset where a 32-bit value fits is
  // 12.
  const std::string bytes = Words({27, 16, 5, 6});
  TEmfRecord r(EMR_MOVETOEX, bytes);
  int32_t v = 0;
  EXPECT_TRUE(r.I32(12, v));
  EXPECT_EQ(v, 6);
  EXPECT_FALSE(r.I32(13, v));
  // Adding 4 to this offset wraps around to 2, so a check on the plain sum would let the read
  // through.
  EXPECT_FALSE(r.I32(SIZE_MAX - 1, v));
  EXPECT_TRUE(r.Slice(16, 1).empty());
  std::vector<TEmfPoint> points;
  // The 8 bytes from offset 8 hold one point of 32-bit coordinates or, with the flag set, two of
  // 16-bit ones.
  EXPECT_TRUE(ReadEmfPoints(r, 8, 1, false, points));
  EXPECT_FALSE(ReadEmfPoints(r, 8, 2, false, points));
  EXPECT_FALSE(ReadEmfPoints(r, 8, 0xFFFFFFFFu, true, points));
  EXPECT_TRUE(ReadEmfPoints(r, 8, 2, true, points));
  EXPECT_EQ(points[1].X, 6);
}

TEST(EmfReader, BitmapsAreCheckedAgainstTheirRecord) {
  const auto dib = SolidDib(3, 2, 0xFF);
  const std::string palette8 = Words({40, 2, 2}) + testsupport::Shorts({1, 8}) + Words({0, 0, 0, 0, 0, 0}) +
                               std::string(256 * 4, '\0');
  struct Case {
    const char* Name;
    std::string Info;
    std::string Bits;
    bool Valid;
  };
  std::string rle = dib.Info, wide = dib.Info, tall = dib.Info, bigHeader = dib.Info, bits7 = dib.Info;
  SetWord(rle, 16, 1);
  // At 24 bits a pixel this row needs 6 * 2^32 bits, which 32-bit arithmetic would turn into 0.
  SetWord(wide, 4, 0x40000000);
  // As a signed height this is the lowest 32-bit value, which has no positive counterpart when
  // negated.
  SetWord(tall, 8, 0x80000000);
  SetWord(bigHeader, 0, 44);
  bits7[14] = 7;
  const Case cases[] = {
      {"24-bit", dib.Info, dib.Bits, true},
      {"bits one row short", dib.Info, dib.Bits.substr(0, 12), false},
      {"compressed", rle, dib.Bits, false},
      {"too wide for its bits", wide, dib.Bits, false},
      {"height of no size", tall, dib.Bits, false},
      {"header beyond its block", bigHeader, dib.Bits, false},
      {"odd bit count", bits7, dib.Bits, false},
      {"8-bit with its table", palette8, std::string(8, '\0'), true},
      {"8-bit table cut short", palette8.substr(0, 40 + 100), std::string(8, '\0'), false},
  };
  for (const Case& c : cases) {
    // Type and size take 8 bytes and these four words 16, so Info starts at 24 and Bits right
    // after it.
    const std::string params = Words({8 + 16, static_cast<int64_t>(c.Info.size()),
                                      static_cast<int64_t>(8 + 16 + c.Info.size()),
                                      static_cast<int64_t>(c.Bits.size())}) +
                               c.Info + c.Bits;
    const std::string bytes = Words({EMR_STRETCHDIBITS, static_cast<int64_t>(8 + params.size())}) + params;
    TEmfRecord r(EMR_STRETCHDIBITS, bytes);
    TEmfDib out;
    EXPECT_EQ(ReadEmfDib(r, 24, static_cast<uint32_t>(c.Info.size()), static_cast<uint32_t>(24 + c.Info.size()),
                         static_cast<uint32_t>(c.Bits.size()), out),
              c.Valid)
        << c.Name;
  }
  // Offsets and sizes that reach outside the record.
  const std::string bytes = Words({0, 0}) + dib.Info + dib.Bits;
  TEmfRecord r(EMR_STRETCHDIBITS, bytes);
  TEmfDib out;
  EXPECT_TRUE(ReadEmfDib(r, 8, 40, 48, static_cast<uint32_t>(dib.Bits.size()), out));
  EXPECT_FALSE(ReadEmfDib(r, 8, 40, 48, static_cast<uint32_t>(dib.Bits.size()) + 1, out));
  // In 32 bits 0xFFFFFFF0 + 40 wraps to 24, which would look like an end inside the record.
  EXPECT_FALSE(ReadEmfDib(r, 0xFFFFFFF0u, 40, 48, 12, out));
  EXPECT_FALSE(ReadEmfDib(r, 8, 0xFFFFFFFFu, 48, 12, out));
}

}  // namespace
}  // namespace platform

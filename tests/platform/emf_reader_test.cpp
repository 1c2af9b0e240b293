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
  TEmfReader Reader(Data);
  std::vector<uint32_t> Result;
  TEmfRecord R;
  while (Reader.Next(R)) Result.push_back(R.Type());
  return Result;
}

void SetWord(std::string& Data, size_t At, uint32_t Value) {
  for (int I = 0; I < 4; ++I) Data[At + static_cast<size_t>(I)] = static_cast<char>((Value >> (8 * I)) & 0xFF);
}

TEST(EmfReader, WalksRecordsInOrderUpToTheEnd) {
  std::string File = EmfBuilder().Add(EMR_SAVEDC).Add(EMR_MOVETOEX, Words({1, 2})).Build();
  EXPECT_EQ(Types(File), (std::vector<uint32_t>{EMR_HEADER, EMR_SAVEDC, EMR_MOVETOEX, EMR_EOF}));
  // Nothing after the end-of-file record is read.
  EXPECT_EQ(Types(File + File.substr(88)).size(), 4u);
}

// A damaged record ends the walk with the records before it.
TEST(EmfReader, DamagedDataEndsTheWalk) {
  const std::string Good = EmfBuilder().Add(EMR_SAVEDC).Add(EMR_SAVEDC).BuildWithoutEOF();
  const size_t Second = 88 + 8;  // the second SAVEDC record
  struct Case {
    const char* Name;
    std::string Data;
    size_t Records;
  };
  std::string NotMultipleOf4 = Good, TooSmall = Good, BeyondData = Good, BadSignature = Good, ShortHeader = Good;
  SetWord(NotMultipleOf4, Second + 4, 10);
  SetWord(TooSmall, Second + 4, 4);
  SetWord(BeyondData, Second + 4, 0x7FFFFFF0);
  SetWord(BadSignature, 40, 0x12345678);
  SetWord(ShortHeader, 4, 40);
  std::string ByteCount = Good;
  SetWord(ByteCount, 48, static_cast<uint32_t>(Second));  // the header ends the file before the second record
  const Case Cases[] = {
      {"empty", "", 0},
      {"not a header first", Good.substr(88), 0},
      {"bad signature", BadSignature, 0},
      {"header record too short", ShortHeader, 0},
      {"size not a multiple of 4", NotMultipleOf4, 2},
      {"size below 8", TooSmall, 2},
      {"size beyond the data", BeyondData, 2},
      {"truncated record header", Good.substr(0, Good.size() - 5), 2},
      {"header byte count", ByteCount, 2},
  };
  for (const Case& C : Cases) EXPECT_EQ(Types(C.Data).size(), C.Records) << C.Name;
}

TEST(EmfReader, FieldsOutsideTheRecordAreNotRead) {
  const std::string Bytes = Words({27, 16, 5, 6});
  TEmfRecord R(EMR_MOVETOEX, Bytes);
  int32_t V = 0;
  EXPECT_TRUE(R.I32(12, V));
  EXPECT_EQ(V, 6);
  EXPECT_FALSE(R.I32(13, V));
  EXPECT_FALSE(R.I32(SIZE_MAX - 1, V));
  EXPECT_TRUE(R.Slice(16, 1).empty());
  std::vector<TEmfPoint> Points;
  EXPECT_TRUE(ReadEmfPoints(R, 8, 1, false, Points));
  EXPECT_FALSE(ReadEmfPoints(R, 8, 2, false, Points));
  EXPECT_FALSE(ReadEmfPoints(R, 8, 0xFFFFFFFFu, true, Points));
  EXPECT_TRUE(ReadEmfPoints(R, 8, 2, true, Points));
  EXPECT_EQ(Points[1].X, 6);
}

TEST(EmfReader, BitmapsAreCheckedAgainstTheirRecord) {
  const auto Dib = SolidDib(3, 2, 0xFF);
  const std::string Palette8 = Words({40, 2, 2}) + testsupport::Shorts({1, 8}) + Words({0, 0, 0, 0, 0, 0}) +
                               std::string(256 * 4, '\0');
  struct Case {
    const char* Name;
    std::string Info;
    std::string Bits;
    bool Valid;
  };
  std::string Rle = Dib.Info, Wide = Dib.Info, Tall = Dib.Info, BigHeader = Dib.Info, Bits7 = Dib.Info;
  SetWord(Rle, 16, 1);
  SetWord(Wide, 4, 0x40000000);
  SetWord(Tall, 8, 0x80000000);
  SetWord(BigHeader, 0, 44);
  Bits7[14] = 7;
  const Case Cases[] = {
      {"24-bit", Dib.Info, Dib.Bits, true},
      {"bits one row short", Dib.Info, Dib.Bits.substr(0, 12), false},
      {"compressed", Rle, Dib.Bits, false},
      {"too wide for its bits", Wide, Dib.Bits, false},
      {"height of no size", Tall, Dib.Bits, false},
      {"header beyond its block", BigHeader, Dib.Bits, false},
      {"odd bit count", Bits7, Dib.Bits, false},
      {"8-bit with its table", Palette8, std::string(8, '\0'), true},
      {"8-bit table cut short", Palette8.substr(0, 40 + 100), std::string(8, '\0'), false},
  };
  for (const Case& C : Cases) {
    const std::string Params = Words({8 + 16, static_cast<int64_t>(C.Info.size()),
                                      static_cast<int64_t>(8 + 16 + C.Info.size()),
                                      static_cast<int64_t>(C.Bits.size())}) +
                               C.Info + C.Bits;
    const std::string Bytes = Words({EMR_STRETCHDIBITS, static_cast<int64_t>(8 + Params.size())}) + Params;
    TEmfRecord R(EMR_STRETCHDIBITS, Bytes);
    TEmfDib Out;
    EXPECT_EQ(ReadEmfDib(R, 24, static_cast<uint32_t>(C.Info.size()), static_cast<uint32_t>(24 + C.Info.size()),
                         static_cast<uint32_t>(C.Bits.size()), Out),
              C.Valid)
        << C.Name;
  }
  // Offsets and sizes that reach outside the record.
  const std::string Bytes = Words({0, 0}) + Dib.Info + Dib.Bits;
  TEmfRecord R(EMR_STRETCHDIBITS, Bytes);
  TEmfDib Out;
  EXPECT_TRUE(ReadEmfDib(R, 8, 40, 48, static_cast<uint32_t>(Dib.Bits.size()), Out));
  EXPECT_FALSE(ReadEmfDib(R, 8, 40, 48, static_cast<uint32_t>(Dib.Bits.size()) + 1, Out));
  EXPECT_FALSE(ReadEmfDib(R, 0xFFFFFFF0u, 40, 48, 12, Out));
  EXPECT_FALSE(ReadEmfDib(R, 8, 0xFFFFFFFFu, 48, 12, Out));
}

}  // namespace
}  // namespace platform

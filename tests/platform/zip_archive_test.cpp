#include "platform/codecs/zip_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

void Put32At(std::string& S, size_t At, uint32_t V) {
  for (int I = 0; I < 4; ++I) S[At + I] = static_cast<char>((V >> (8 * I)) & 0xFF);
}

std::vector<TZipEntry> Sample() {
  std::string Big;
  for (int I = 0; I < 20000; ++I) Big += "line " + std::to_string(I) + "\n";
  return {{"[Content_Types].xml", "<Types/>"}, {"word/empty.xml", ""}, {"word/document.xml", Big},
          {"bin", std::string("\0\1\2\xff", 4)}};
}

TEST(ZipArchive, WrittenEntriesReadBackInOrder) {
  const std::vector<TZipEntry> Entries = Sample();
  std::vector<TZipEntry> Back;
  ASSERT_TRUE(ReadZipArchive(WriteZipArchive(Entries), Back));
  ASSERT_EQ(Back.size(), Entries.size());
  for (size_t I = 0; I < Entries.size(); ++I) {
    EXPECT_EQ(Back[I].Name, Entries[I].Name);
    EXPECT_EQ(Back[I].Data, Entries[I].Data);
  }
}

TEST(ZipArchive, AStoredEntryAndATrailingCommentAreRead) {
  // One stored entry "a" holding "hi", with a comment after the end record.
  const auto Le = [](uint32_t V, int Bytes) {
    std::string S;
    for (int I = 0; I < Bytes; ++I) S += static_cast<char>(I < 4 ? (V >> (8 * I)) & 0xFF : 0);
    return S;
  };
  const uint32_t Crc = 0xD8932AAC;  // the checksum of "hi"
  const std::string Common = Le(20, 2) + Le(0, 2) + Le(0, 2) + Le(0, 4) + Le(Crc, 4) + Le(2, 4) + Le(2, 4) + Le(1, 2);
  const std::string Local = Le(0x04034b50, 4) + Common + Le(0, 2) + "a" + "hi";
  const std::string Central = Le(0x02014b50, 4) + Le(20, 2) + Common + Le(0, 12) + Le(0, 4) + "a";
  const std::string End = Le(0x06054b50, 4) + Le(0, 4) + Le(1, 2) + Le(1, 2) + Le(static_cast<uint32_t>(Central.size()), 4) +
                          Le(static_cast<uint32_t>(Local.size()), 4) + Le(3, 2) + "abc";
  std::vector<TZipEntry> Entries;
  ASSERT_TRUE(ReadZipArchive(Local + Central + End, Entries));
  ASSERT_EQ(Entries.size(), 1u);
  EXPECT_EQ(Entries[0].Name, "a");
  EXPECT_EQ(Entries[0].Data, "hi");
}

TEST(ZipArchive, DamageIsRefusedWithoutReadingOutOfBounds) {
  const std::string Good = WriteZipArchive(Sample());
  const size_t End = Good.size() - 22;
  const size_t Directory = Good.find("PK\1\2");
  struct TCase {
    const char* What;
    size_t At;
    uint32_t Value;  // written as 32 bits at At
  };
  const TCase Cases[] = {
      {"directory offset past the end", End + 16, 0x7FFFFFF0},
      {"directory larger than the archive", End + 12, 0x7FFFFFF0},
      {"local header offset past the end", Directory + 42, 0x7FFFFFF0},
      {"packed size past the end", Directory + 20, 0x7FFFFFF0},
      {"unpacked size above the cap", Directory + 24, 0x7FFFFFF0},
      {"wrong checksum", Directory + 16, 0x12345678},
      {"encrypted", Directory + 8, 0x00080001},
      {"unknown method", Directory + 8, 0x000E0000},
  };
  for (const TCase& Case : Cases) {
    std::string Bad = Good;
    Put32At(Bad, Case.At, Case.Value);
    std::vector<TZipEntry> Entries;
    EXPECT_FALSE(ReadZipArchive(Bad, Entries)) << Case.What;
    EXPECT_TRUE(Entries.empty()) << Case.What;
  }
  std::vector<TZipEntry> Entries;
  for (size_t Cut : {size_t{0}, size_t{21}, Good.size() / 2, Good.size() - 1})
    EXPECT_FALSE(ReadZipArchive(Good.substr(0, Cut), Entries)) << Cut;
}

}  // namespace
}  // namespace platform

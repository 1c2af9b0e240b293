/*
 * Checks the ZIP reader and writer against each other, then the reader alone against bytes laid
 * out by hand, since a round trip would hide a mistake both sides share. Sample supplies the
 * entries for the round trip and for the damage test, which overwrites header fields of a good
 * archive through Put32At and expects a refusal.
 */
#include "platform/codecs/zip_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Little-endian, as ZIP stores its numbers. The bytes are overwritten in place, so At + 4 must not
// pass the end of S.
void Put32At(std::string& S, size_t At, uint32_t V) {
  for (int i = 0; i < 4; ++i) S[At + i] = static_cast<char>((V >> (8 * i)) & 0xFF);
}

std::vector<TZipEntry> Sample() {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + "\n";
  // The last entry gives its length because its first byte is zero and would otherwise end the
  // string.
  return {{"[Content_Types].xml", "<Types/>"},
          {"word/empty.xml", ""},
          {"word/document.xml", big},
          {"bin", std::string("\0\1\2\xff", 4)}};
}

TEST(ZipArchive, WrittenEntriesReadBackInOrder) {
  const std::vector<TZipEntry> entries = Sample();
  std::vector<TZipEntry> back;
  ASSERT_TRUE(ReadZipArchive(WriteZipArchive(entries), back));
  ASSERT_EQ(back.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(back[i].Name, entries[i].Name);
    EXPECT_EQ(back[i].Data, entries[i].Data);
  }
}

TEST(ZipArchive, AStoredEntryAndATrailingCommentAreRead) {
  // One stored entry "a" holding "hi", with a comment after the end record.
  const auto le = [](uint32_t V, int Bytes) {
    std::string s;
    // Shifting a 32-bit value by 32 or more is undefined, so bytes past the fourth, as in le(0,
    // 12), are plain zeros.
    for (int i = 0; i < Bytes; ++i) s += static_cast<char>(i < 4 ? (V >> (8 * i)) & 0xFF : 0);
    return s;
  };
  const uint32_t crc = 0xD8932AAC;  // the checksum of "hi"
  const std::string common = le(20, 2) + le(0, 2) + le(0, 2) + le(0, 4) + le(crc, 4) + le(2, 4) + le(2, 4) + le(1, 2);
  const std::string local = le(0x04034b50, 4) + common + le(0, 2) + "a" + "hi";
  const std::string central = le(0x02014b50, 4) + le(20, 2) + common + le(0, 12) + le(0, 4) + "a";
  // The directory is 47 bytes at offset 33. With three comment bytes behind it, the end record
  // does not start 22 bytes before the end.
  const std::string end = le(0x06054b50, 4) + le(0, 4) + le(1, 2) + le(1, 2) +
                          le(static_cast<uint32_t>(central.size()), 4) + le(static_cast<uint32_t>(local.size()), 4) +
                          le(3, 2) + "abc";
  std::vector<TZipEntry> entries;
  ASSERT_TRUE(ReadZipArchive(local + central + end, entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].Name, "a");
  EXPECT_EQ(entries[0].Data, "hi");
}

TEST(ZipArchive, DamageIsRefusedWithoutReadingOutOfBounds) {
  const std::string good = WriteZipArchive(Sample());
  const size_t end = good.size() - 22;
  const size_t directory = good.find("PK\1\2");
  struct TCase {
    const char* What;
    size_t At;
    uint32_t Value;  // written as 32 bits at At
  };
  // A value may span two 16-bit fields: 0x00080001 at directory + 8 sets flags 1 and method 8.
  const TCase cases[] = {
      {"directory offset past the end", end + 16, 0x7FFFFFF0},
      {"directory larger than the archive", end + 12, 0x7FFFFFF0},
      {"local header offset past the end", directory + 42, 0x7FFFFFF0},
      {"packed size past the end", directory + 20, 0x7FFFFFF0},
      {"unpacked size above the cap", directory + 24, 0x7FFFFFF0},
      {"wrong checksum", directory + 16, 0x12345678},
      {"encrypted", directory + 8, 0x00080001},
      {"unknown method", directory + 8, 0x000E0000},
  };
  for (const TCase& testCase : cases) {
    std::string bad = good;
    Put32At(bad, testCase.At, testCase.Value);
    std::vector<TZipEntry> entries;
    EXPECT_FALSE(ReadZipArchive(bad, entries)) << testCase.What;
    EXPECT_TRUE(entries.empty()) << testCase.What;
  }
  std::vector<TZipEntry> entries;
  for (size_t cut : {size_t{0}, size_t{21}, good.size() / 2, good.size() - 1})
    EXPECT_FALSE(ReadZipArchive(good.substr(0, cut), entries)) << cut;
}

}  // namespace
}  // namespace platform

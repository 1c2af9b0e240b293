/*
 * Checks that a font can be taken out of a TrueType collection as a font of its own, and that font
 * bytes can be fetched by file, by member, by table and by font request. The fixture reads two
 * installed fonts and joins them with BuildCollection, so the originals serve as the expected
 * result. Small big-endian readers and a table checksum let the tests inspect the output without
 * the code under test, and FreeType gives a second opinion.
 */
#include "platform/runtime/font_data.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const kSerifBold = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf";

std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Font files are big-endian. The at() calls throw on a position past the end, so a truncated
// result fails the test instead of reading stray memory.
uint32_t U32(const std::string& S, size_t Pos) {
  return (uint32_t{static_cast<uint8_t>(S.at(Pos))} << 24) | (uint32_t{static_cast<uint8_t>(S.at(Pos + 1))} << 16) |
         (uint32_t{static_cast<uint8_t>(S.at(Pos + 2))} << 8) | uint32_t{static_cast<uint8_t>(S.at(Pos + 3))};
}

uint16_t U16(const std::string& S, size_t Pos) {
  return static_cast<uint16_t>((static_cast<uint8_t>(S.at(Pos)) << 8) | static_cast<uint8_t>(S.at(Pos + 1)));
}

void Put32(std::string& S, uint32_t V) {
  for (int shift = 24; shift >= 0; shift -= 8) S.push_back(static_cast<char>(V >> shift));
}

struct TTable {
  std::string Tag;
  uint32_t CheckSum;
  uint32_t Offset;
  uint32_t Length;
};

// At is where the font's directory starts. The table count sits 4 bytes in, and the 16-byte
// entries (tag, checksum, offset, length) begin after 12 bytes.
std::vector<TTable> Tables(const std::string& Font, size_t At = 0) {
  std::vector<TTable> tables;
  const uint16_t count = U16(Font, At + 4);
  for (size_t i = 0; i < count; ++i) {
    const size_t r = At + 12 + 16 * i;
    tables.push_back({Font.substr(r, 4), U32(Font, r + 4), U32(Font, r + 8), U32(Font, r + 12)});
  }
  return tables;
}

// Sums the data as big-endian 32-bit words, wrapping on overflow. The last word is filled up with
// zeros, so 54 bytes are summed as 56.
uint32_t CheckSum(const std::string& Data) {
  std::string padded = Data;
  padded.resize((padded.size() + 3) & ~size_t{3}, '\0');
  uint32_t sum = 0;
  for (size_t i = 0; i < padded.size(); i += 4) sum += U32(padded, i);
  return sum;
}

// A collection of the fonts, each member with its own copy of its tables.
std::string BuildCollection(const std::vector<std::string>& Fonts) {
  std::string out = "ttcf";
  Put32(out, 0x00010000);
  Put32(out, static_cast<uint32_t>(Fonts.size()));
  // The 12-byte collection header is followed by one 4-byte offset per font, so with two fonts the
  // first directory starts at byte 20.
  size_t directories = out.size() + 4 * Fonts.size();
  std::vector<size_t> starts;
  for (const std::string& font : Fonts) {
    starts.push_back(directories);
    Put32(out, static_cast<uint32_t>(directories));
    directories += 12 + 16 * Tables(font).size();
  }
  // All directories come before any table data, so this start must be known before the first entry
  // is written. Table offsets count from the start of the whole file, not from the member's
  // directory.
  size_t data = directories;
  std::string tables;
  for (const std::string& font : Fonts) {
    out += font.substr(0, 12);
    for (const TTable& t : Tables(font)) {
      out += t.Tag;
      Put32(out, t.CheckSum);
      Put32(out, static_cast<uint32_t>(data + tables.size()));
      Put32(out, t.Length);
      tables += font.substr(t.Offset, t.Length);
      // Padding keeps the next table on a 4-byte boundary; Length above still records the unpadded
      // size.
      tables.resize((tables.size() + 3) & ~size_t{3}, '\0');
    }
  }
  return out + tables;
}

class FontData : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the bodies can rely on the three
    // strings being filled.
    if (!std::filesystem::exists(kSans) || !std::filesystem::exists(kSerifBold))
      GTEST_SKIP() << "fonts-liberation2 not installed";
    FSans = ReadFile(kSans);
    FSerifBold = ReadFile(kSerifBold);
    FCollection = BuildCollection({FSans, FSerifBold});
  }

  std::string FSans;
  std::string FSerifBold;
  // Member 0 is the sans font and member 1 the bold serif.
  std::string FCollection;
};

// The member matches the original font table for table, at offsets of its
// own, and is a whole font by its checksums.
void ExpectStandaloneCopy(const std::string& Member, const std::string& Original) {
  ASSERT_GE(Member.size(), 12u);
  EXPECT_EQ(U32(Member, 0), U32(Original, 0));
  const uint16_t count = U16(Member, 4);
  ASSERT_EQ(count, U16(Original, 4));
  // The largest power of two not above the table count, from which the three search fields of the
  // header follow. With 18 tables it is 16, giving 256, 4 and 32.
  uint16_t power = 1;
  while (power * 2 <= count) power = static_cast<uint16_t>(power * 2);
  EXPECT_EQ(U16(Member, 6), power * 16);
  EXPECT_EQ(1u << U16(Member, 8), power);
  EXPECT_EQ(U16(Member, 10), count * 16 - power * 16);
  EXPECT_EQ(Member.size() % 4, 0u);
  // The adjustment field in the head table is chosen so that the whole font sums to this constant,
  // which means it has to be computed anew once the offsets change.
  EXPECT_EQ(CheckSum(Member), 0xB1B0AFBAu) << "head checksum adjustment";

  const std::vector<TTable> got = Tables(Member);
  const std::vector<TTable> want = Tables(Original);
  // Starts at the end of the directory and moves past each table in turn, so an overlap or a table
  // out of order is caught.
  size_t end = 12 + 16 * size_t{count};
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(got[i].Tag);
    EXPECT_EQ(got[i].Tag, want[i].Tag);
    EXPECT_EQ(got[i].Length, want[i].Length);
    EXPECT_EQ(got[i].CheckSum, want[i].CheckSum);
    EXPECT_EQ(got[i].Offset % 4, 0u);
    EXPECT_GE(got[i].Offset, end) << "tables follow each other past the directory";
    // Widened to 64 bits so that a bad offset cannot wrap, and fatal because the substr below
    // depends on it.
    ASSERT_LE(uint64_t{got[i].Offset} + got[i].Length, Member.size());
    end = got[i].Offset + got[i].Length;
    std::string table = Member.substr(got[i].Offset, got[i].Length);
    std::string original = Original.substr(want[i].Offset, want[i].Length);
    // Bytes 8 to 11 of head hold the adjustment, which differs between the two files. The table's
    // own checksum is defined with that field as zero, so clearing it serves both comparisons
    // below.
    if (got[i].Tag == "head") {
      table.replace(8, 4, 4, '\0');
      original.replace(8, 4, 4, '\0');
    }
    EXPECT_EQ(table, original);
    EXPECT_EQ(CheckSum(table), got[i].CheckSum);
  }
}

TEST_F(FontData, CollectionMemberBecomesAStandaloneFont) {
  const std::string first = platform::ExtractCollectionMember(FCollection, 0);
  const std::string second = platform::ExtractCollectionMember(FCollection, 1);
  {
    SCOPED_TRACE("member 0");
    ExpectStandaloneCopy(first, FSans);
  }
  {
    SCOPED_TRACE("member 1");
    ExpectStandaloneCopy(second, FSerifBold);
  }

  // A TrueType reader takes the member for the font it came from.
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  // FreeType does not copy the buffer, so second has to outlive the face.
  ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(second.data()),
                               static_cast<FT_Long>(second.size()), 0, &face),
            0);
  EXPECT_STREQ(face->family_name, "Liberation Serif");
  EXPECT_STREQ(face->style_name, "Bold");
  EXPECT_EQ(face->num_faces, 1);
  // Unscaled loading works in font units and needs no character size set first.
  EXPECT_EQ(FT_Load_Char(face, 'g', FT_LOAD_NO_SCALE), 0);
  EXPECT_GT(face->glyph->outline.n_points, 0);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

TEST_F(FontData, MalformedCollectionsGiveNothing) {
  EXPECT_EQ(platform::ExtractCollectionMember(FCollection, 2), "");
  EXPECT_EQ(platform::ExtractCollectionMember(FSans, 0), "") << "not a collection";
  EXPECT_EQ(platform::ExtractCollectionMember("", 0), "");
  // The header still promises two members, but their offsets are cut off.
  EXPECT_EQ(platform::ExtractCollectionMember(FCollection.substr(0, 12), 0), "");
  EXPECT_EQ(platform::ExtractCollectionMember(FCollection.substr(0, FCollection.size() - 100), 1), "")
      << "last table cut short";
  std::string many = FCollection;
  many.replace(8, 4, "\xFF\xFF\xFF\xFF");  // four billion members, two offsets present
  // The index is below the claimed count, so the lookup has to be stopped by the real size of the
  // data.
  EXPECT_EQ(platform::ExtractCollectionMember(many, 0xFFFFFFF0), "");
  std::string wild = FCollection;
  // The explicit length keeps the final zero byte, which would otherwise end the string.
  wild.replace(12, 4, std::string("\x7F\xFF\xFF\x00", 4));  // member 0 directory far outside
  EXPECT_EQ(platform::ExtractCollectionMember(wild, 0), "");
  EXPECT_FALSE(platform::ExtractCollectionMember(wild, 1).empty()) << "the other member stays readable";
  std::string nested = FCollection;
  // Overwrites the start of member 0's directory, so the member claims to be a collection itself.
  nested.replace(U32(FCollection, 12), 4, "ttcf");
  EXPECT_EQ(platform::ExtractCollectionMember(nested, 0), "");
}

TEST_F(FontData, FileDataByMemberAndTable) {
  char path[] = "/tmp/docovia-font-XXXXXX.ttc";
  // The 4 is the length of the ".ttc" suffix that mkstemps must leave alone; it writes the chosen
  // name back into path.
  const int fd = mkstemps(path, 4);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, FCollection.data(), FCollection.size()), static_cast<ssize_t>(FCollection.size()));
  close(fd);
  const platform::FontFile member{path, 1, "Liberation Serif"};
  const std::string whole = platform::GetFontData(member);
  EXPECT_EQ(whole, platform::ExtractCollectionMember(FCollection, 1));
  EXPECT_EQ(platform::FontDataSize(member), whole.size());
  // Tables come from the member's own directory.
  const std::vector<TTable> tables = Tables(FSerifBold);
  for (const TTable& t : tables) {
    if (t.Tag != "cmap") continue;
    EXPECT_EQ(platform::GetFontData(member, "cmap"), FSerifBold.substr(t.Offset, t.Length));
    EXPECT_EQ(platform::FontDataSize(member, "cmap"), t.Length);
  }
  EXPECT_EQ(platform::GetFontData(member, "ttcf"), "") << "members never show as part of a collection";
  EXPECT_EQ(platform::FontDataSize(member, "ttcf"), 0u);
  EXPECT_EQ(platform::GetFontData(platform::FontFile{path, 2, ""}), "");
  std::filesystem::remove(path);
  EXPECT_EQ(platform::GetFontData(member), "") << "file gone";
}

TEST_F(FontData, InstalledFontByRequest) {
  platform::Font arial;
  arial.Name = "Arial";
  // Holds where a request for Arial resolves to Liberation Sans.
  EXPECT_EQ(platform::GetFontData(arial), FSans);
  EXPECT_EQ(platform::FontDataSize(arial), FSans.size());
  const std::string head = platform::GetFontData(arial, "head");
  ASSERT_EQ(head.size(), 54u);
  EXPECT_EQ(U32(head, 12), 0x5F0F3CF5u) << "magic number";
  EXPECT_EQ(platform::GetFontData(arial, "zzzz"), "");
  // Table tags are four characters, so a shortened one must not match head as a prefix.
  EXPECT_EQ(platform::GetFontData(arial, "hea"), "");
  EXPECT_EQ(platform::FontDataSize(arial, "head"), 54u);
}

// The size comes whatever the bound; the data only below it.
TEST_F(FontData, InstalledFontBelowABound) {
  platform::Font arial;
  arial.Name = "Arial";
  const uint64_t size = FSans.size();
  const struct {
    uint64_t MaxBytes;
    // The bound is exclusive: a font of exactly MaxBytes is not read. The bound of 2^40 would
    // become 0 if it were cut to 32 bits.
    bool Read;
  } cases[] = {{size + 1, true}, {uint64_t{1} << 40, true}, {size, false}, {size - 1, false}, {0, false}};
  for (const auto& c : cases) {
    // A value that is not the font's size, so the check below shows that the call wrote it even
    // when no data came back.
    uint64_t reported = 7;
    const std::string data = platform::GetFontDataBelow(arial, c.MaxBytes, reported);
    EXPECT_EQ(reported, size) << c.MaxBytes;
    EXPECT_EQ(data, c.Read ? FSans : std::string()) << c.MaxBytes;
  }
}

}  // namespace

// The built-in CMap tables: code splitting, Unicode texts and the 128 KB tables.
#include "pdf/core/predefined_cmaps.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdf/core/cmap_resources.h"
#include "tests/support/bytes.h"

using namespace pdf;
using testsupport::Bytes;

namespace {

// The tables hold two bytes for each of the 65536 codes, high byte first, which makes 131072
// bytes. Code 0x41 is therefore read from offsets 130 and 131.
uint16_t TableValue(const std::string& Table, uint32_t Code) {
  return static_cast<uint16_t>((static_cast<unsigned char>(Table[2 * Code]) << 8) |
                               static_cast<unsigned char>(Table[2 * Code + 1]));
}

// The single UTF-16 unit of one code under the system's converter, 0 when none.
uint16_t ViaIconv(const char* CodePage, uint32_t Code) {
  iconv_t cd = iconv_open("UTF-16BE", CodePage);
  // A missing converter also gives 0, so a comparison with a nonzero table value then fails
  // instead of being skipped.
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[2] = {static_cast<char>(Code >> 8), static_cast<char>(Code & 0xFF)};
  // A code up to 0xFF is passed as one byte, starting at the second element; passing both would
  // put a zero byte in front of it.
  char* inPtr = Code > 0xFF ? in : in + 1;
  size_t inLeft = Code > 0xFF ? 2 : 1;
  char out[8];
  char* outPtr = out;
  size_t outLeft = sizeof out;
  size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  // Exactly two output bytes means one UTF-16 unit. A character beyond the BMP would give four,
  // which does not fit a table slot.
  if (result == static_cast<size_t>(-1) || outPtr - out != 2) return 0;
  return static_cast<uint16_t>((static_cast<unsigned char>(out[0]) << 8) | static_cast<unsigned char>(out[1]));
}

}  // namespace

TEST(PredefinedCMapsTest, SplitsCodes) {
  struct TCase {
    const char* CMap;
    std::string Text;
    TZadevORECodeList Codes;
  };
  // The CMap decides how many bytes make a code. Under the two-byte CMaps a lone last byte is
  // dropped, such as 0x07 in the first case. The mixed ones read 0x41 as one byte and 0x82 0xA0 as
  // a pair, and a final 0x80 under GBK-EUC-H counts as a code of its own.
  const TCase cases[] = {
      {"Identity-H", Bytes({0x12, 0x34, 0x00, 0x41, 0x07}), {0x1234, 0x0041}},
      {"Identity-V", Bytes({0x12, 0x34}), {0x1234}},
      {"90ms-RKSJ-H", Bytes({0x41, 0x82, 0xA0}), {0x41, 0x82A0}},
      {"90msp-RKSJ-H", Bytes({0xB1, 0x88, 0x9F, 0x20}), {0xB1, 0x889F, 0x20}},
      // An unmapped pair is skipped whole; the codes after it still count.
      {"90ms-RKSJ-H", Bytes({0x81, 0x7F, 0x41, 0x42, 0x82, 0xA0}), {0x41, 0x42, 0x82A0}},
      {"GBK-EUC-H", Bytes({0x41, 0xC4, 0xE3, 0x80}), {0x41, 0xC4E3, 0x80}},
      {"GBKp-EUC-H", Bytes({0xCE, 0xD2, 0x41}), {0xCED2, 0x41}},
      {"UniJIS-UCS2-H", Bytes({0x30, 0x42, 0x00}), {0x3042}},
      // A supplementary character is a surrogate pair, two codes.
      {"UniJIS-UTF16-H", Bytes({0xD8, 0x40, 0xDC, 0x0B, 0x30, 0x42}), {0xD840, 0xDC0B, 0x3042}},
      {"UniKS-UTF16-V", Bytes({0xAC, 0x00}), {0xAC00}},
  };
  for (const TCase& c : cases) {
    // The placeholder shows that a successful split replaces the list instead of appending to it.
    TZadevORECodeList codes = {0xDEAD};
    EXPECT_TRUE(SplitCMapCodes(c.CMap, "Adobe-Japan1-4", c.Text, codes)) << c.CMap;
    EXPECT_EQ(codes, c.Codes) << c.CMap;
  }
  TZadevORECodeList codes = {7};
  // An unsupported CMap is reported by the return value, and the caller's list stays as it was.
  EXPECT_FALSE(SplitCMapCodes("KSC-Johab-H", "Adobe-Korea1-0", Bytes({1, 2}), codes));
  EXPECT_EQ(codes, TZadevORECodeList{7});
}

TEST(PredefinedCMapsTest, CodesToUnicode) {
  struct TCase {
    const char* CMap;
    const char* Collection;
    uint16_t Code;
    std::u16string Text;
  };
  // The answers for a code without a character differ. CID 0 reads as U+FFFD, whether it comes
  // from an Identity code or from an unmapped one such as 0x817F. A collection or CMap that cannot
  // be read here, Adobe-KR-9 or UniJIS-UTF32-H, gives an empty text.
  const TCase cases[] = {
      {"Identity-H", "Adobe-Identity-0", 0x1234, u"\u1234"},
      {"Identity-V", "Adobe-Japan1-4", 1, u" "},
      {"Identity-H", "Adobe-Japan1-4", 0, u"\uFFFD"},
      // Fonts of the other collections without ToUnicode read through their own tables.
      {"Identity-H", "Adobe-Korea1-0", 0x0485, u"\uACC4"},
      {"Identity-H", "Adobe-GB1-5", 34, u"A"},
      {"Identity-V", "Adobe-CNS1-3", 1, u" "},
      {"Identity-H", "Adobe-KR-9", 34, u""},
      {"90ms-RKSJ-H", "Adobe-Japan1-2", 0x41, u"A"},   // half-width CID 264
      {"90msp-RKSJ-H", "Adobe-Japan1-2", 0x41, u"A"},  // proportional CID 34
      {"90ms-RKSJ-H", "Adobe-Japan1-2", 0x82A0, u"\u3042"},
      {"90ms-RKSJ-H", "Adobe-Japan1-2", 0x817F, u"\uFFFD"},  // no such code: CID 0
      // GBK codes are Unicode through the GBK table, proportional form included.
      {"GBK-EUC-H", "Adobe-GB1-2", 0xC4E3, u"\u4F60"},
      {"GBKp-EUC-H", "Adobe-GB1-2", 0xCED2, u"\u6211"},
      {"GBK-EUC-V", "Adobe-GB1-2", 0x41, u"A"},
      // The Unicode CMaps give their code whatever the collection.
      {"UniJIS-UCS2-H", "Adobe-Japan1-4", 0x3042, u"\u3042"},
      {"UniJIS-UCS2-V", "Adobe-Japan1-4", 0x3042, u"\u3042"},
      {"UniGB-UTF16-V", "Adobe-GB1-4", 0x3042, u"\u3042"},
      {"UniCNS-UCS2-H", "Adobe-CNS1-3", 0x4E00, u"\u4E00"},
      {"UniKS-UTF16-H", "Adobe-Korea1-2", 0xD840, u"\xD840"},
      // A private-use code that a UCS-2 CMap gives a character beyond the BMP
      // reads as that character; one the CMap leaves unmapped stays itself.
      {"UniCNS-UCS2-H", "Adobe-CNS1-5", 0xE687, u"\U0002555B"},
      {"UniJIS-UCS2-H", "Adobe-Japan1-4", 0xE000, u"\uE000"},
      {"Identity-H", "Adobe-Japan1-4", 7641, u"\U00028CDD"},
      {"UniJIS-UTF32-H", "Adobe-Japan1-4", 0x3042, u""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(PredefinedCMapToUnicode(c.CMap, c.Collection, c.Code), c.Text) << c.CMap << " " << c.Code;
}

TEST(PredefinedCMapsTest, IdentityCodesOfCollectionsWithoutCharacters) {
  struct TCase {
    const char* CMap;
    const char* Collection;
    bool Themselves;
  };
  // Both conditions have to hold: the CMap is one of the Identity pair, and the collection has no
  // character table to read through. An empty collection name counts as having none, but an empty
  // CMap name does not count as Identity.
  const TCase cases[] = {
      {"Identity-H", "Adobe-Identity-0", true}, {"Identity-V", "", true},
      {"Identity-H", "Adobe-KR-9", true},       {"Identity-H", "Adobe-Japan1-4", false},
      {"Identity-V", "Adobe-CNS1-3", false},    {"UniGB-UCS2-H", "Adobe-Identity-0", false},
      {"", "Adobe-Identity-0", false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IdentityCodesReadAsThemselves(c.CMap, c.Collection), c.Themselves) << c.CMap << " " << c.Collection;
}

TEST(PredefinedCMapsTest, CIDOfACode) {
  struct TCase {
    const char* CMap;
    uint16_t Code;
    std::optional<uint16_t> CID;
  };
  // In 90ms-RKSJ-H the code 0x20 has CID 231, and 0x41, 33 codes later, has 231 + 33 = 264. An
  // unmapped code of a known CMap gives CID 0, while an unsupported CMap gives no value, so
  // callers can tell the two apart.
  const TCase cases[] = {
      {"Identity-V", 0x1234, 0x1234}, {"90ms-RKSJ-H", 0x20, 231}, {"90ms-RKSJ-H", 0x41, 264},
      {"90msp-RKSJ-H", 0x41, 34},     {"90ms-RKSJ-H", 0x817F, 0}, {"UniJIS-UCS2-H", 0x3042, 843},
      {"GBK-EUC-H", 0xC4E3, 2886},    {"90ms-RKSJ-V", 0x41, 264}, {"KSC-Johab-H", 0x41, std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(PredefinedCMapToCID(c.CMap, c.Code), c.CID) << c.CMap << " " << c.Code;
}

TEST(PredefinedCMapsTest, UnicodeCMapNames) {
  for (const char* name : {"UniJIS-UCS2-H", "UniJIS-UCS2-V", "UniJIS-UTF16-H", "UniJIS-UTF16-V", "UniGB-UCS2-H",
                           "UniGB-UTF16-V", "UniCNS-UCS2-V", "UniCNS-UTF16-H", "UniKS-UCS2-H", "UniKS-UTF16-V"})
    EXPECT_TRUE(IsPredefinedUnicodeCMap(name)) << name;
  // The name has to match in full: the half-width variant, the UTF-8 form and a name without its
  // -H or -V ending are refused.
  for (const char* name : {"Identity-H", "UniJIS-UTF8-H", "UniJIS-UCS2-HW-H", "UniJIS-UCS2", "90ms-RKSJ-H", ""})
    EXPECT_FALSE(IsPredefinedUnicodeCMap(name)) << name;
}

TEST(PredefinedCMapsTest, TablesHoldTheBuiltInData) {
  for (int32_t id = 11101; id <= 11108; ++id) EXPECT_FALSE(LoadPredefinedCMap(id)->Sections().empty()) << id;
  for (const TPredefinedCMapEntry& entry : PredefinedCMapIndex())
    EXPECT_FALSE(LoadPredefinedCMap(entry.ResID)->Sections().empty()) << entry.Name;
  // An unknown resource number throws, so callers do not get an empty CMap back.
  EXPECT_THROW(LoadPredefinedCMap(11200), std::out_of_range);

  auto rksj = LoadPredefinedCMap(11103);
  size_t single = 0, dual = 0;
  // The conditional picks which counter to add to, so sections of one-byte codes go to single and
  // the rest to dual.
  for (const auto& section : rksj->Sections()) (section.InputSize == 1 ? single : dual) += section.Inputs.size();
  EXPECT_EQ(single, 159u);
  EXPECT_EQ(dual, 7724u);
  // The first argument is the code length in bytes. The two resources give the space different
  // CIDs, 231 here and 1 in the next check, so mixing up their numbers would show.
  EXPECT_EQ(rksj->GetMappingToWord(1, 0x20), 231);
  EXPECT_EQ(LoadPredefinedCMap(11102)->GetMappingToWord(1, 0x20), 1);

  std::string japan1;
  BuildJapan1UnicodeMap(japan1);
  ASSERT_EQ(japan1.size(), 131072u);
  EXPECT_EQ(TableValue(japan1, 0), 0xFFFD);
  EXPECT_EQ(TableValue(japan1, 34), 'A');
  // 17920 is 2 * 8960: the slots of CIDs 0 to 8959 may be filled, and everything after them has to
  // be zero.
  EXPECT_EQ(japan1.find_first_not_of('\0', 17920), std::string::npos);

  std::string shiftJIS, gbk;
  BuildShiftJISUnicodeMap(shiftJIS);
  BuildGBKUnicodeMap(gbk);
  ASSERT_EQ(shiftJIS.size(), 131072u);
  ASSERT_EQ(gbk.size(), 131072u);
  EXPECT_EQ(TableValue(shiftJIS, 0xB1), 0xFF71);
  EXPECT_EQ(TableValue(gbk, 0x1F), 0);
  EXPECT_EQ(TableValue(gbk, 0x80), 0x20AC);
  // These codes are checked against the system's converter, a source independent of the built-in
  // data. They include 0x9FFC and 0xE040, the two sides of the gap between the double-byte ranges.
  for (uint32_t code : {0x82A0u, 0x889Fu, 0x9FFCu, 0xE040u, 0xFA40u})
    EXPECT_EQ(TableValue(shiftJIS, code), ViaIconv("CP932", code)) << std::hex << code;
  for (uint32_t code : {0x41u, 0x8140u, 0xB0A1u, 0xC4E3u, 0xFE4Fu})
    EXPECT_EQ(TableValue(gbk, code), ViaIconv("GBK", code)) << std::hex << code;
  EXPECT_EQ(TableValue(gbk, 0xFE50), 0);  // beyond the table's codes
}

// A CMap's whole table is filled in one pass over its sections; every code
// must still read as it does when looked up on its own, for every built-in
// CMap, its vertical twin, and the GBK and Unicode CMaps that read codes
// through other tables.
TEST(PredefinedCMapsTest, UnicodeTableAgreesWithLookupOfEachCode) {
  std::vector<std::string> names;
  for (const TPredefinedCMapEntry& entry : PredefinedCMapIndex()) names.emplace_back(entry.Name);
  for (const char* name : {"90ms-RKSJ-V", "GBKp-EUC-V", "UniJIS-UCS2-H"}) names.emplace_back(name);
  for (const std::string& name : names) {
    std::string table;
    BuildCMapUnicodeMap(name, table);
    ASSERT_EQ(table.size(), 131072u) << name;
    std::string horizontal = name;
    // A vertical name is looked up under its horizontal twin to find the codes to walk, while the
    // texts below are still requested under the original name.
    if (horizontal.ends_with("V")) horizontal.back() = 'H';
    // Starting from zeros means that a code the loop does not fill must also be zero in the built
    // table.
    std::string expected(131072, '\0');
    for (const TPredefinedCMapEntry& entry : PredefinedCMapIndex()) {
      if (entry.Name != horizontal) continue;
      const auto cmap = LoadPredefinedCMap(entry.ResID);
      for (const auto& section : cmap->Sections()) {
        // Longer codes have no slot in a table of 65536 entries, and the cast to uint16_t below
        // would cut them down to some other code.
        if (section.InputSize > 2) continue;
        for (uint32_t code : section.Inputs) {
          const std::u16string text = PredefinedCMapToUnicode(name, std::string(), static_cast<uint16_t>(code));
          // A slot holds one UTF-16 unit, so an empty text or a surrogate pair leaves it at zero.
          if (text.size() != 1) continue;
          expected[2 * code] = static_cast<char>(text[0] >> 8);
          expected[2 * code + 1] = static_cast<char>(text[0] & 0xFF);
        }
      }
    }
    // Comparing to a bool keeps a failure from printing two strings of 131072 bytes each.
    EXPECT_TRUE(table == expected) << name;
  }
}

// The fixed tables give each code of their ranges what a lookup of that code
// gives, and 0 outside them.
TEST(PredefinedCMapsTest, FixedTablesAgreeWithLookupOfEachCode) {
  // First and Last are both inclusive. InputSize is part of the lookup, because a CMap keeps codes
  // of different byte lengths apart.
  struct TRange {
    uint32_t InputSize, First, Last;
  };
  struct TCase {
    void (*Build)(std::string&);
    int32_t ResID;
    std::vector<TRange> Ranges;
  };
  // One-byte and two-byte ranges can share a table because they do not overlap here: the former
  // end at 0xFF and the latter start at 0x8140. The first table is indexed by CID, passed as a
  // two-byte code, and its last CID 8959 ends at byte 17920.
  const TCase cases[] = {
      {BuildJapan1UnicodeMap, 11101, {{2, 0, 8959}}},
      {BuildShiftJISUnicodeMap, 11104, {{1, 0x20, 0x80}, {1, 0xA0, 0xDF}, {2, 0x8140, 0x9FFC}, {2, 0xE040, 0xFCFC}}},
      {BuildGBKUnicodeMap, 11105, {{1, 0x00, 0x80}, {1, 0xFF, 0xFF}, {2, 0x8140, 0xFEFE}}},
  };
  for (const TCase& c : cases) {
    std::string table;
    c.Build(table);
    const auto cmap = LoadPredefinedCMap(c.ResID);
    std::string expected(131072, '\0');
    for (const TRange& range : c.Ranges)
      for (uint32_t code = range.First; code <= range.Last; ++code) {
        // Gaps inside a range are covered too: whatever the lookup gives for an unmapped code has
        // to appear in the table.
        const uint16_t value = cmap->GetMappingToWord(range.InputSize, code);
        expected[2 * code] = static_cast<char>(value >> 8);
        expected[2 * code + 1] = static_cast<char>(value & 0xFF);
      }
    EXPECT_TRUE(table == expected) << c.ResID;
  }
}

// Every predefined CMap of the four collections decodes a string into codes
// and the codes into text through its CIDs; a vertical CMap reads as its
// horizontal twin.
TEST(PredefinedCMapsTest, EveryPredefinedCMapGivesItsText) {
  struct TCase {
    const char* CMap;
    std::string Text;
    std::u16string Unicode;
  };
  const std::string hiraganaA = Bytes({0x82, 0xA0});  // あ in Shift-JIS
  const std::string zhongGB = Bytes({0xD6, 0xD0});    // 中 in GB 2312
  const std::string zhongBig5 = Bytes({0xA4, 0xA4});  // 中 in Big Five
  const std::string gaKSC = Bytes({0xB0, 0xA1});      // 가 in KS X 1001
  // Each text is written in the CMap's own encoding, so the same character appears as different
  // bytes: U+3042 is 82 A0 in the RKSJ rows, A4 A2 in EUC and 24 22 in H, which is the EUC pair
  // with both high bits cleared. Where the encoding mixes lengths, a leading A also checks that
  // one-byte and two-byte codes are told apart.
  const TCase cases[] = {
      {"83pv-RKSJ-H", "A" + hiraganaA, u"A\u3042"},
      {"90ms-RKSJ-H", "A" + hiraganaA, u"A\u3042"},
      {"90ms-RKSJ-V", "A" + hiraganaA, u"A\u3042"},
      {"90msp-RKSJ-H", "A" + hiraganaA, u"A\u3042"},
      {"90msp-RKSJ-V", "A" + hiraganaA, u"A\u3042"},
      {"90pv-RKSJ-H", "A" + hiraganaA, u"A\u3042"},
      {"Add-RKSJ-H", "A" + hiraganaA, u"A\u3042"},
      {"Add-RKSJ-V", "A" + hiraganaA, u"A\u3042"},
      {"Ext-RKSJ-H", "A" + hiraganaA, u"A\u3042"},
      {"Ext-RKSJ-V", "A" + hiraganaA, u"A\u3042"},
      {"EUC-H", Bytes({0x41, 0xA4, 0xA2, 0xA4, 0xA4, 0xA4, 0xA6, 0xA4, 0xA8, 0xA4, 0xAA}),
       u"A\u3042\u3044\u3046\u3048\u304A"},
      {"EUC-V", Bytes({0xA4, 0xA2}), u"\u3042"},
      {"H", Bytes({0x24, 0x22}), u"\u3042"},
      {"V", Bytes({0x24, 0x22}), u"\u3042"},
      {"UniJIS-UCS2-H", Bytes({0x30, 0x42}), u"\u3042"},
      {"UniJIS-UCS2-V", Bytes({0x30, 0x42}), u"\u3042"},
      {"UniJIS-UCS2-HW-H", Bytes({0x30, 0x42, 0x00, 0x41}), u"\u3042A"},
      {"UniJIS-UCS2-HW-V", Bytes({0x30, 0x42}), u"\u3042"},
      {"UniJIS-UTF16-H", Bytes({0x30, 0x42}), u"\u3042"},
      {"UniJIS-UTF16-V", Bytes({0x30, 0x42}), u"\u3042"},
      {"GB-EUC-H", "A" + zhongGB, u"A\u4E2D"},
      {"GB-EUC-V", zhongGB, u"\u4E2D"},
      {"GBpc-EUC-H", "A" + zhongGB, u"A\u4E2D"},
      {"GBpc-EUC-V", zhongGB, u"\u4E2D"},
      {"GBK-EUC-H", "A" + zhongGB, u"A\u4E2D"},
      {"GBK-EUC-V", zhongGB, u"\u4E2D"},
      {"GBKp-EUC-H", "A" + zhongGB, u"A\u4E2D"},
      {"GBKp-EUC-V", zhongGB, u"\u4E2D"},
      {"GBK2K-H", "A" + zhongGB, u"A\u4E2D"},
      {"GBK2K-V", zhongGB, u"\u4E2D"},
      {"UniGB-UCS2-H", Bytes({0x4E, 0x2D}), u"\u4E2D"},
      {"UniGB-UCS2-V", Bytes({0x4E, 0x2D}), u"\u4E2D"},
      {"UniGB-UTF16-H", Bytes({0x4E, 0x2D}), u"\u4E2D"},
      {"UniGB-UTF16-V", Bytes({0x4E, 0x2D}), u"\u4E2D"},
      {"B5pc-H", "A" + zhongBig5, u"A\u4E2D"},
      {"B5pc-V", zhongBig5, u"\u4E2D"},
      {"HKscs-B5-H", "A" + zhongBig5, u"A\u4E2D"},
      {"HKscs-B5-V", zhongBig5, u"\u4E2D"},
      {"ETen-B5-H", "A" + zhongBig5, u"A\u4E2D"},
      {"ETen-B5-V", zhongBig5, u"\u4E2D"},
      {"ETenms-B5-H", "A" + zhongBig5, u"A\u4E2D"},
      {"ETenms-B5-V", zhongBig5, u"\u4E2D"},
      {"CNS-EUC-H", Bytes({0x41, 0xC4, 0xE3}), u"A\u4E2D"},
      {"CNS-EUC-V", Bytes({0xC4, 0xE3}), u"\u4E2D"},
      {"UniCNS-UCS2-H", Bytes({0x4E, 0x2D}), u"\u4E2D"},
      {"UniCNS-UCS2-V", Bytes({0x4E, 0x2D}), u"\u4E2D"},
      {"UniCNS-UTF16-H", Bytes({0x4E, 0x2D}), u"\u4E2D"},
      {"UniCNS-UTF16-V", Bytes({0x4E, 0x2D}), u"\u4E2D"},
      {"KSC-EUC-H", "A" + gaKSC, u"A\uAC00"},
      {"KSC-EUC-V", gaKSC, u"\uAC00"},
      {"KSCms-UHC-H", "A" + gaKSC + Bytes({0x81, 0x41}), u"A\uAC00\uAC02"},
      {"KSCms-UHC-V", gaKSC, u"\uAC00"},
      {"KSCms-UHC-HW-H", "A" + gaKSC, u"A\uAC00"},
      {"KSCms-UHC-HW-V", gaKSC, u"\uAC00"},
      {"KSCpc-EUC-H", "A" + gaKSC, u"A\uAC00"},
      {"UniKS-UCS2-H", Bytes({0xAC, 0x00}), u"\uAC00"},
      {"UniKS-UCS2-V", Bytes({0xAC, 0x00}), u"\uAC00"},
      {"UniKS-UTF16-H", Bytes({0xAC, 0x00}), u"\uAC00"},
      {"UniKS-UTF16-V", Bytes({0xAC, 0x00}), u"\uAC00"},
  };
  for (const TCase& c : cases) {
    TZadevORECodeList codes;
    // The collection name is left empty in both calls, so the CMap name alone has to lead to the
    // right character table. A failed split ends the whole test, and the remaining rows are not
    // tried.
    ASSERT_TRUE(SplitCMapCodes(c.CMap, "", c.Text, codes)) << c.CMap;
    std::u16string text;
    // For "A" followed by 82 A0 under 90ms-RKSJ-H, the codes are 0x41 and 0x82A0, and their texts
    // join to A and U+3042. A code that gives no text would shorten the result and so fail the
    // comparison.
    for (uint16_t code : codes) text += PredefinedCMapToUnicode(c.CMap, "", code);
    EXPECT_EQ(text, c.Unicode) << c.CMap;
  }
}

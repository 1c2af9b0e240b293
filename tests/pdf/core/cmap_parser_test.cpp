// Embedded CMap programs read into code maps, hostile ones included.
#include "pdf/core/cmap_parser.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/support/bytes.h"

using namespace pdf;
using testsupport::Bytes;

namespace {

// The registry dictionary holds an escaped parenthesis, so a reader that ended the string at the
// first `)` would lose step before reaching the ranges. CMapName turns up again near the end, as
// an operand without a slash, and must not disturb the name already read.
const char* const kEncodingCMap = R"(%!PS-Adobe-3.0 Resource-CMap
/CIDInit /ProcSet findresource begin
12 dict begin
begincmap
/CIDSystemInfo << /Registry (Adobe) /Ordering (Test\)) /Supplement 0 >> def
/CMapName /Test-H def
/CMapType 1 def
2 begincodespacerange
<00> <80>
<8140> <9ffc>
endcodespacerange
2 begincidrange
<20> <7e> 231
<8140> <817e> 633
endcidrange
1 begincidchar
<8180> 696
endcidchar
endcmap
CMapName currentdict /CMap defineresource pop
end
end
)";

}  // namespace

TEST(CMapParserTest, EncodingCMapWithCodespacesCidRangesAndChars) {
  TRaderiPDFLibraryCMap cmap;
  ASSERT_TRUE(ParseCMapText(kEncodingCMap, cmap));
  EXPECT_EQ(cmap.CMapName(), "Test-H");
  ASSERT_EQ(cmap.CodespaceRanges().size(), 2u);
  EXPECT_EQ(cmap.CodespaceRanges()[0].EndCode, 0x80u);
  EXPECT_EQ(cmap.CodespaceRanges()[0].CodeSize, 1u);
  EXPECT_EQ(cmap.CodespaceRanges()[1].StartCode, 0x8140u);
  EXPECT_EQ(cmap.CodespaceRanges()[1].CodeSize, 2u);
  // A range gives its first CID to its first code and counts up from there: 0x41 lies 33 past
  // 0x20, hence 231 + 33 = 264. The number of digits in the hex string sets the code size that a
  // lookup has to name.
  EXPECT_EQ(cmap.GetMappingToWord(1, 0x20), 231);
  EXPECT_EQ(cmap.GetMappingToWord(1, 0x41), 264);
  EXPECT_EQ(cmap.GetMappingToWord(2, 0x817E), 633 + 0x3E);
  EXPECT_EQ(cmap.GetMappingToWord(2, 0x8180), 696);
  // 0x7F lies inside the codespace <00> <80> but in no CID range, so a codespace alone maps
  // nothing.
  EXPECT_FALSE(cmap.ContainsCode(1, 0x7F));
  EXPECT_FALSE(cmap.ContainsCode(2, 0x41));  // a 1-byte code is not a 2-byte one
}

// With a string as its target, a bfrange counts up in the last UTF-16 unit, so <00660066> gives
// "ff" and then "fg". With an array, each code takes its own element, which may be longer than one
// unit.
TEST(CMapParserTest, BfRangesWithStringsAndArraysAndBfChars) {
  const std::string text = R"(
1 begincodespacerange <0000> <FFFF> endcodespacerange
3 beginbfrange
<0005> <0007> <0041>
<0001> <0002> <00660066>
<0010> <0011> [<0061> <00620063>]
endbfrange
2 beginbfchar
<0003> <D835DC00>
<0020> /space
endbfchar
)";
  TRaderiPDFLibraryCMap cmap;
  ASSERT_TRUE(ParseCMapText(text, cmap));
  // Code 3 is written as the surrogate pair D835 DC00 and has to come out as the single character
  // U+1D400.
  const std::map<uint32_t, std::u16string> expected = {{5, u"A"},  {6, u"B"},    {7, u"C"},     {1, u"ff"},
                                                       {2, u"fg"}, {0x10, u"a"}, {0x11, u"bc"}, {3, u"\U0001D400"}};
  for (const auto& [code, text] : expected) EXPECT_EQ(cmap.GetMappingToWideString(2, code), text) << code;
  EXPECT_FALSE(cmap.ContainsCode(2, 0x20));  // a name destination is not a Unicode value
  // 8 is the first code after <0005> <0007>, so this catches a range read one too far.
  EXPECT_FALSE(cmap.ContainsCode(2, 8));
}

TEST(CMapParserTest, UseCMapBringsInMappingsThatTheTextOverrides) {
  const std::string base = R"(
/CMapName /Base def
1 begincodespacerange <0000> <FFFF> endcodespacerange
1 begincidrange <0000> <00ff> 1000 endcidrange
)";
  const std::string text = R"(
/Base usecmap
/CMapName /Derived def
1 begincidchar <0041> 7 endcidchar
)";
  std::vector<std::string> asked;
  // The source answers by CMap name and returns false for names it doesn't have; the list of names
  // asked for shows that the base is fetched once.
  TCMapTextSource source = [&](const std::string& Name, std::string& Text) {
    asked.push_back(Name);
    if (Name != "Base") return false;
    Text = base;
    return true;
  };
  TRaderiPDFLibraryCMap cmap;
  ASSERT_TRUE(ParseCMapText(text, cmap, source));
  EXPECT_EQ(asked, std::vector<std::string>{"Base"});
  EXPECT_EQ(cmap.CMapName(), "Derived");
  EXPECT_EQ(cmap.GetMappingToWord(2, 0x40), 1000 + 0x40);
  // The base alone would give 1000 + 0x41 = 1065 here; the entry in the deriving text wins over
  // it.
  EXPECT_EQ(cmap.GetMappingToWord(2, 0x41), 7);
  // The deriving text declares no codespace of its own, so this one range came from the base.
  EXPECT_EQ(cmap.CodespaceRanges().size(), 1u);

  // Without a source the usecmap is ignored.
  ASSERT_TRUE(ParseCMapText(text, cmap));
  // The same map object is parsed into again, so this also shows that a parse drops the mappings
  // left by the one before.
  EXPECT_FALSE(cmap.ContainsCode(2, 0x40));
}

// Each text fetched asks for itself three more times, so without a limit the requests would never
// end. The mapping after the usecmap operators must still be read once the limit is reached.
TEST(CMapParserTest, UseCMapLoopsAreBounded) {
  const std::string text = "/Self usecmap /Self usecmap /Self usecmap 1 begincidchar <01> 1 endcidchar";
  int asked = 0;
  TCMapTextSource source = [&](const std::string&, std::string& Text) {
    ++asked;
    Text = text;
    return true;
  };
  TRaderiPDFLibraryCMap cmap;
  ASSERT_TRUE(ParseCMapText(text, cmap, source));
  EXPECT_LE(asked, kMaxUseCMaps + 3);
  EXPECT_EQ(cmap.GetMappingToWord(1, 1), 1);
}

TEST(CMapParserTest, HostileRangesAreBounded) {
  const std::string text = R"(
1 begincidrange <00000000> <ffffffff> 0 endcidrange
1 begincidrange <0000> <ffff> 65535 endcidrange
1 beginbfrange <000000> <ffffff> <0041> endbfrange
1 beginbfrange <00000000> <ffffffff> [<0041> <0042>] endbfrange
)";
  TRaderiPDFLibraryCMap cmap;
  ASSERT_TRUE(ParseCMapText(text, cmap));
  size_t total = 0;
  for (const auto& section : cmap.Sections()) {
    EXPECT_LE(section.Inputs.size(), kMaxCMapSectionCount);
    // Targets is one flat string with TargetSize bytes for each input, so its length must stay an
    // exact multiple for lookups by position to work.
    EXPECT_EQ(section.Targets.size(), section.Inputs.size() * section.TargetSize);
    total += section.Inputs.size();
  }
  EXPECT_LE(total, kMaxCMapMappings);
  EXPECT_EQ(cmap.GetMappingToWord(4, 0xFFFF), 0xFFFF);  // the CID range stops at CID 0xFFFF
  EXPECT_FALSE(cmap.ContainsCode(4, 0x10000));
  // The second range starts at CID 65535, the highest allowed, so only its first code gets a
  // mapping and code 1 gets none.
  EXPECT_EQ(cmap.GetMappingToWord(2, 0), 65535);
  // 0x0041 + 0xFFFF is 0x10040, of which the 16-bit unit keeps 0x0040.
  EXPECT_EQ(cmap.GetMappingToWord(3, 0xFFFF), 0x0040);  // the last unit wraps
  EXPECT_FALSE(cmap.ContainsCode(3, 0x10000));
  EXPECT_FALSE(cmap.ContainsCode(2, 1));
}

// The result says whether at least one mapping was read, not whether the text was well formed: an
// unclosed section with a usable entry gives true, a tidy CMap without entries gives false.
TEST(CMapParserTest, MalformedTextKeepsWhatWasRead) {
  const std::map<std::string, bool> cases = {
      {"", false},
      {"begincmap endcmap", false},
      {"1 begincidrange <01> <02> 5", true},                                     // section never closed
      {"1 begincidchar <zz> 5 <03> 6 endcidchar", true},                         // a bad code is skipped
      {"1 beginbfchar <01> <0041> <02> <0042", true},                            // hex string never closed
      {"1 begincidchar <0102030405> 1 <01> 99999 endcidchar", false},            // code too long, CID too big
      {"1 beginbfrange <01> <0002> <0041> <05> <04> <0041> endbfrange", false},  // sizes differ, reversed
      {"1 beginbfrange <01> <02> [<0041> endbfrange", true},                     // array left open
  };
  for (const auto& [text, read] : cases) {
    TRaderiPDFLibraryCMap cmap;
    EXPECT_EQ(ParseCMapText(text, cmap), read) << text;
  }
  TRaderiPDFLibraryCMap cmap;
  ParseCMapText("1 begincidchar <zz> 5 <03> 6 endcidchar", cmap);
  // The bad code is dropped together with its CID 5, so <03> is still paired with 6.
  EXPECT_EQ(cmap.GetMappingToWord(1, 3), 6);
  ParseCMapText("1 beginbfrange <01> <02> [<0041> endbfrange", cmap);
  EXPECT_EQ(cmap.GetMappingToWideString(1, 1), u"A");
  // The open array held one element for two codes; the second code stays unmapped.
  EXPECT_FALSE(cmap.ContainsCode(1, 2));
}

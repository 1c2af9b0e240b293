// The ToUnicode CMap reader: codespace, bfrange and bfchar sections, and
// the texts of the codes under the entries read.
#include <gtest/gtest.h>

#include <string>

#include "pdf/fonts/to_unicode_map.h"

using namespace pdf;

namespace {

// Wraps Body in a CMap whose default codespace has two-byte codes, so a map made without Space
// makes the parser answer false for single-byte codes.
std::string CMap(const std::string& Body, const std::string& Space = "<0000> <FFFF>") {
  return "begincmap\n1 begincodespacerange\n" + Space + "\nendcodespacerange\n" + Body + "\nendcmap";
}

// The text of Code under the first entry that covers it, as a composite font reads it.
std::u16string TextOf(const TPDFCMap& Map, uint32_t Code) {
  // Entries are tried in the order read, so where two overlap the earlier one answers.
  // ApplyToUnicodeMap, tested further down, lets the later one win.
  for (const TPDFCMapEntry& e : Map)
    if (e.StartCode <= Code && Code <= e.EndCode) return CMapEntryText(e, Code);
  // A text no map here produces, so an uncovered code can't be mistaken for one with an empty text
  // or for U+FFFF.
  return u"<none>";
}

}  // namespace

TEST(ToUnicodeMap, Codespace) {
  struct Case {
    std::string Text;
    bool SingleByte;
    size_t Entries;
  };
  const std::string chars = "1 beginbfchar\n<01> <0041>\nendbfchar";
  // The width follows the first codespace code alone: <00> answers single-byte even when <zz>
  // after it spoils the map. The last case has both codespace keywords, but in the wrong order,
  // and gets no entries.
  const Case cases[] = {
      {CMap(chars, "<00> <FF>"), true, 1},
      {CMap(chars), false, 1},
      {CMap(chars, "<00> <zz>"), true, 0},                  // unreadable second code: no map
      {"1 beginbfchar\n<01> <0041>\nendbfchar", false, 0},  // no codespace
      // A map that uses another may leave the codespace to it.
      {"/Adobe-GB1-UCS2 usecmap 1 beginbfchar\n<01> <0041>\nendbfchar", false, 1},
      {"endcodespacerange <00> <FF> begincodespacerange " + chars, false, 0},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so the check passes only if the parser sets
    // the flag, also when it finds no map.
    bool singleByte = !c.SingleByte;
    // The entry already in the map must be gone afterwards: a parser that appended to it would
    // give 1 where 0 is expected, and 2 where 1 is.
    TPDFCMap map{{1, 1, {7}}};
    ParseToUnicodeCMap(c.Text, singleByte, map);
    EXPECT_EQ(singleByte, c.SingleByte) << c.Text;
    EXPECT_EQ(map.size(), c.Entries) << c.Text;
  }
}

TEST(ToUnicodeMap, RangesAndChars) {
  bool singleByte = false;
  TPDFCMap map;
  // A range with one destination counts up in its last UTF-16 unit: code 7 is 0x41 + 2 = "C", and
  // code 2 turns "ff" into "fg". An array gives each code its own text. The second bfrange section
  // stands after the bfchar section and must still be read.
  ParseToUnicodeCMap(CMap("3 beginbfrange\n<0005> <0007> <0041>\n<0001> <0002> <00660066>\n"
                          "<0010> <0011> [<0061> <00620063>]\nendbfrange\n"
                          "2 beginbfchar\n<0003> <D835DC00>\n<0004> <0020>\nendbfchar\n"
                          "1 beginbfrange\n<0020> <0020> <zz>\nendbfrange"),
                     singleByte, map);
  EXPECT_EQ(TextOf(map, 5), u"A");
  EXPECT_EQ(TextOf(map, 7), u"C");
  EXPECT_EQ(TextOf(map, 1), u"ff");
  EXPECT_EQ(TextOf(map, 2), u"fg");
  EXPECT_EQ(TextOf(map, 16), u"a");
  EXPECT_EQ(TextOf(map, 17), u"bc");
  // D835 DC00 is a surrogate pair, kept as two units that make one character.
  EXPECT_EQ(TextOf(map, 3), u"\U0001D400");
  EXPECT_EQ(TextOf(map, 4), u" ");
  // An unreadable range destination marks its entry with -1.
  EXPECT_EQ(TextOf(map, 0x20), u"\uFFFF");
  EXPECT_EQ(TextOf(map, 8), u"<none>");
}

TEST(ToUnicodeMap, MalformedSections) {
  struct Case {
    const char* What;
    std::string Body;
    std::vector<uint16_t> Starts;
  };
  // Four hex digits make one UTF-16 unit, so this destination is a single unit over the limit.
  const std::string longDestination(4 * (MaxCMapDestinationUnits + 1), '1');
  // clang-format off
  const Case cases[] = {
      {"unreadable char code ends its section only",
       "2 beginbfchar\n<01> <0041>\n<zz> <0042>\nendbfchar\n1 beginbfchar\n<03> <0043>\nendbfchar", {1, 3}},
      {"missing end keyword: read to endcmap, then stop", "1 beginbfchar\n<01> <0041>\n<02> <0042>", {1, 2}},
      {"missing range end keyword", "1 beginbfrange\n<01> <02> <0041>\n<05> <05> <0042>", {1, 5}},
      {"destination beyond 512 bytes is unreadable",
       "2 beginbfchar\n<01> <0041>\n<02> <" + longDestination + ">\n<03> <0043>\nendbfchar", {1}},
      {"codes beyond 16 bits take no entry", "1 beginbfrange\n<10000> <10001> <0041>\n<01> <01> <0042>\nendbfrange", {1}},
      {"huge array range stops at the 16-bit end", "1 beginbfrange\n<FFFE> <FFFFFFFF> [<0041> <0042> <0043>]\nendbfrange",
       {0xFFFE, 0xFFFF}},
      {"cid sections when there is no bf section", "1 begincidrange\n<01> <03> <0041>\nendcidrange", {1}},
  };
  // clang-format on
  for (const Case& c : cases) {
    bool singleByte = false;
    TPDFCMap map;
    ParseToUnicodeCMap(CMap(c.Body), singleByte, map);
    // Start codes are compared in map order. A range with a single destination stays one entry, so
    // <01> <02> adds only 1, while an array range adds an entry for each code.
    std::vector<uint16_t> starts;
    for (const TPDFCMapEntry& e : map) starts.push_back(e.StartCode);
    EXPECT_EQ(starts, c.Starts) << c.What;
  }
}

TEST(ToUnicodeMap, EntriesAreCapped) {
  std::string many;
  // The lines are identical, so the exact count below also shows that equal ranges are not merged.
  for (size_t i = 0; i < MaxCMapEntries + 10; ++i) many += "<01> <02> <0041>\n";
  bool singleByte = false;
  TPDFCMap map;
  // The section announces 1 range but holds many: the announced number does not limit what is
  // read.
  ParseToUnicodeCMap(CMap("1 beginbfrange\n" + many + "endbfrange"), singleByte, map);
  EXPECT_EQ(map.size(), MaxCMapEntries);
}

TEST(ToUnicodeMap, LastCoveringEntryWinsForSimpleFonts) {
  TPDFCharsetWide texts;
  texts[7] = u"x";
  texts[10] = u"y";
  // Code 7 is covered twice: the first entry would give 0x41 + 2 = "C", the second gives "a". Code
  // 9 is left to the first, 0x41 + 4 = "E". The third range runs past 255, where a simple font's
  // codes end, and is cut there: 0x30 + 5 = "5".
  const TPDFCMap map{{5, 9, {0x41}}, {7, 8, {0x61}}, {250, 300, {0x30}}};
  const TPDFCharsetWide result = ApplyToUnicodeMap(map, texts);
  EXPECT_EQ(result[5], u"A");
  EXPECT_EQ(result[7], u"a");
  EXPECT_EQ(result[8], u"b");
  EXPECT_EQ(result[9], u"E");
  // No entry covers 10, so the text passed in stays.
  EXPECT_EQ(result[10], u"y");
  EXPECT_EQ(result[255], u"5");
}

TEST(ToUnicodeMap, NameOfTheMapUsed) {
  // The name must stand directly before usecmap, with only white space between. An operator, a
  // string or a bracket in between leaves the name empty, as does a CMap without usecmap.
  const std::pair<std::string, std::string> cases[] = {
      {"begincmap /Adobe-Korea1-UCS2 usecmap 1 begincodespacerange", "Adobe-Korea1-UCS2"},
      {"/Base\n  usecmap", "Base"},
      {"begincmap usecmap", ""},
      {"/CMapName /X def (a) usecmap", ""},
      {"/A [ usecmap", ""},
      {"begincmap 1 begincodespacerange <00> <FF> endcodespacerange", ""},
  };
  for (const auto& [text, name] : cases) EXPECT_EQ(UseCMapName(text), name) << text;
}

/*
 * Checks the conversions between UTF-16 text and PDF text strings, whose bytes are either
 * PDFDocEncoding or UTF-16 behind a byte-order mark. Writing takes the one-byte form when every
 * unit has a code and the result cannot be mistaken for a mark; reading lets the first two bytes
 * decide. The tests fix the encoding table first, then each direction, then the round trip through
 * both, and last the variants without validation, with UTF-8 output and with a length prefix.
 */
#include "pdf/core/pdf_text_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/core/pdfdoc_encoding.h"
#include "tests/support/bytes.h"

using testsupport::Bytes;
using namespace pdf;

namespace {

std::u16string Units(std::initializer_list<char16_t> values) { return std::u16string(values); }

// Units the round trip leaves out: U+FFFD itself, the surrogates, and the noncharacters FFFE, FFFF
// and FDD0 to FDEF.
bool IsTranscoderError(char16_t u) {
  return u == 0xFFFD || (u >= 0xD800 && u <= 0xDFFF) || u >= 0xFFFE || (u >= 0xFDD0 && u <= 0xFDEF);
}

}  // namespace

TEST(PDFDocEncoding, TableDiffersFromIdentityOnlyWhereDefined) {
  const auto& table = PDFDocEncodingTable();
  int changed = 0;
  for (int code = 0; code < 256; ++code) changed += table[code] != code;
  // The sum is codes 22 and 127, the eight from 24 to 31, the 32 from 128 to 159, and 160 and 173:
  // 2 + 8 + 32 + 2 = 44.
  EXPECT_EQ(changed, 44);
  EXPECT_EQ(table[22], 0x0017);
  EXPECT_EQ(table[23], 0x0017);
  EXPECT_EQ(table[24], 0x02D8);
  EXPECT_EQ(table[31], 0x02DC);
  EXPECT_EQ(table[127], 0xFFFD);
  EXPECT_EQ(table[128], 0x2022);
  EXPECT_EQ(table[147], 0xFB01);
  EXPECT_EQ(table[158], 0x017E);
  EXPECT_EQ(table[159], 0xFFFD);
  EXPECT_EQ(table[160], 0x20AC);
  EXPECT_EQ(table[173], 0xFFFD);
  EXPECT_EQ(table[255], 0x00FF);
}

// U+0017 stands in the table at 22 and 23, and 23 wins because it equals the character. U+FFFD
// stands at 127, 159 and 173, none of them its own code, so the lowest is taken. U+0016 has no
// code, since 22 is used for U+0017.
TEST(UnicodeToPDFDocByte, OwnCodeFirstThenLowestCode) {
  const std::vector<std::pair<char16_t, int32_t>> cases = {
      {u'A', 65},    {0xE9, 0xE9}, {0x2022, 128}, {0x20AC, 160}, {0x0017, 23},
      {0xFFFD, 127}, {0x0016, -1}, {0x00AD, -1},  {0x0080, -1},  {0x4E2D, -1},
  };
  for (const auto& [unit, code] : cases) EXPECT_EQ(UnicodeToPDFDocByte(unit), code) << std::hex << int(unit);
}

TEST(UnicodeToPDFTextString, PDFDocEncodingWhenEveryUnitHasACode) {
  struct Case {
    const char* name;
    std::u16string in;
    std::string out;
  };
  // A single unit without a code moves the whole text to UTF-16BE. The length prefix is removed
  // before that choice: E701 F800 keeps one unit, so the CJK character behind it is gone and plain
  // "a" remains.
  const std::vector<Case> cases = {
      {"empty", u"", ""},
      {"Latin-1 letters", u"Caf\u00E9", Bytes({0x43, 0x61, 0x66, 0xE9})},
      {"bullet", u"a\u2022b", Bytes({0x61, 0x80, 0x62})},
      {"CJK", u"\u4E2D", Bytes({0xFE, 0xFF, 0x4E, 0x2D})},
      {"control without a code", u"\u0016", Bytes({0xFE, 0xFF, 0x00, 0x16})},
      {"surrogate pair", Units({u'A', 0xD83D, 0xDE00}), Bytes({0xFE, 0xFF, 0x00, 0x41, 0xD8, 0x3D, 0xDE, 0x00})},
      {"lone surrogate replaced", Units({0x4E2D, 0xDC00}), Bytes({0xFE, 0xFF, 0x4E, 0x2D, 0xFF, 0xFD})},
      {"length prefix removed", Units({0xE701, 0xF800, u'a', 0x4E2D}), "a"},
      // PDFDocEncoding bytes that begin like a byte-order mark would be
      // read back as UTF-16.
      {"thorn y-diaeresis", u"\u00FE\u00FFab", Bytes({0xFE, 0xFF, 0x00, 0xFE, 0x00, 0xFF, 0x00, 0x61, 0x00, 0x62})},
      {"y-diaeresis thorn", u"\u00FF\u00FE", Bytes({0xFE, 0xFF, 0x00, 0xFF, 0x00, 0xFE})},
      {"thorn later", u"x\u00FE\u00FF", Bytes({0x78, 0xFE, 0xFF})},
  };
  for (const Case& c : cases) EXPECT_EQ(UnicodeToPDFTextString(c.in), c.out) << c.name;
  // The second argument asks for UTF-16 even where one byte would do.
  EXPECT_EQ(UnicodeToPDFTextString(u"A", true), Bytes({0xFE, 0xFF, 0x00, 0x41}));
}

TEST(PDFTextStringToUnicode, MarksSelectTheForm) {
  struct Case {
    const char* name;
    std::string in;
    std::u16string out;
  };
  // The two byte orders are treated differently: big-endian text has an odd last byte completed
  // with zero and a lone surrogate replaced, while little-endian text loses the odd byte and keeps
  // the surrogate.
  const std::vector<Case> cases = {
      {"empty", "", u""},
      {"UTF-16BE", Bytes({0xFE, 0xFF, 0x00, 0x41}), u"A"},
      {"UTF-16BE odd byte", Bytes({0xFE, 0xFF, 0x00, 0x41, 0x42}), Units({u'A', 0x4200})},
      {"UTF-16BE lone high surrogate", Bytes({0xFE, 0xFF, 0xD8, 0x00}), Units({0xFFFD})},
      {"UTF-16BE pair", Bytes({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}), Units({0xD83D, 0xDE00})},
      {"UTF-16LE", Bytes({0xFF, 0xFE, 0x41, 0x00}), u"A"},
      {"UTF-16LE odd byte dropped", Bytes({0xFF, 0xFE, 0x41, 0x00, 0x42}), u"A"},
      {"UTF-16LE unchecked", Bytes({0xFF, 0xFE, 0x00, 0xD8}), Units({0xD800})},
      {"PDFDocEncoding", Bytes({0x80, 0x18, 0xA0, 0x7F, 0xE9}), Units({0x2022, 0x02D8, 0x20AC, 0xFFFD, 0xE9})},
      {"single FE", Bytes({0xFE}), Units({0xFE})},
  };
  for (const Case& c : cases) EXPECT_EQ(PDFTextStringToUnicode(c.in), c.out) << c.name;
}

TEST(PDFTextStrings, EveryValidBMPCharacterRoundTrips) {
  // The counter is wider than the unit, because a 16-bit one would wrap at FFFF and the loop would
  // not end.
  for (char32_t u = 0; u <= 0xFFFF; ++u) {
    const auto unit = static_cast<char16_t>(u);
    if (IsTranscoderError(unit)) continue;
    // With x in front the tested unit is never first, where a mark or a length prefix would be
    // looked for.
    const std::u16string text = Units({u'x', unit, unit});
    ASSERT_EQ(PDFTextStringToUnicode(UnicodeToPDFTextString(text)), text) << std::hex << int(u);
  }
  // Codes whose character comes back under another code: 22 (U+0017 is 23)
  // and the three codes without a character.
  for (int code = 0; code < 256; ++code) {
    if (code == 22 || code == 127 || code == 159 || code == 173) continue;
    const std::string bytes(1, static_cast<char>(code));
    EXPECT_EQ(UnicodeToPDFTextString(PDFTextStringToUnicode(bytes)), bytes) << code;
  }
}

TEST(UnicodeToPDFDocBytes, QuestionMarkWithoutCode) {
  // Five units give five bytes; the character without a code becomes 3F.
  EXPECT_EQ(UnicodeToPDFDocBytes(u"A\u4E2D\u2022\u00FE\u00FF"), Bytes({0x41, 0x3F, 0x80, 0xFE, 0xFF}));
  EXPECT_EQ(UnicodeToPDFDocBytes(u""), "");
}

TEST(PDFTextStringToWide, UnitsWithoutValidation) {
  // PDFTextStringToUnicode turns the same bytes into U+FFFD.
  EXPECT_EQ(PDFTextStringToWide(Bytes({0xFE, 0xFF, 0xD8, 0x00})), Units({0xD800}));
  EXPECT_EQ(PDFTextStringToWide(Bytes({0xFE, 0xFF, 0x00, 0x41, 0x42})), Units({u'A', 0x4200}));
  EXPECT_EQ(PDFTextStringToWide(Bytes({0xFE, 0xFF})), u"");
  // Only the FE FF mark is recognised here.
  EXPECT_EQ(PDFTextStringToWide(Bytes({0xFF, 0xFE, 0x80})), Units({0xFF, 0xFE, 0x2022}));
}

TEST(PDFTextStringToUTF8, DecodesThenEncodes) {
  // The pair is joined before encoding: D83D DE00 is U+1F600, which takes four bytes.
  EXPECT_EQ(PDFTextStringToUTF8(Bytes({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00})), Bytes({0xF0, 0x9F, 0x98, 0x80}));
  EXPECT_EQ(PDFTextStringToUTF8(Bytes({0xFE, 0xFF, 0xD8, 0x00})), Bytes({0xEF, 0xBF, 0xBD}));
  EXPECT_EQ(PDFTextStringToUTF8(Bytes({0x41, 0x80})), Bytes({0x41, 0xE2, 0x80, 0xA2}));
}

TEST(DecodeLengthPrefixedWide, PrefixGivesTheLength) {
  struct Case {
    const char* name;
    std::u16string in;
    std::u16string out;
  };
  // The low byte of the first unit plus 256 times that of the second is the length, cut to the
  // text present. E703 F800 means 3; E700 F801 means 256, of which one unit exists. If the second
  // unit is F700, or there is no second unit, the text is returned unchanged.
  const std::vector<Case> cases = {
      {"shorter than the text", Units({0xE703, 0xF800, u'a', u'b', u'c', u'd'}), u"abc"},
      {"longer than the text", Units({0xE709, 0xF800, u'a', u'b'}), u"ab"},
      {"high length byte", Units({0xE700, 0xF801, u'a'}), u"a"},
      {"prefix alone", Units({0xE705, 0xF800}), u""},
      {"no prefix", Units({0xE703, 0xF700, u'a'}), Units({0xE703, 0xF700, u'a'})},
      {"one unit", Units({0xE703}), Units({0xE703})},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeLengthPrefixedWide(c.in), c.out) << c.name;
}

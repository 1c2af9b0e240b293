/*
 * Checks the conversions between byte strings and UTF-16 text: UTF-8 both ways, marked text bytes,
 * ASCII and Latin-1, plus the UTF-8 validity test. Malformed input does not raise an error;
 * depending on the conversion it becomes U+FFFD or is left out. The tables fix how many units each
 * bad sequence yields, because that decides where decoding resumes.
 */
#include "pdf/core/unicode_transcoders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/bytes.h"

using testsupport::Bytes;
using namespace pdf;

namespace {

// Takes numeric units because a universal character name cannot spell a lone surrogate.
std::u16string Units(std::initializer_list<char16_t> values) { return std::u16string(values); }

}  // namespace

TEST(UTF8ToWide, DecodesAndReplacesMalformedItems) {
  struct Case {
    const char* name;
    std::string in;
    std::u16string out;
  };
  // A bad second byte is consumed with its lead and the remaining bytes are judged alone. ED A0 80
  // thus gives one replacement for ED A0 and one for 80, and F4 90 80 80 gives three.
  const std::vector<Case> cases = {
      {"leading mark dropped", Bytes({0xEF, 0xBB, 0xBF, 0x41}), u"A"},
      {"mark after text kept", Bytes({0x41, 0xEF, 0xBB, 0xBF}), Units({u'A', 0xFEFF})},
      {"bad continuation consumed with its lead", Bytes({0xC3, 0x28}), Units({0xFFFD})},
      {"bad third byte consumed too", Bytes({0xE2, 0x82, 0x28, 0x41}), Units({0xFFFD, u'A'})},
      {"truncated at the end", Bytes({0xE2, 0x82}), Units({0xFFFD})},
      {"four-byte form", Bytes({0xF0, 0x9F, 0x98, 0x80}), Units({0xD83D, 0xDE00})},
      {"encoded surrogate", Bytes({0xED, 0xA0, 0x80}), Units({0xFFFD, 0xFFFD})},
      {"overlong three-byte form", Bytes({0xE0, 0x80, 0x80}), Units({0xFFFD, 0xFFFD})},
      {"beyond U+10FFFF", Bytes({0xF4, 0x90, 0x80, 0x80}), Units({0xFFFD, 0xFFFD, 0xFFFD})},
      {"invalid lead bytes", Bytes({0xC0, 0xC1, 0xF5, 0xFF, 0x80}), Units({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD})},
      {"two- and three-byte forms", Bytes({0x43, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}), Units({u'C', 0xE9, 0x20AC})},
      {"highest code point is a noncharacter", Bytes({0xF4, 0x8F, 0xBF, 0xBF}), Units({0xFFFD})},
      {"empty", "", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(UTF8ToWide(c.in), c.out) << c.name;
}

TEST(IsValidUTF8, AcceptsOnlyTextWithoutErrors) {
  struct Case {
    const char* name;
    std::string in;
    bool valid;
  };
  // Correctly encoded U+FFFD and noncharacters are refused too, so false does not prove that the
  // bytes are malformed.
  const std::vector<Case> cases = {
      {"empty", "", true},
      {"mixed widths", Bytes({0x41, 0xC3, 0xA9, 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80}), true},
      {"leading mark", Bytes({0xEF, 0xBB, 0xBF, 0x41}), true},
      {"literal U+FFFD", Bytes({0x41, 0xEF, 0xBF, 0xBD}), false},
      {"overlong NUL", Bytes({0xC0, 0x80}), false},
      {"truncated", Bytes({0x41, 0xE4, 0xB8}), false},
      {"U+FDD0", Bytes({0xEF, 0xB7, 0x90}), false},
      {"U+FFFE", Bytes({0xEF, 0xBF, 0xBE}), false},
      {"U+1FFFF", Bytes({0xF0, 0x9F, 0xBF, 0xBF}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUTF8(c.in), c.valid) << c.name;
}

TEST(WideToUTF8, EncodesWithoutMarkAndReplacesLoneSurrogates) {
  struct Case {
    const char* name;
    std::u16string in;
    std::string out;
  };
  // A high surrogate pairs with whatever unit follows: in D800 A B the A is swallowed into the one
  // replacement and B survives.
  const std::vector<Case> cases = {
      {"surrogate pair", Units({0xD83D, 0xDE00}), Bytes({0xF0, 0x9F, 0x98, 0x80})},
      {"lone low surrogate", Units({0xDC00}), Bytes({0xEF, 0xBF, 0xBD})},
      {"high surrogate at the end", Units({u'A', 0xD800}), Bytes({0x41, 0xEF, 0xBF, 0xBD})},
      {"high surrogate takes the next unit", Units({0xD800, u'A', u'B'}), Bytes({0xEF, 0xBF, 0xBD, 0x42})},
      {"leading mark dropped", Units({0xFEFF, u'A'}), "A"},
      {"two- and three-byte forms", Units({0xE9, 0x4E2D}), Bytes({0xC3, 0xA9, 0xE4, 0xB8, 0xAD})},
      {"length prefix removed", Units({0xE702, 0xF800, u'a', u'b', u'c'}), "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(WideToUTF8(c.in), c.out) << c.name;
}

TEST(TextBytesToWide, MarkSelectsUTF16BigEndian) {
  EXPECT_EQ(TextBytesToWide(Bytes({0xFE, 0xFF, 0x00, 0x41})), u"A");
  // An odd last byte is taken as the high half of a unit with a zero low half, so 42 becomes 4200.
  EXPECT_EQ(TextBytesToWide(Bytes({0xFE, 0xFF, 0x00, 0x41, 0x42})), Units({u'A', 0x4200}));
  EXPECT_EQ(TextBytesToWide(Bytes({0xFE, 0xFF, 0xDC, 0x00})), Units({0xFFFD}));
  // Without the mark the bytes are read as UTF-8. A lone FE is no mark and not valid UTF-8 either,
  // hence the replacement below.
  EXPECT_EQ(TextBytesToWide(Bytes({0x43, 0xC3, 0xA9})), Units({u'C', 0xE9}));
  EXPECT_EQ(TextBytesToWide(Bytes({0xFE})), Units({0xFFFD}));
}

TEST(SingleByteConversions, ASCIIAndLatin1) {
  // 7F is replaced just like bytes from 80 up, while NUL is kept.
  EXPECT_EQ(ASCIIToWide(Bytes({0x00, 0x41, 0x7E, 0x7F, 0xFF})), Units({0, u'A', u'~', 0xFFFD, 0xFFFD}));
  // Units above FF are dropped without a substitute, so the result can be shorter than the input:
  // five units give three bytes.
  EXPECT_EQ(WideToLatin1(Units({u'A', 0xE9, 0x100, 0x20AC, 0xFF})), Bytes({0x41, 0xE9, 0xFF}));
}

/*
 * Checks the conversions between byte strings and UTF-16 and the replace, trim, search and insert
 * functions on literal values. The tests share no state. The two ways down to bytes are kept
 * apart: StrToByteStr cuts each unit to its low byte, while WideToByteStr maps through a code
 * page, so the euro sign gives 0xAC in one and 0x80 in the other.
 */
#include "pdf/core/wide_string.h"

#include <gtest/gtest.h>

using namespace pdf;

TEST(WideString, ByteConversions) {
  // The length of 5 keeps the final NUL, which a plain literal would lose.
  const std::string bytes("a\x80\xE9\xFF\0", 5);
  EXPECT_EQ(ByteStrToStr(bytes), std::u16string(u"a\u0080\u00E9\u00FF\0", 5));
  EXPECT_EQ(ByteStrToWide(bytes), ByteStrToStr(bytes));
  EXPECT_EQ(StrToByteStr(u"a\u20AC\u00E9"), "a\xAC\xE9");  // low bytes only
  EXPECT_EQ(StrToByteStr(ByteStrToStr(bytes)), bytes);
}

TEST(WideString, AnsiCodePage) {
  EXPECT_EQ(WideToByteStr(u"caf\u00E9 \u20AC\u2122\u0178"), "caf\xE9 \x80\x99\x9F");
  // Characters outside the code page, a surrogate pair among them, become one "?" each.
  EXPECT_EQ(WideToByteStr(u"\u4E2D\U0001F600x\u0081"), "??x?");
}

TEST(WideString, Replace) {
  struct Case {
    const char16_t* s;
    const char16_t* oldPattern;
    const char16_t* newPattern;
    uint32_t flags;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"a-b-c", u"-", u"+", 0, u"a+b-c"},
      {u"a-b-c", u"-", u"+", rfReplaceAll, u"a+b+c"},
      {u"aaa", u"a", u"aa", rfReplaceAll, u"aaaaaa"},  // inserted text is not searched
      {u"a  b", u" ", u"", rfReplaceAll, u"ab"},
      {u"Abc ABC abc", u"abc", u"x", rfReplaceAll | rfIgnoreCase, u"x x x"},
      {u"Abc ABC", u"abc", u"x", rfIgnoreCase, u"x ABC"},
      {u"\u00C9t\u00E9", u"\u00C9", u"E", rfReplaceAll | rfIgnoreCase, u"EtE"},  // beyond ASCII
      {u"\u03A3\u03C3", u"\u03C3", u"s", rfReplaceAll | rfIgnoreCase, u"ss"},
      {u"Abc", u"abc", u"x", rfReplaceAll, u"Abc"},
      {u"", u"a", u"b", rfReplaceAll, u""},
      {u"abc", u"", u"b", rfReplaceAll, u"abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(WideStringReplace(c.s, c.oldPattern, c.newPattern, c.flags), c.expected);
}

TEST(WideString, TrimPosInsert) {
  // Only U+0020 is trimmed: the tab protects the space before it.
  EXPECT_EQ(WideTrimSpaces(u"  a b\t "), u"a b\t");
  EXPECT_EQ(WideTrimSpaces(u"   "), u"");
  EXPECT_EQ(WideTrimSpaces(u"\u00A0x"), u"\u00A0x");
  // Positions count from 1; 0 means not found and is also the answer for an empty pattern.
  EXPECT_EQ(WidePos(u"b", u"abcb"), 2);
  EXPECT_EQ(WidePos(u"", u"abc"), 0);
  EXPECT_EQ(WidePos(u"x", u"abc"), 0);
  EXPECT_EQ(WideInsert(u"XY", u"abc", 2), u"aXYbc");
  EXPECT_EQ(WideInsert(u"XY", u"abc", 1), u"XYabc");
  // Positions outside the string are moved to the nearest end: 0 acts as 1, and 99 acts as 4, just
  // after "abc".
  EXPECT_EQ(WideInsert(u"XY", u"abc", 0), u"XYabc");
  EXPECT_EQ(WideInsert(u"XY", u"abc", 4), u"abcXY");
  EXPECT_EQ(WideInsert(u"XY", u"abc", 99), u"abcXY");
}

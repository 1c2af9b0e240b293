/*
 * Fixes the exact results of the byte-string helpers: searching and copying, trimming and case,
 * replacing, and the conversions between text and integers, floats and booleans. The tests are
 * independent and mostly table-driven, with the edge inputs beside the plain ones. Positions count
 * from 1, with 0 for not found. Failed parses show up in three ways, depending on the helper: a
 * false result, the caller's default or EConvertError.
 */
#include "pdf/core/byte_string.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pdf;

TEST(ByteString, PositionsAndCopies) {
  EXPECT_EQ(PosA("b", "abcb"), 2);
  EXPECT_EQ(PosA("", "abc"), 0);
  EXPECT_EQ(PosA("a", ""), 0);
  EXPECT_EQ(PosA("abcd", "abc"), 0);

  struct Case {
    const char* s;
    int index, count;
    const char* expected;
  };
  // An index below 1 is treated as 1 and leaves the count whole, so 0 and -5 with count 2 both
  // give "ab". The 0x7FFFFFFF rows would overflow a 32-bit sum of index and count.
  const Case cases[] = {
      {"abcdef", 2, 3, "bcd"}, {"abcdef", 0, 2, "ab"},       {"abcdef", -5, 2, "ab"},
      {"abcdef", 6, 9, "f"},   {"abcdef", 7, 1, ""},         {"abcdef", 1, 0, ""},
      {"abcdef", 1, -1, ""},   {"abc", 2, 0x7FFFFFFF, "bc"}, {"abc", 0x7FFFFFFF, 0x7FFFFFFF, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CopyA(c.s, c.index, c.count), c.expected) << c.index << "," << c.count;
}

TEST(ByteString, TrimCaseAndAffixes) {
  // The explicit length 9 is needed because the text starts with a zero byte, where a plain
  // literal would end.
  EXPECT_EQ(TrimA(std::string("\0\t x y \r\n", 9)), "x y");
  EXPECT_EQ(TrimA("  "), "");
  EXPECT_EQ(TrimA("\xA0x\xA0"), "\xA0x\xA0");  // only bytes 0 to 32 go
  // Only ASCII letters change case; bytes above 127 pass through.
  EXPECT_EQ(UpperCaseA("abz\xE9-Q"), "ABZ\xE9-Q");
  EXPECT_EQ(LowerCaseA("ABZ\xC9-q"), "abz\xC9-q");
  EXPECT_TRUE(StartsWithA("abc", "ab"));
  EXPECT_TRUE(StartsWithA("abc", ""));
  EXPECT_FALSE(StartsWithA("ab", "abc"));
  EXPECT_FALSE(StartsWithA("abc", "AB"));
  EXPECT_TRUE(EndsWithA("abc", "bc"));
  EXPECT_TRUE(EndsWithA("", ""));
  EXPECT_FALSE(EndsWithA("c", "bc"));
}

// Every occurrence goes, left to right; inserted text is never searched again.
TEST(ByteString, StringReplaceReplacesEveryOccurrenceOnce) {
  // clang-format off
  struct Case { const char* s; const char* oldPattern; const char* newPattern; const char* expected; };
  // Searching the output again would go wrong for "abab": its result "babbab" contains "ab" once
  // more. An empty pattern matches nothing and returns the input.
  const Case cases[] = {
      {"a  b", " ", "", "ab"},          // adjacent matches with an empty replacement
      {"xxxx", "x", "", ""},
      {"aaa", "a", "aa", "aaaaaa"},     // a replacement holding the pattern
      {"abab", "ab", "bab", "babbab"},  // pattern after the first byte of the replacement
      {"aaaa", "aa", "b", "bb"},        // no overlaps
      {"abc", "", "x", "abc"},
      {"", "a", "b", ""},
      {"a.b.c", ".", "\\.", "a\\.b\\.c"},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(StringReplaceA(c.s, c.oldPattern, c.newPattern), c.expected) << c.s << " / " << c.oldPattern;
}

TEST(ByteString, IntegerText) {
  EXPECT_EQ(IntToStrA(0), "0");
  // Written as a subtraction because 2147483648 does not fit an int, so the negated literal would
  // have a wider type.
  EXPECT_EQ(IntToStrA(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntToHexA(255, 4), "00FF");
  EXPECT_EQ(IntToHexA(0, 0), "0");
  // Negative values print as 32-bit two's complement. The digit count is a minimum and cuts
  // nothing off.
  EXPECT_EQ(IntToHexA(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHexA(0x1234, 2), "1234");
  EXPECT_EQ(IntToZeroPaddedA(42, 5), "00042");
  EXPECT_EQ(IntToZeroPaddedA(123456, 3), "123456");
  // A negative value is padded as if it were zero.
  EXPECT_EQ(IntToZeroPaddedA(-7, 3), "000");
  EXPECT_EQ(IntToZeroPaddedA(-7, -1), "");
}

TEST(ByteString, IntegerParsing) {
  // clang-format off
  struct Case { const char* text; bool valid; int64_t value; };
  // Leading blanks are accepted but trailing ones are not. The last row is one above INT64_MAX and
  // must fail rather than wrap.
  const Case cases[] = {
      {"42", true, 42},   {"-42", true, -42}, {"+7", true, 7},     {"  12", true, 12},   {"12 ", false, 0},
      {"", false, 0},     {"-", false, 0},    {"1x", false, 0},    {"--5", false, 0},    {"0x10", false, 0},
      {"9223372036854775807", true, INT64_MAX}, {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(StrToInt64DefA(c.text, -99), c.valid ? c.value : -99) << c.text;
    int64_t value = 0;
    EXPECT_EQ(TryStrToInt64A(c.text, value), c.valid) << c.text;
  }
  EXPECT_EQ(StrToIntA("-2147483648"), INT32_MIN);
  EXPECT_THROW(StrToIntA("2147483648"), EConvertError);
  EXPECT_THROW(StrToIntA("1.5"), EConvertError);
  // A value beyond 32 bits yields the default, not a truncated number.
  EXPECT_EQ(StrToIntDefA("2147483648", 3), 3);
  EXPECT_EQ(StrToIntDefA("17", 3), 17);
}

TEST(ByteString, FloatToStrGeneralText) {
  // clang-format off
  struct Case { double value; const char* expected; };
  // Text has at most 15 significant digits. Plain notation reaches down to 0.0001 and up to 15
  // integer digits; beyond that an exponent appears, without plus sign or padding.
  const Case cases[] = {
      {0, "0"},         {1.5, "1.5"},       {-2, "-2"},           {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},       {123456789012345, "123456789012345"},
      {1e15, "1E15"},   {1.5e20, "1.5E20"}, {0.0001, "0.0001"},   {0.00001, "1E-5"},
      {-2.5e-7, "-2.5E-7"},                 {45000.125, "45000.125"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},          {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(FloatToStrA(c.value), c.expected) << c.value;
}

TEST(ByteString, FormatFloatPictures) {
  // clang-format off
  struct Case { const char* format; double value; const char* expected; };
  // Halves round away from zero, judged on the stored binary value: 0.125 is exact and gives 0.13,
  // while 2.675 is stored slightly lower and gives 2.67. The third section also serves values that
  // round to zero, such as 0.01 under "0.0", and -0.4 loses its minus sign. Surplus integer digits
  // go before the first placeholder, so "00" prints 123 in full.
  const Case cases[] = {
      {"00", 5, "05"},               {"00", 123, "123"},           {"0.00", 0.125, "0.13"},
      {"0.00", -0.125, "-0.13"},     {"0.##", 1.5, "1.5"},         {"0.##", 2, "2"},
      {"#.##", 0.5, ".5"},           {"#,##0", 1234567, "1,234,567"}, {"0", -0.4, "0"},
      {"0", 2.5, "3"},               {"'x='0.0", 3.14, "x=3.1"},   {"0;(0)", -5, "(5)"},
      {"0.0;-0.0;zero", 0.01, "zero"}, {"", 1.5, "1.5"},           {"0.00", 2.675, "2.67"},
      {"000-00", 12345, "123-45"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(FormatFloatA(c.format, c.value), c.expected) << c.format << " " << c.value;
}

TEST(ByteString, StrToFloat) {
  struct Case {
    const char* text;
    double expected;
  };
  // Blanks are allowed on both sides here, unlike in the integer parser. Underflow gives 0, and a
  // zero mantissa makes even the exponent 999 harmless.
  const Case cases[] = {
      {"1.5", 1.5}, {" -2.25 ", -2.25}, {"+3", 3},     {"1e3", 1000},    {"2.5E-2", 0.025},
      {".5", 0.5},  {"5.", 5},          {"1e-400", 0}, {"0.000e999", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(StrToFloatA(c.text), c.expected) << c.text;
  // Overflow throws, unlike underflow, and so do the words nan and inf.
  for (const char* bad : {"", "abc", "1,5", "1e", "nan", "inf", "1e400", "--1", "1.5x", "."})
    EXPECT_THROW(StrToFloatA(bad), EConvertError) << bad;
}

TEST(ByteString, Booleans) {
  EXPECT_EQ(BoolToStrA(true), "T");
  EXPECT_EQ(BoolToStrA(false), "F");
  EXPECT_TRUE(StrToBoolA("T"));
  // Text other than the capital T reads as false here instead of raising an error.
  EXPECT_FALSE(StrToBoolA("t"));
  EXPECT_FALSE(StrToBoolA("True"));
}

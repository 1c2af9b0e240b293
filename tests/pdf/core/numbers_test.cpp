/*
 * Checks the conversions between doubles and PDF number text in both directions, the looser test
 * of whether a text looks like a number, and two floating-point helpers. Each test is a table of
 * inputs and exact results, so the tables define the accepted syntax, the rounding and the answers
 * for unusable input. Formatting turns NaN and infinity into "0", and parsing gives 0 for text
 * such as "abc" instead of reporting an error.
 */
#include "pdf/core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pdf;

TEST(PDFFloatToStr, RoundsHalfToEvenAndTrimsZeros) {
  // clang-format off
  struct Case { double value; int decimals; const char* expected; };
  // Values such as 2.5, 3.5, 0.125 and 0.375 are exact in binary and therefore true ties, which go
  // to the even digit: 2, 4, 0.12 and 0.38. A result of zero carries no minus sign, and a negative
  // count of decimals acts like 0, so 7.9 gives 8.
  const Case cases[] = {
      {12.5, 4, "12.5"},     {0.05, 4, "0.05"},       {-0.05, 4, "-0.05"},     {-0.5, 4, "-0.5"},
      {100, 4, "100"},       {0.00004, 4, "0"},       {0, 4, "0"},             {0, 0, "0"},
      {-0.00001, 4, "0"},    {-0.0, 2, "0"},          {3.14159, 2, "3.14"},    {2.5, 0, "2"},
      {3.5, 0, "4"},         {-2.5, 0, "-2"},         {-1.5, 4, "-1.5"},       {1000000, 4, "1000000"},
      {0.125, 2, "0.12"},    {0.375, 2, "0.38"},      {-0.125, 2, "-0.12"},    {7.9, -3, "8"},
      {10.0001, 2, "10"},    {0.999999, 4, "1"},      {-0.999999, 4, "-1"},    {1e-3, 3, "0.001"},
      {123456789.123, 3, "123456789.123"},            {-9.2e18, 0, "-9200000000000000000"},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(PDFFloatToStr(c.value, c.decimals), c.expected) << c.value << " @" << c.decimals;
}

// A product formed in double rounds these across the .5 boundary; the
// extended product keeps the side the value really lies on.
TEST(PDFFloatToStr, ProductInExtendedPrecision) {
  struct Case {
    double value;
    int decimals;
    const char* expected;
  };
  // The double nearest 0.15 lies slightly below it, so one decimal gives 0.1, although the product
  // in double is exactly 1.5 and would round to 2. The double nearest 0.45 lies slightly above, so
  // it gives 0.5 where 4.5 would round to 4.
  const Case cases[] = {
      {0.15, 1, "0.1"},   {0.45, 1, "0.5"},   {1.05, 1, "1.1"},       {2.45, 1, "2.5"},
      {0.025, 2, "0.03"}, {0.065, 2, "0.07"}, {0.00025, 4, "0.0003"}, {0.00035, 4, "0.0003"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PDFFloatToStr(c.value, c.decimals), c.expected) << c.value << " @" << c.decimals;
    // The double-only product really does give another answer here.
    const double scale = std::pow(10.0, c.decimals);
    // The cast comes before the multiplication, so the product itself is extended. This check
    // needs a long double wider than double; with equal widths both sides would match and it would
    // fail.
    EXPECT_NE(std::nearbyint(c.value * scale), std::nearbyint(static_cast<long double>(c.value) * scale));
  }
}

TEST(PDFFloatToStr, BeyondTheIntegerRange) {
  struct Case {
    double value;
    int decimals;
    std::string expected;
  };
  // The limit applies to the scaled value: 9.5e18 is past the largest 64-bit integer, about
  // 9.22e18, even without decimals. Such values are written as whole numbers with their digits in
  // full and no exponent.
  const Case cases[] = {
      {1e20, 4, "100000000000000000000"},
      {-1e20, 0, "-100000000000000000000"},
      {1e19, 2, "10000000000000000000"},
      {9.5e18, 0, "9500000000000000000"},
      {2.5, 40, "2"},                                      // no room for decimals: the integer text, halves to even
      {std::ldexp(1.0, 70), 2, "1180591620717411303424"},  // the exact integer of the double
      {std::numeric_limits<double>::quiet_NaN(), 2, "0"},
      {std::numeric_limits<double>::infinity(), 2, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(PDFFloatToStr(c.value, c.decimals), c.expected) << c.value;
}

// The width counts the sign and the point: -5.25 padded to 6 becomes "-05.25", with the zeros
// after the minus. It is a minimum, so 123456 is not cut to 3.
TEST(PDFFloatToStrPadded, PadsTheMagnitude) {
  EXPECT_EQ(PDFFloatToStrPadded(5.25, 6, 2), "005.25");
  EXPECT_EQ(PDFFloatToStrPadded(-5.25, 6, 2), "-05.25");
  EXPECT_EQ(PDFFloatToStrPadded(123456, 3, 0), "123456");
  // A negative value that rounds to zero has no sign to put in front.
  EXPECT_EQ(PDFFloatToStrPadded(-0.00001, 3, 4), "000");
}

TEST(IsPDFNumber, Cases) {
  struct Case {
    const char* text;
    bool expected;
  };
  // True does not promise a digit: an empty text, "." and "-" pass. Leading minus signs and
  // surrounding blanks are accepted, while a plus, an exponent, a second point or a minus after a
  // digit is not.
  const Case cases[] = {
      {" 7 ", true}, {"+7", false}, {"", true},     {"-3.5", true}, {"1.2.3", false}, {"--5", true},
      {"5-", false}, {"3-", false}, {"1e5", false}, {".", true},    {"-", true},      {"\t-.5\n", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPDFNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(PDFStrToFloat, Cases) {
  // clang-format off
  struct Case { const char* text; double expected; };
  // Digits past the ninth decimal are dropped, not rounded: 1.1234567899 gives 1.123456789. An
  // integer part too large for 64 bits counts as 0. In "--3.5" the integer part is lost too, but
  // the fraction and sign remain, giving -0.5.
  const Case cases[] = {
      {"12", 12},          {"-3.5", -3.5},     {"1.2.3", 0},         {"--5", 0},
      {"5-", 0},           {"", 0},            {"-.5", -0.5},        {"3.", 3},
      {".25", 0.25},       {"1.1234567899", 1.123456789},            {"--3.5", -0.5},
      {" 7 ", 7},          {"abc", 0},         {"-0", 0},            {"99999999999999999999", 0},
      {"-9223372036854775808.5", -9223372036854775808.5},           {"0.000000001", 1e-9},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(PDFStrToFloat(c.text), c.expected) << '"' << c.text << '"';
    // Starting from 99 shows that this overload stores a result even for text it cannot read.
    double stored = 99;
    PDFStrToFloat(c.text, stored);
    EXPECT_DOUBLE_EQ(stored, c.expected);
  }
}

TEST(PDFNumbers, TextRoundTrips) {
  // These values have at most four decimals, so formatting with four loses nothing.
  for (const double v : {0.1, -12.3456, 595.276, 1e-4, 841.89, -0.0025})
    EXPECT_DOUBLE_EQ(PDFStrToFloat(PDFFloatToStr(v, 4)), v) << v;
}

// The tolerance grows with the size of the operands, since 1e-7 is accepted at 1e6 while 1e-11 is
// refused at 1. Near zero an absolute margin has to apply, or 0 and 1e-13 would differ.
TEST(SameDouble, DefaultTolerance) {
  EXPECT_TRUE(SameDouble(1.0, 1.0 + 1e-13));
  EXPECT_FALSE(SameDouble(1.0, 1.0 + 1e-11));
  EXPECT_TRUE(SameDouble(1e6, 1e6 + 1e-7));
  EXPECT_TRUE(SameDouble(0, 1e-13));
  // Infinity minus infinity is NaN, so a check of the difference alone could not call these two
  // equal.
  EXPECT_TRUE(SameDouble(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(SameDouble(std::nan(""), std::nan("")));
}

TEST(IsSingleNaN, ExponentAndFraction) {
  // A single is NaN when its eight exponent bits are all ones and its fraction is not zero. The
  // sign bit does not matter, as 0xFF800001 shows.
  EXPECT_TRUE(IsSingleNaN(0x7FC00000u));
  EXPECT_TRUE(IsSingleNaN(0xFF800001u));
  EXPECT_FALSE(IsSingleNaN(0x7F800000u));  // infinity
  EXPECT_FALSE(IsSingleNaN(0x3F800000u));  // 1.0
}

/*
 * Checks the comma-separated records that each carry one run of page text: font name, colour,
 * size, four corners and the text itself. Sample records go through AppendTextRunLine into one
 * page string, are cut apart by SplitTextRunLines and come back through ReadTextRunLine. Other
 * tests pin the exact written bytes, the values that damaged fields fall back to, and the colour
 * conversions in both directions.
 */
#include "pdf/text/text_run_line.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace pdf {
namespace {

// X lands in corners 0 and 3, so one argument changes two written fields. The fixed coordinates
// and the defaults are exact binary fractions, which lets the tests compare doubles for equality.
TPDFTextRunLine Line(std::u16string Font, std::u16string Text, double Size = 12, double X = 1.5) {
  TPDFTextRunLine line;
  line.FontName = std::move(Font);
  line.Color = u"#FF0000";
  line.TextSize = Size;
  line.Corners[0] = {X, 2};
  line.Corners[1] = {3, 2};
  line.Corners[2] = {3, 4.25};
  line.Corners[3] = {X, 4.25};
  line.Text = std::move(Text);
  return line;
}

// Every record written into a page of several lines reads back as its
// expected record: the quoting keeps each field whole and each line apart.
TEST(TextRunLine, RecordsRoundTripThroughAPage) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* Name;
    TPDFTextRunLine Written;
    TPDFTextRunLine Read;
  };
  const Case cases[] = {
      {"plain", Line(u"Arial", u"Hello"), Line(u"Arial", u"Hello")},
      {"quote", Line(u"F", u"say \"hi\""), Line(u"F", u"say \"hi\"")},
      {"backslash", Line(u"F", u"a\\b\\"), Line(u"F", u"a\\b\\")},
      {"backslash before quote", Line(u"F", u"a\\\"b"), Line(u"F", u"a\\\"b")},
      // CR would end the line for a reader: it is written as a blank.
      {"carriage return", Line(u"F", u"a\rb"), Line(u"F", u"a b")},
      {"line feed", Line(u"F", u"a\nb"), Line(u"F", u"a\nb")},
      {"comma in font name", Line(u"Arial,BoldItalic", u"x, y"), Line(u"Arial,BoldItalic", u"x, y")},
      {"quote in font name", Line(u"A\"B", u"x"), Line(u"A\"B", u"x")},
      {"empty text and font", Line(u"", u""), Line(u"", u"")},
      {"not a number", Line(u"F", u"x", nan, nan), Line(u"F", u"x", 0, 0)},
      {"negative zero", Line(u"F", u"x", -0.0, -0.0), Line(u"F", u"x", 0, 0)},
      {"rounded to the written decimals", Line(u"F", u"x", 11.996, 1.23456), Line(u"F", u"x", 12, 1.2346)},
      {"right to left", Line(u"F", u"\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627"),
       Line(u"F", u"\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627")},
  };
  std::u16string page;
  // All records share one string, so a record that ended too early or too late would upset the
  // ones after it.
  for (const Case& c : cases) AppendTextRunLine(page, c.Written);
  const std::vector<std::u16string> lines = SplitTextRunLines(page);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(cases[i].Name);
    const TPDFTextRunLine read = ReadTextRunLine(lines[i]);
    const TPDFTextRunLine& want = cases[i].Read;
    EXPECT_EQ(read.FontName, want.FontName);
    EXPECT_EQ(read.Color, want.Color);
    EXPECT_EQ(read.TextSize, want.TextSize);
    // Negative zero compares equal to zero, so only the sign bit shows whether a minus sign was
    // written and read.
    EXPECT_FALSE(std::signbit(read.TextSize));
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(read.Corners[k].X, want.Corners[k].X) << k;
      EXPECT_EQ(read.Corners[k].Y, want.Corners[k].Y) << k;
    }
    EXPECT_EQ(read.Text, want.Text);
  }
}

TEST(TextRunLine, WrittenForm) {
  std::u16string out;
  AppendTextRunLine(out, Line(u"Arial,Bold", u"a\"b\rc", 10.125, 0.5));
  // The size keeps two decimals and 10.125 is an exact tie, which goes to the even digit: 10.12.
  // Trailing zeros are dropped, the colour stays unquoted and the record ends in CR LF.
  EXPECT_EQ(out, u"\"Arial,Bold\",#FF0000,10.12,0.5,2,3,2,3,4.25,0.5,4.25,\"a\\\"b c\"\r\n");
}

TEST(TextRunLine, NumbersIgnoreTheLocaleAndBadOnesReadAsZero) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string that the pointer refers to.
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // The three bad fields are both coordinates of corner 0 and the X of corner 1. They must still
  // hold their places, so that 8 lands in the Y of corner 3.
  const TPDFTextRunLine r = ReadTextRunLine(u"\"F\",#000000,2.5000,x,1e,,4,5,6,7,8,\"t\"");
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_DOUBLE_EQ(r.TextSize, 2.5);
  EXPECT_EQ(r.Corners[0].X, 0);
  EXPECT_EQ(r.Corners[0].Y, 0);
  EXPECT_EQ(r.Corners[1].X, 0);
  EXPECT_DOUBLE_EQ(r.Corners[3].Y, 8);
}

TEST(TextRunLine, LineWithoutSeparatorsStillGivesARecord) {
  const TPDFTextRunLine r = ReadTextRunLine(u"garbage");
  EXPECT_EQ(r.FontName, u"");
  EXPECT_EQ(r.TextSize, 0);
  EXPECT_EQ(r.Corners[3].Y, 0);
}

TEST(TextRunLine, ColoursBothWays) {
  struct Case {
    uint32_t Color;
    const char* Text;
  };
  // Red sits in the low byte of the number but comes first in the text: 0x123456 is written as
  // #563412.
  for (const Case& c :
       {Case{0x0000FF, "#FF0000"}, Case{0xFF0000, "#0000FF"}, Case{0x123456, "#563412"}, Case{0xABCDEF, "#EFCDAB"}}) {
    SCOPED_TRACE(c.Text);
    const std::string text = TextRunColor(c.Color);
    EXPECT_EQ(text, c.Text);
    EXPECT_EQ(TextRunColorValue(std::u16string(text.begin(), text.end()), platform::clBlack), c.Color);
  }
  EXPECT_EQ(TextRunCMYKColor(0, 255, 128, 64), "00FF8040");
  // The fallback differs from the expected colour here, so a failed parse could not pass for
  // lower-case digits being accepted.
  EXPECT_EQ(TextRunColorValue(u"#0000ff", platform::clRed), platform::clBlue);
  // CMYK fields carry no hash sign and give no RGB colour.
  EXPECT_EQ(TextRunColorValue(u"00FF8040", platform::clBlue), platform::clNone);
  EXPECT_EQ(TextRunColorValue(u"#GG0000", platform::clBlue), platform::clBlue);
}

}  // namespace
}  // namespace pdf

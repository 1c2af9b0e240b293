// The text funnel fed as the interpreter feeds it: runs with their matrices, widths and character
// starts, then the written forms.
#include "pdf/text/text_funnel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "pdf/core/unicode_transcoders.h"

using namespace pdf;

namespace {

// Leaves coordinates as they are, so a block's corners can be read straight from a run's X, Y,
// width and size.
const TPDFXForm kIdentity{1, 0, 0, 1, 0, 0};

// A run as a simple font would show it: every unit CharWidth wide, the box as tall as the size.
struct TestRun {
  // The cases fill runs by position, so the order of these fields matters: text, X, Y, size,
  // character width, font, colour, matrix.
  std::u16string Text;
  double X = 0, Y = 0;
  double Size = 12;
  double CharWidth = 6;
  std::string Font = "Helvetica";
  std::string Color = "#000000";
  TPDFXForm Mat = kIdentity;
};

// Character starts are X + k * CharWidth: "abc" at 10 with width 6 gives 10, 16, 22 and a total
// width of 18. These are in the run's own space; the matrix goes along for AddText to apply. Size
// is passed twice, as text size and as box height.
void Add(TPDFTextFunnel& F, const TestRun& R) {
  std::vector<double> dx;
  for (size_t k = 0; k < R.Text.size(); ++k) dx.push_back(R.X + R.CharWidth * static_cast<double>(k));
  F.AddText(R.Mat, R.Text, R.Color, R.Font, R.Size, R.X, R.Y, R.CharWidth * static_cast<double>(R.Text.size()), R.Size,
            dx);
}

// Lists the blocks by index. While runs are being added that is the order in which the blocks were
// started, not the order of the last run each one took.
std::vector<std::u16string> Texts(const TPDFTextFunnel& F) {
  std::vector<std::u16string> texts;
  for (int32_t i = 0; i < F.BlockCount(); ++i) texts.push_back(F.GetBlock(i).Text);
  return texts;
}

// The funnel writes UTF-16; as UTF-8 the result compares with plain string literals.
std::string CSV(TPDFTextFunnel& F) { return WideToUTF8(F.GetCSV()); }

// The block of the worked example: Helvetica 12 from (72, 700) to (120.5, 712).
void AddQuoteBlock(TPDFTextFunnel& F) {
  const std::u16string text = u"He said \"hi\"";
  // One start per character, all 0, which is enough because the tests using this block leave the
  // widths line off.
  std::vector<double> dx(text.size(), 0.0);
  F.AddText(kIdentity, text, "#000000", "Helvetica", 12, 72, 700, 48.5, 12, dx);
}

}  // namespace

// Origin 1 measures y down from the page height (792 - 700 = 92), 3 measures x from the page width
// (612 - 72 = 540, 612 - 120.5 = 491.5), 2 does both and 0 neither. The corners keep their order,
// so the first pair is still the text's own lower left corner after a flip.
TEST(TextFunnelCSV, WorkedExampleAtEveryOrigin) {
  struct Case {
    int32_t Origin;
    const char* Line;
  };
  const Case cases[] = {
      {0,
       "\"Helvetica\",#000000,12,72,700,120.5,700,120.5,712,72,712,\"He "
       "said \\\"hi\\\"\"\r\n"},
      {1,
       "\"Helvetica\",#000000,12,72,92,120.5,92,120.5,80,72,80,\"He said "
       "\\\"hi\\\"\"\r\n"},
      {2,
       "\"Helvetica\",#000000,12,540,92,491.5,92,491.5,80,540,80,\"He said "
       "\\\"hi\\\"\"\r\n"},
      {3,
       "\"Helvetica\",#000000,12,540,700,491.5,700,491.5,712,540,712,\"He "
       "said \\\"hi\\\"\"\r\n"},
  };
  for (const Case& c : cases) {
    TPDFTextFunnel funnel;
    funnel.SetOrigin(c.Origin);
    funnel.SetPageWidth(612);
    funnel.SetPageHeight(792);
    AddQuoteBlock(funnel);
    EXPECT_EQ(CSV(funnel), c.Line) << "origin " << c.Origin;
  }
}

TEST(TextFunnelCSV, ScaleAppliesBeforeTheOrigin) {
  TPDFTextFunnel funnel;
  // 72 / 72 is 1 and 120.5 / 72 is 1.6736. The baseline at 700 / 72 = 9.7222 is then taken from
  // the page height, 11 - 9.7222 = 1.2778, so the page height has to be given in scaled units. The
  // text size is not scaled and stays 12.
  funnel.SetScale(1.0 / 72.0);
  funnel.SetOrigin(1);
  funnel.SetPageHeight(11);
  AddQuoteBlock(funnel);
  EXPECT_EQ(CSV(funnel),
            "\"Helvetica\",#000000,12,1,1.2778,1.6736,1.2778,1.6736,1.1111,1,1.1111,"
            "\"He said \\\"hi\\\"\"\r\n");
}

// Numbers are rounded to four decimals and lose trailing zeros: 100.123456 becomes 100.1235 and
// 3.10 becomes 3.1.
TEST(TextFunnelCSV, NumbersAndFields) {
  struct Case {
    double Size, X;
    std::string Font, Color;
    std::u16string Text;
    const char* Line;
  };
  const Case cases[] = {
      {3.10, 100.123456, "F", "#FF0000", u"a",
       "\"F\",#FF0000,3.1,100.1235,0,106.1235,0,106.1235,3.1,100.1235,3.1,"
       "\"a\"\r\n"},
      {7.0, -0.05, "F", "#000000", u"a", "\"F\",#000000,7,-0.05,0,5.95,0,5.95,7,-0.05,7,\"a\"\r\n"},
      {0, -0.5, "F", "#000000", u"a", "\"F\",#000000,0,-0.5,0,5.5,0,5.5,0,-0.5,0,\"a\"\r\n"},
      // Names and colours are written as they stand; CMYK colour text has no number sign.
      {12, 0, "A,B\"C", "00FF00FF", u"a", "\"A,B\"C\",00FF00FF,12,0,0,6,0,6,12,0,12,\"a\"\r\n"},
      // CR becomes a blank; line feed, backslash and comma stay.
      {12, 0, "F", "#000000", u"a\rb\nc\\,", "\"F\",#000000,12,0,0,42,0,42,12,0,12,\"a b\nc\\,\"\r\n"},
  };
  for (const Case& c : cases) {
    TPDFTextFunnel funnel;
    // Each UTF-16 unit is 6 wide, control characters included, so the seven units of the last case
    // end at x 42.
    Add(funnel, {c.Text, c.X, 0, c.Size, 6, c.Font, c.Color});
    EXPECT_EQ(CSV(funnel), c.Line);
  }
}

// The C library's number formatting takes its decimal sign from the locale. Under a German one
// 10.25 would come out as 10,25 and read as two fields.
TEST(TextFunnelCSV, SameLinesUnderACommaLocale) {
  TPDFTextFunnel funnel;
  AddQuoteBlock(funnel);
  Add(funnel, {u"x", 10.25, 20.5, 9.75});
  const std::string expected = CSV(funnel);
  // Copied into a string, since a later setlocale call may overwrite what the returned pointer
  // shows.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  // A failed setlocale changes nothing, so there is no locale to put back before skipping.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  const std::string underLocale = CSV(funnel);
  // The locale belongs to the whole process, so it is put back before the checks and before other
  // tests run.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(underLocale, expected);
  // Two equal results could still both hold a comma; this pins the dot.
  EXPECT_NE(expected.find("10.25,20.5"), std::string::npos);
}

TEST(TextFunnelCSV, WidthsLineAndRawText) {
  TPDFTextFunnel funnel;
  funnel.SetOutputWidths(true);
  funnel.SetScale(0.5);
  funnel.SetOrigin(2);
  funnel.SetPageWidth(1000);
  funnel.SetPageHeight(1000);
  // The steps between starts are 2, 3, 4 and 5, and the last character reaches to the block's end
  // at 10 + 20 = 30, which is 6. Halved by the scale they are 1, 1.5, 2, 2.5 and 3.
  const std::vector<double> dx = {10, 12, 15, 19, 24};
  funnel.AddText(kIdentity, u"ab\"cd", "#000000", "F", 10, 10, 0, 20, 10, dx);
  // The widths ignore the origin and end at P3.x.
  EXPECT_EQ(CSV(funnel),
            "\"F\",#000000,10,995,1000,985,1000,985,995,995,995,"
            "\"ab\\\"cd\"\r\n1,1.5,2,2.5,3\r\n");
  // Raw text has the same escaped quotes but neither the quotes around the field nor a widths
  // line, although widths are switched on.
  EXPECT_EQ(WideToUTF8(funnel.GetRawText()), "ab\\\"cd\r\n");
}

// In the first case the question mark stands leftmost on the page because the sentence ends there,
// so it is written last. In the second the letters on either side of 15 change places while its
// digits keep their order.
TEST(TextFunnelCSV, RightToLeftTextIsWrittenInReadingOrder) {
  struct Case {
    std::u16string Visual;
    std::u16string Reading;
  };
  // Pages place right-to-left letters left to right; numbers and Latin
  // words inside them keep their own order.
  const Case cases[] = {
      {u"?\u05DD\u05DC\u05D5\u05DB \u05D1", u"\u05D1 \u05DB\u05D5\u05DC\u05DD?"},
      {u"\u05D1 15 \u05D0", u"\u05D0 15 \u05D1"},
      // The paragraph runs in the direction most of its letters take.
      {u"\u0628\u0627 PDF", u"\u0627\u0628 PDF"},
      {u"PDF \u05D3\u05D2\u05D1\u05D0", u"\u05D0\u05D1\u05D2\u05D3 PDF"},
      {u"ab \"c\"", u"ab \"c\""},
  };
  for (const Case& c : cases) {
    TPDFTextFunnel funnel;
    Add(funnel, {.Text = c.Visual, .X = 10, .Y = 0});
    EXPECT_EQ(funnel.GetRawText(), [&] {
      std::u16string escaped;
      // Adds the escape that the raw text carries, so that the cases can be listed without it.
      for (char16_t u : c.Reading) escaped += u == u'"' ? std::u16string(u"\\\"") : std::u16string(1, u);
      return escaped + u"\r\n";
    }()) << WideToUTF8(c.Visual);
  }
  // Each width stays with its letter.
  TPDFTextFunnel funnel;
  funnel.SetOutputWidths(true);
  // From left to right the letters are 1, 2 and 3 wide (0 to 1, 1 to 3, 3 to the end at 6).
  // Written from the right end the widths must turn round with them, to 3,2,1.
  const std::vector<double> dx = {0, 1, 3};
  funnel.AddText(kIdentity, u"\u05D0\u05D1\u05D2", "#000000", "F", 10, 0, 0, 6, 10, dx);
  const std::string csv = CSV(funnel);
  // The font's quote opens the line with no comma before it, so the first comma followed by a
  // quote is the one in front of the text.
  EXPECT_EQ(csv.substr(csv.find(",\"") + 1), WideToUTF8(u"\"\u05D2\u05D1\u05D0\"\r\n3,2,1\r\n"));
}

// No blocks give an empty string in each of the three forms, not a lone line end.
TEST(TextFunnelCSV, EmptyFunnelWritesNothing) {
  TPDFTextFunnel funnel;
  EXPECT_EQ(funnel.GetCSV(), u"");
  EXPECT_EQ(funnel.GetRawText(), u"");
  funnel.SetTokenAdjacency();
  EXPECT_EQ(funnel.CreateTextLines(), u"");
}

// Sorting acts when the text is written, so switching it on after the runs were added is enough.
// "right" and "left" share their height, and x 100 against 300 decides between them.
TEST(TextFunnelCSV, SortBlocksByTopThenLeft) {
  TPDFTextFunnel funnel;
  funnel.SetPageHeight(800);
  Add(funnel, {u"low", 0, 100});
  Add(funnel, {u"right", 300, 700});
  Add(funnel, {u"left", 100, 700});
  EXPECT_EQ(WideToUTF8(funnel.GetRawText()), "low\r\nright\r\nleft\r\n");
  funnel.SetSortBlocks(true);
  EXPECT_EQ(WideToUTF8(funnel.GetRawText()), "left\r\nright\r\nlow\r\n");
}

// The gap is the run's start less the block's end. With WordGap 0.7 a gap of 1.5 (18 to 19.5)
// joins directly and one of 3.3 (30 to 33.3) through a space; with 1.4 the same 3.3 (12 to 15.3)
// joins directly. A gap of 12.1 is more than the size of 12 and starts a block.
TEST(TextFunnelJoin, RunsOnOneLine) {
  struct Case {
    const char* Name;
    std::vector<TestRun> Runs;
    std::vector<std::u16string> Blocks;
    bool SplitWords = false;
    bool IgnoreFont = false, IgnoreColor = false, IgnoreBlocks = false;
    // Set on every funnel below, so a case that does not give it runs at 0.7 whatever value a
    // funnel starts with.
    double WordGap = 0.7;
  };
  // Doubles coordinates, so a run at X 6 lands at 12, just where "ab" ends. Position would allow
  // the join, and only the differing matrix prevents it.
  const TPDFXForm scaled{2, 0, 0, 2, 0, 0};
  const std::vector<Case> cases = {
      {"adjacent runs join directly", {{u"Hel", 0, 0}, {u"lo", 18, 0}}, {u"Hello"}},
      {"a blank width apart joins through a space", {{u"Hello", 0, 0}, {u"world", 33.3, 0}}, {u"Hello world"}},
      {"split words start a block at a word gap", {{u"Hello", 0, 0}, {u"world", 33.3, 0}}, {u"Hello", u"world"}, true},
      {"split words still join a direct continuation", {{u"Hel", 0, 0}, {u"lo", 19.5, 0}}, {u"Hello"}, true},
      {"a wider word gap joins directly",
       {{u"ab", 0, 0}, {u"cd", 15.3, 0}},
       {u"abcd"},
       false,
       false,
       false,
       false,
       1.4},
      {"two units above never joins", {{u"ab", 0, 0}, {u"cd", 12.5, 2.0}}, {u"ab", u"cd"}},
      {"just under two units above joins", {{u"ab", 0, 0}, {u"cd", 12.5, 1.99}}, {u"ab cd"}},
      {"further than the size does not join", {{u"ab", 0, 0}, {u"cd", 24.1, 0}}, {u"ab", u"cd"}},
      {"inside the block on its baseline joins in pass 1", {{u"abcdef", 0, 0}, {u"X", 6.5, 0}}, {u"abcdefX"}},
      {"size 0 never joins", {{u"ab", 0, 0, 0}, {u"cd", 12, 0, 0}}, {u"ab", u"cd"}},
      {"another font starts a block", {{u"ab", 0, 0}, {u"cd", 12, 0, 12, 6, "Times"}}, {u"ab", u"cd"}},
      {"ignore font joins", {{u"ab", 0, 0}, {u"cd", 12, 0, 12, 6, "Times"}}, {u"abcd"}, false, true},
      {"another colour starts a block", {{u"ab", 0, 0}, {u"cd", 12, 0, 12, 6, "Helvetica", "#FF0000"}}, {u"ab", u"cd"}},
      {"ignore colour joins",
       {{u"ab", 0, 0}, {u"cd", 12, 0, 12, 6, "Helvetica", "#FF0000"}},
       {u"abcd"},
       false,
       false,
       true},
      {"another matrix starts a block",
       {{u"ab", 0, 0}, {u"cd", 6, 0, 12, 6, "Helvetica", "#000000", scaled}},
       {u"ab", u"cd"}},
      {"ignore blocks joins",
       {{u"ab", 0, 0}, {u"cd", 6, 0, 12, 6, "Helvetica", "#000000", scaled}},
       {u"abcd"},
       false,
       false,
       false,
       true},
      {"a matrix met again after another joins its block",
       {{u"ab", 0, 0}, {u"zz", 0, 100, 12, 6, "Helvetica", "#000000", scaled}, {u"cd", 12, 0}},
       {u"abcd", u"zz"}},
      {"the matrix of the run before is not taken for the block's",
       {{u"ab", 0, 0},
        {u"zz", 0, 100, 12, 6, "Helvetica", "#000000", scaled},
        {u"cd", 6, 0, 12, 6, "Helvetica", "#000000", scaled}},
       {u"ab", u"zz", u"cd"}},
      {"the first block in arrival order wins",
       {{u"ab", 0, 0}, {u"zz", 0, 100}, {u"cd", 12, 0}, {u"ef", 24, 0}},
       {u"abcdef", u"zz"}},
  };
  for (const Case& c : cases) {
    TPDFTextFunnel funnel;
    // The switches come before the runs, because AddText decides on joining as each run arrives.
    funnel.SetSplitWords(c.SplitWords);
    funnel.SetIgnoreFont(c.IgnoreFont);
    funnel.SetIgnoreColor(c.IgnoreColor);
    funnel.SetIgnoreBlocks(c.IgnoreBlocks);
    funnel.SetWordGap(c.WordGap);
    for (const TestRun& r : c.Runs) Add(funnel, r);
    EXPECT_EQ(Texts(funnel), c.Blocks) << c.Name;
  }
}

// A run does not join a block across another block lying between them on the line: the joined
// block would cover it. Only blocks centred in the gap and sharing most of the line's height count.
TEST(TextFunnelJoin, NoJoinAcrossABlockBetween) {
  // In the first case "I" starts 8 after the end of "V", within the size of 12, and shares its
  // font, but "A " fills the gap from 4 to 12. In the third, "d" starts 14.5 after the end of "a",
  // within the size of 20, but "b" and "c" lie between; it goes to "c", which ends 2.5 before it.
  struct Case {
    const char* Name;
    std::vector<TestRun> Runs;
    std::vector<std::u16string> Blocks;
  };
  const std::string bold = "Times,Bold", regular = "Times", grey = "#808080";
  // Two near misses: the shadow's centre at 7 lies on "ab" itself, not in the gap from 12 to 19.
  // "xyzxyz" has its centre at 18, inside that gap, but its box from -10 to 2 shares only 2 of the
  // line's 12 units of height.
  const std::vector<Case> cases = {
      {"bold initials between regular text",
       {{u"V", 0, 0, 12, 4, bold},
        {u"A ", 4, 0, 12, 4, regular},
        {u"I", 12, 0, 12, 4, bold},
        {u"nformation", 16, 0, 12, 4, regular}},
       {u"V", u"A ", u"I", u"nformation"}},
      {"a raised footnote mark",
       {{u"stores", 0, 0}, {u"2", 36.5, 3, 8, 4}, {u". 45", 41, 0}},
       {u"stores", u"2", u". 45"}},
      {"a later partner past the block between takes the run",
       {{u"a", 0, 0, 20, 6, bold},
        {u"b", 6, 0, 20, 6, regular},
        {u"c", 12, 0, 20, 6, bold},
        {u"d", 20.5, 0, 20, 6, bold}},
       {u"a", u"b", u"cd"}},
      {"a shadow centred on the block does not separate",
       {{u"ab", 0, 0}, {u"ab", 1, -1, 12, 6, regular, grey}, {u"cd", 19, 0}},
       {u"ab cd", u"ab"}},
      {"the neighbouring line of tight text does not separate",
       {{u"ab", 0, 0}, {u"xyzxyz", 0, -10}, {u"cd", 19, 0}},
       {u"ab cd", u"xyzxyz"}},
      {"a block before the partner does not separate",
       {{u"x", 0, 0, 12, 6, regular}, {u"ab", 6, 0}, {u"cd", 25, 0}},
       {u"x", u"ab cd"}},
  };
  for (const Case& c : cases) {
    TPDFTextFunnel funnel;
    for (const TestRun& r : c.Runs) Add(funnel, r);
    EXPECT_EQ(Texts(funnel), c.Blocks) << c.Name;
  }
}

// Font, size and left corners stay those of the first run while the right corners come from the
// last, so the upper edge may slope: 12 at P4, 14 at P3. The right end is 25 + 2 * 6 = 37.
TEST(TextFunnelJoin, JoinedBlockKeepsFirstRunAndTakesLastEnd) {
  TPDFTextFunnel funnel;
  funnel.SetIgnoreFont(true);
  Add(funnel, {u"ab", 10, 0, 12, 6, "First"});
  Add(funnel, {u"cd", 25, 0, 14, 6, "Second"});
  const TPDFTextFunnelBlock b = funnel.GetBlock(0);
  EXPECT_EQ(b.Text, u"ab cd");
  EXPECT_EQ(b.FontName, "First");
  EXPECT_EQ(b.TextSize, 12);
  EXPECT_EQ(b.P1.X, 10);
  EXPECT_EQ(b.P2.X, 37);
  EXPECT_EQ(b.P3.Y, 14);
  EXPECT_EQ(b.P4.Y, 12);
  // The space starts where the block ended before the join.
  EXPECT_EQ(b.DXoffsets, (std::vector<double>{10, 16, 22, 25, 31}));
}

// A gap of 1.5 is too small to part words, so no space is put in. The "c" starts at 12, where the
// block ended, not at its own 13.5, so that the gap counts to its width: 19.5 - 12 = 7.5.
TEST(TextFunnelJoin, SplitWordsDirectJoinStartsAtBlockEnd) {
  TPDFTextFunnel funnel;
  funnel.SetSplitWords(true);
  Add(funnel, {u"ab", 0, 0});
  Add(funnel, {u"cd", 13.5, 0});
  EXPECT_EQ(funnel.GetBlock(0).DXoffsets, (std::vector<double>{0, 6, 12, 19.5}));
}

// The request holds for one started block and then lapses: "cd" at 12 would otherwise continue
// "ab", and "ef" joins "cd" as usual.
TEST(TextFunnelJoin, NextMatchFalseStartsOneBlock) {
  TPDFTextFunnel funnel;
  // Left, top, width and height, with the height reaching down: x 0 to 500 and y -100 to 100.
  funnel.SetArea(0, 100, 500, 200);
  Add(funnel, {u"ab", 0, 0});
  funnel.SetNextMatch(false);
  Add(funnel, {u"out", 600, 0});  // dropped by the area: the pending start stays
  Add(funnel, {u"cd", 12, 0});
  Add(funnel, {u"ef", 24, 0});
  EXPECT_EQ(Texts(funnel), (std::vector<std::u16string>{u"ab", u"cdef"}));
}

TEST(TextFunnelJoin, RotatedRunsKeepUserSpaceCorners) {
  TPDFTextFunnel funnel;
  // Takes (x, y) to (300 - y, 100 + x). The joined baseline ends at x 24, which lands on (300,
  // 124), and the upper right corner (24, 12) lands on (288, 124).
  const TPDFXForm up{0, 1, -1, 0, 300, 100};  // 90 degrees, origin at (300, 100)
  Add(funnel, {u"ab", 0, 0, 12, 6, "F", "#000000", up});
  Add(funnel, {u"cd", 12, 0, 12, 6, "F", "#000000", up});
  EXPECT_EQ(CSV(funnel), "\"F\",#000000,12,300,100,300,124,288,124,288,100,\"abcd\"\r\n");
  // The offsets use only the matrix's x scale, which is 0 here.
  EXPECT_EQ(funnel.GetBlock(0).DXoffsets, (std::vector<double>{300, 300, 300, 300}));
  // The matrix's first four numbers, 0, 1, -1 and 0, written without separators; the translation
  // is left out.
  EXPECT_EQ(funnel.GetBlock(0).MatDump, "01-10");
}

// Six lines 14 apart of six words each shown as a run of its own, 4 apart (a third of an em), from
// Left; the first word names the line (Mark and its number), the others are "abc".
void AddLines(TPDFTextFunnel& F, const std::u16string& Mark, double Left, double WordGap,
              const std::string& Font = "Helvetica") {
  // With Left 72 and a gap of 4 the words start at 72, 88, 110, 132, 154 and 176, and the line
  // ends at 194.
  for (int k = 0; k < 6; ++k) {
    double x = Left;
    for (int w = 0; w < 6; ++w) {
      // Adding to a char16_t gives an int, hence the cast. One digit is enough as k stays below
      // 10.
      const std::u16string word = w == 0 ? Mark + static_cast<char16_t>(u'0' + k) : u"abc";
      Add(F, {word, x, 700 - 14.0 * k, 12, 6, Font});
      x += 6 * static_cast<double>(word.size()) + WordGap;
    }
  }
}

// A run that continues a line through a space may stand in the next column. Once the page is
// complete, a gap lined up with its neighbours above and below and wider than the spaces around it
// parts the line again, as if the run had started a block of its own.
TEST(TextFunnelColumns, LinesArePartedAtTheGapBetweenTwoColumns) {
  TPDFTextFunnel funnel;
  // Otherwise the change to Times would keep the columns apart from the start, and there would be
  // no joined line to part.
  funnel.SetIgnoreFont(true);
  AddLines(funnel, u"L", 72, 4);
  // The left column's lines end at 194; the right column starts 10 further on, less than an em.
  AddLines(funnel, u"R", 204, 4, "Times");
  // The gap of 10 is under the size of 12, so at this point each right line has continued its left
  // line through a space.
  ASSERT_EQ(funnel.BlockCount(), 6);
  EXPECT_EQ(funnel.GetBlock(0).Text, u"L0 abc abc abc abc abc R0 abc abc abc abc abc");

  // The lines are parted here, not in AddText. The spaces of 4 inside each column stay; the
  // lined-up ones of 10 are cut.
  funnel.UpdateSList();
  std::vector<std::u16string> expected;
  for (const char16_t* mark : {u"L", u"R"})
    for (char16_t k = u'0'; k < u'6'; ++k) expected.push_back(mark + std::u16string(1, k) + u" abc abc abc abc abc");
  EXPECT_EQ(Texts(funnel), expected);
  const TPDFTextFunnelBlock left = funnel.GetBlock(0), right = funnel.GetBlock(6);
  EXPECT_EQ(left.P2.X, 194);
  EXPECT_EQ(left.P3.Y, 712);
  // The space at the cut goes together with its start, so text and starts stay equally long.
  EXPECT_EQ(left.DXoffsets.size(), left.Text.size());
  EXPECT_EQ(left.FontName, "Helvetica");
  EXPECT_EQ(right.P1.X, 204);
  EXPECT_EQ(right.P4.Y, 712);
  EXPECT_EQ(right.DXoffsets.front(), 204);
  // A joined block shows its first run's font, but a parted one has to get back the font its own
  // runs came with.
  EXPECT_EQ(right.FontName, "Times");
  // The parted blocks are found again: a run continuing a right column line joins it.
  Add(funnel, {u"z", 330, 700, 12, 6, "Times"});
  EXPECT_EQ(funnel.GetBlock(6).Text, u"R0 abc abc abc abc abc z");
  EXPECT_EQ(Texts(funnel).size(), 12u);
}

TEST(TextFunnelColumns, WideSpacesLinedUpPartNoLine) {
  // Every space of every line is as wide as the gap above; they all line up.
  TPDFTextFunnel funnel;
  // Lining up is not enough to part a line: the gap must also stand out from the other spaces
  // around it, and here they are all 10 wide.
  AddLines(funnel, u"L", 72, 10);
  funnel.UpdateSList();
  ASSERT_EQ(funnel.BlockCount(), 6);
  EXPECT_EQ(funnel.GetBlock(0).Text, u"L0 abc abc abc abc abc");
}

TEST(TextFunnelFilters, AreaAndClear) {
  TPDFTextFunnel funnel;
  funnel.SetArea(100, 500, 200, 100);  // x 100..300, y 400..500, edges included
  // The run's start point decides, not its box: "edge" starts on the corner and reaches out to 306
  // and 512 but is kept, while "left" starts at 99.9 and is dropped although it reaches into the
  // area.
  Add(funnel, {u"in", 100, 400});
  Add(funnel, {u"edge", 300, 500, 12, 6, "G"});
  Add(funnel, {u"left", 99.9, 450});
  Add(funnel, {u"below", 150, 399.9});
  EXPECT_EQ(Texts(funnel), (std::vector<std::u16string>{u"in", u"edge"}));
  // Clear removes the blocks but not the area, which still refuses "again" afterwards.
  funnel.Clear();
  EXPECT_EQ(funnel.BlockCount(), 0);
  Add(funnel, {u"again", 0, 0});
  Add(funnel, {u"kept", 200, 450});
  EXPECT_EQ(Texts(funnel), (std::vector<std::u16string>{u"kept"}));
}

TEST(TextFunnelFilters, Overlaps) {
  struct Case {
    const char* Name;
    // The filter also drops a run made of blanks alone, while " a" is kept with its leading blank.
    bool IgnoreOverlaps;
    std::vector<TestRun> Runs;
    std::vector<std::u16string> Blocks;
  };
  // "abcdef" covers x 0 to 36 and y 0 to 12. "xx" at (30, -6) has its centre at (36, 0), exactly
  // on the corner, and counts as covered; at (30.1, -6.1) the centre is just outside. In the last
  // case "T" starts 400 below the run and two blocks came after it, so looking only at near
  // baselines or recent blocks would miss it.
  const std::vector<Case> cases = {
      {"blanks kept without the filter", false, {{u"  ", 0, 0}}, {u"  "}},
      {"blanks dropped", true, {{u"  ", 0, 0}, {u" a", 100, 0}}, {u" a"}},
      {"centred on a block in another font", true, {{u"abcdef", 0, 0}, {u"x", 10, 2, 8, 6, "Other"}}, {u"abcdef"}},
      {"centre on the block's edge", true, {{u"abcdef", 0, 0}, {u"xx", 30, -6}}, {u"abcdef"}},
      {"centre outside", true, {{u"abcdef", 0, 0}, {u"xx", 30.1, -6.1, 12, 6, "G"}}, {u"abcdef", u"xx"}},
      {"kept without the filter", false, {{u"abcdef", 0, 0}, {u"x", 10, 2, 8, 6, "Other"}}, {u"abcdef", u"x"}},
      // A tall block far below the run still covers it.
      {"tall block",
       true,
       {{u"T", 0, 0, 500, 100}, {u"a", 300, 10}, {u"b", 300, 20}, {u"x", 50, 400}},
       {u"T", u"a", u"b"}},
  };
  for (const Case& c : cases) {
    TPDFTextFunnel funnel;
    funnel.SetIgnoreOverlaps(c.IgnoreOverlaps);
    for (const TestRun& r : c.Runs) Add(funnel, r);
    EXPECT_EQ(Texts(funnel), c.Blocks) << c.Name;
  }
}

// The setting makes no difference here: equal runs at the same place stay two blocks, and the
// second does not join the first either.
TEST(TextFunnelFilters, DuplicatesAreKept) {
  for (const bool ignore : {false, true}) {
    TPDFTextFunnel funnel;
    funnel.SetIgnoreDuplicates(ignore);
    Add(funnel, {u"same text", 0, 0});
    Add(funnel, {u"same text", 0, 0});
    EXPECT_EQ(funnel.BlockCount(), 2);
  }
}

TEST(TextFunnelHostile, ShortDXAndNonFiniteValues) {
  TPDFTextFunnel funnel;
  funnel.SetOutputWidths(true);
  // Missing starts repeat the last one given, so 5, 8 becomes 5, 8, 8, 8; with none given they all
  // take the run's X.
  const std::vector<double> shortDX = {5, 8};
  funnel.AddText(kIdentity, u"abcd", "#000000", "F", 10, 5, 0, 20, 10, shortDX);
  funnel.AddText(kIdentity, u"xy", "#000000", "F", 10, 100, 50, 10, 10, {});
  EXPECT_EQ(funnel.GetBlock(0).DXoffsets, (std::vector<double>{5, 8, 8, 8}));
  EXPECT_EQ(funnel.GetBlock(1).DXoffsets, (std::vector<double>{100, 100}));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> dx = {0};
  funnel.AddText(kIdentity, u"n", "#000000", "F", 10, nan, 0, 5, 10, dx);
  funnel.AddText(kIdentity, u"n", "#000000", "F", 10, 0, 0, inf, 10, dx);
  funnel.AddText(kIdentity, u"n", "#000000", "F", nan, 0, 0, 5, 10, dx);
  funnel.AddText({inf, 0, 0, 1, 0, 0}, u"n", "#000000", "F", 10, 0, 0, 5, 10, dx);
  // Each number is finite by itself, but 1e308 * 1 + 1e308 exceeds the range of a double, so the
  // result has to be checked too and not just the input.
  funnel.AddText({1e308, 0, 0, 1, 1e308, 0}, u"n", "#000000", "F", 10, 1, 0, 5, 10, dx);
  const std::vector<double> nanDX = {0, nan};
  funnel.AddText(kIdentity, u"nn", "#000000", "F", 10, 0, 0, 5, 10, nanDX);
  funnel.AddText(kIdentity, u"", "#000000", "F", 10, 0, 0, 5, 10, dx);
  // Only the first two runs count. A non-finite position, width, size, matrix or character start
  // drops the run, and so does empty text.
  EXPECT_EQ(funnel.BlockCount(), 2);
  // The widths follow from the repeated starts: 8 - 5 = 3, then 0 and 0, then 25 - 8 = 17 for the
  // last character.
  EXPECT_EQ(CSV(funnel),
            "\"F\",#000000,10,5,0,25,0,25,10,5,10,\"abcd\"\r\n3,0,0,17\r\n"
            "\"F\",#000000,10,100,50,110,50,110,60,100,60,\"xy\"\r\n0,10\r\n");
}

TEST(TextFunnelHostile, HugeCoordinatesStayBounded) {
  TPDFTextFunnel funnel;
  funnel.SetPageWidth(1e12);
  funnel.SetPageHeight(1e300);
  Add(funnel, {u"far", 1e300, -1e300});
  Add(funnel, {u"near", 10, 1e300 - 1e290});
  // From far left to far right: its width and centre still fit.
  Add(funnel, {u"wide", -1e300, 5, 1e301, 1e301});
  funnel.UpdateSList();
  // Edges are held within plus and minus 2^29, so a width from one limit to the other is 2^30 and
  // still fits a 32-bit integer.
  EXPECT_EQ(funnel.TextBlock(0)->Left, 1 << 29);
  EXPECT_EQ(funnel.TextBlock(2)->Width, 1 << 30);
  // The index is one past the three blocks and gives null.
  EXPECT_EQ(funnel.TextBlock(3), nullptr);
  funnel.SetTokenAdjacency();
  const std::u16string layout = funnel.CreateTextLines();
  // Drawn to scale, such distances would ask for a boundless number of blanks and empty lines. The
  // bound must not cost the text itself, hence the search for "near".
  EXPECT_LT(layout.size(), 1000000u);
  EXPECT_NE(layout.find(u"near"), std::u16string::npos);
}

// Runs that never join: on separate rows, and many on one baseline that differ in colour. Either
// way a run meets a bounded number of blocks.
TEST(TextFunnelHostile, ManyRunsStayLinear) {
  TPDFTextFunnel rows;
  for (int i = 0; i < 50000; ++i) Add(rows, {u"ab", 0, i * 20.0});
  EXPECT_EQ(rows.BlockCount(), 50000);

  TPDFTextFunnel line;
  line.SetIgnoreOverlaps(true);
  // Each run ends 1 before the next, which has the other colour. The nearest earlier run of its
  // own colour ends 14 before it, more than the size of 12, so none join; no centre falls on
  // another run, so the overlap filter keeps them all.
  for (int i = 0; i < 20000; ++i) Add(line, {u"ab", i * 13.0, 0, 12, 6, "F", i % 2 ? "#000000" : "#FFFFFF"});
  EXPECT_EQ(line.BlockCount(), 20000);
  const std::u16string csv = line.GetCSV();
  // One line end per block, since the text here holds none.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), u'\n'), 20000);

  // Lines of words joined through spaces, each gap judged against the lines around it.
  TPDFTextFunnel page;
  // Words 12 wide every 16 leave gaps of 4, so each row becomes one block. The gaps all line up
  // but are equally wide, so UpdateSList looks at them all and parts none.
  for (int i = 0; i < 5000; ++i)
    for (int w = 0; w < 20; ++w) Add(page, {u"ab", w * 16.0, i * 14.0});
  EXPECT_EQ(page.BlockCount(), 5000);
  page.UpdateSList();
  EXPECT_EQ(page.BlockCount(), 5000);
}

TEST(TextFunnelEdges, RoundedEdgesAndCentres) {
  TPDFTextFunnel funnel;
  // P1 (2.5, 10), P3 (8.5, 22): halves go to the even neighbour.
  funnel.AddText(kIdentity, u"a", "#000000", "F", 12, 2.5, 10, 6, 12, std::vector<double>{2.5});
  funnel.UpdateSList();
  const TPDFTextFunnelBlock& b = *funnel.TextBlock(0);
  EXPECT_EQ(b.Left, 2);
  EXPECT_EQ(b.Right, 8);
  // Edges are measured down from the page height, so Top is the smaller number: 0 - 22 and 0 - 10.
  EXPECT_EQ(b.Top, -22);  // page height left at 0
  EXPECT_EQ(b.Bottom, -10);
  EXPECT_EQ(b.Width, 6);
  EXPECT_EQ(b.Height, 12);
  EXPECT_EQ(b.VCentre, -16);
  // Taken from the rounded edges, (2 + 8) / 2 = 5; the exact centre of 5.5 would have been rounded
  // to 6.
  EXPECT_EQ(b.HCentre, 5);
}

TEST(TextFunnelArea, TextAndImagesInArea) {
  TPDFTextFunnel funnel;
  Add(funnel, {u"inside", 10, 10});
  Add(funnel, {u"crossing", 90, 50});
  TZadevOREStringList list;
  // Without the last argument set, a block must lie wholly inside: "crossing" runs from 90 to 138
  // and is left out at 100.
  funnel.GetTextInArea(0, 100, 100, 100, list, false);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetString(0), "inside");
  funnel.GetTextInArea(0, 100, 100, 100, list, true);
  // The list still held one entry before this call; 2 and not 3 shows that each call starts it
  // afresh.
  EXPECT_EQ(list.Count(), 2);

  funnel.AddImage({"/Im1", "5 0 R", {10, 20}, {40.126, 20}, {40.126, 60}, {10, 60}});
  funnel.GetImagesInArea(0, 100, 100, 100, list, false);
  ASSERT_EQ(list.Count(), 1);
  // The name without its slash, then x, y, width and height. The width 40.126 - 10 is rounded to
  // two decimals here, not four as in the CSV.
  EXPECT_EQ(list.GetString(0), "Im1 10 20 30.13 40");
}

TEST(TextFunnelLayout, RowsAndColumns) {
  // Width stands apart from the text because the layout works from the box: "abcd" in 10 units
  // covers two columns but needs four, which is what pushes later text to the right.
  struct Block {
    std::u16string Text;
    double X, Y, Width, Height;
  };
  struct Case {
    const char* Name;
    std::vector<Block> Blocks;
    const char* Layout;
  };
  // Page height 100: Top = 100 - upper y. Rows of 8 units, columns of 5.
  const std::vector<Case> cases = {
      {"a block at left 0 starts in the second column", {{u"ab", 0, 88, 10, 8}}, " ab\r\n"},
      {"a row of two chained blocks", {{u"ab", 0, 88, 10, 8}, {u"cd", 50, 88, 10, 8}}, " ab        cd\r\n"},
      {"touching blocks pushed past the left text", {{u"abcd", 0, 88, 10, 8}, {u"ef", 11, 88, 10, 8}}, " abcd ef\r\n"},
      {"a gap pushes one blank column further", {{u"abcd", 0, 88, 10, 8}, {u"ef", 20, 88, 10, 8}}, " abcd  ef\r\n"},
      {"overlapping blocks are not chained",
       {{u"abcdef", 0, 88, 30, 8}, {u"xy", 25, 88, 10, 8}},
       " abcdef\r\n      xy\r\n"},
      {"one empty row between leaves no empty line", {{u"a", 0, 84, 5, 8}, {u"b", 0, 68, 5, 8}}, " a\r\n b\r\n"},
      {"two empty rows leave one", {{u"a", 0, 84, 5, 8}, {u"b", 0, 60, 5, 8}}, " a\r\n\r\n b\r\n"},
      {"three empty rows leave two", {{u"a", 0, 84, 5, 8}, {u"b", 0, 52, 5, 8}}, " a\r\n\r\n\r\n b\r\n"},
      // 176 tall: no anchor, but it joins the row whose centre is nearest.
      {"a tall block joins the nearest row", {{u"ab", 0, 88, 10, 8}, {u"T", 30, -70, 5, 176}}, " ab    T\r\n"},
  };
  for (const Case& c : cases) {
    TPDFTextFunnel funnel;
    funnel.SetPageWidth(100);
    funnel.SetPageHeight(100);
    funnel.SetIgnoreFont(true);
    for (const Block& b : c.Blocks) {
      std::vector<double> dx(b.Text.size(), b.X);
      // Asked for again before every block, as it lapses after one. Without it "abcd" ending at 10
      // and "ef" at 11 would join into one block before any layout.
      funnel.SetNextMatch(false);
      funnel.AddText(kIdentity, b.Text, "#000000", "F", 8, b.X, b.Y, b.Width, b.Height, dx);
    }
    funnel.SetTokenAdjacency();
    EXPECT_EQ(WideToUTF8(funnel.CreateTextLines()), c.Layout) << c.Name;
  }
}

// The order built by SetTokenAdjacency covers the blocks of that moment. Once AddText has run, a
// lookup gives null and the layout is empty instead of lacking the new block, so the order must be
// built after the last run.
TEST(TextFunnelLayout, ListOrderIsStaleAfterAddText) {
  TPDFTextFunnel funnel;
  Add(funnel, {u"ab", 0, 0});
  funnel.SetTokenAdjacency();
  Add(funnel, {u"cd", 0, 300});
  EXPECT_EQ(funnel.TextBlock(0), nullptr);
  EXPECT_EQ(funnel.CreateTextLines(), u"");
}

#include "docengine/text_wrap.h"

#include <gtest/gtest.h>

#include <vector>

namespace de {
namespace {

// Every character is 10 pixels wide, a blank 5, CR and LF nothing.
double FixedWidth(const std::u16string& Text) {
  double w = 0;
  for (char16_t c : Text) w += c == u' ' ? 5 : (c == u'\r' || c == u'\n') ? 0 : 10;
  return w;
}

using Lines = std::vector<std::u16string>;

TWideStrings ToWide(const Lines& From) {
  TWideStrings to;
  for (const std::u16string& line : From) to.Add(line);
  return to;
}

Lines FromWide(const TWideStrings& From) {
  Lines to;
  for (int32_t i = 0; i < From.Count(); ++i) to.push_back(From.Strings(i));
  return to;
}

// Wraps into a copy of Before; the lines afterwards and the result.
std::pair<Lines, int32_t> Wrap(const std::u16string& Text, const Lines& Before, double Width, double FirstWidth,
                               bool AutoAdjust = false, double PenWidth = 0) {
  TWideStrings wide = ToWide(Before);
  int32_t result = WrapTextLines(Text, wide, Width, FirstWidth, AutoAdjust, PenWidth, FixedWidth);
  return {FromWide(wide), result};
}

TEST(WrapText, BreaksWordsIntoLines) {
  struct Case {
    const char16_t* Text;
    double Width;
    double FirstWidth;
    Lines Before;
    Lines Expected;
    int32_t Result;
  };
  const Case cases[] = {
      // the first word with its blank fills the line exactly
      {u"ab cd", 25, 25, {}, {u"ab ", u"cd"}, 25},
      {u"ab cd", 45, 45, {}, {u"ab cd"}, 45},
      // a narrower first line
      {u"ab cd ef", 50, 25, {}, {u"ab ", u"cd ef"}, 50},
      // a word wider than a line is broken into fitting pieces
      {u"abcdefg", 30, 30, {}, {u"abc", u"def", u"g"}, 30},
      {u"x abcdefg", 30, 30, {}, {u"x ", u"abc", u"def", u"g"}, 30},
      // not even one character fits: the text is dropped from there on
      {u"ab cd", 8, 8, {}, {}, 8},
      // line breaks: CR LF, lone LF and lone CR; a final one leaves no empty line
      {u"ab\r\ncd\r\n", 100, 100, {}, {u"ab\r\n", u"cd\r\n"}, 100},
      {u"ab\ncd\ref", 100, 100, {}, {u"ab\r\n", u"cd\r\n", u"ef"}, 100},
      {u"ab\r\n\r\ncd", 100, 100, {}, {u"ab\r\n", u"\r\n", u"cd"}, 100},
      {u"\r\nab", 100, 100, {}, {u"\r\n", u"ab"}, 100},
      // a long word after a line break does not leave an empty line
      {u"a\r\nabcdefg", 30, 30, {}, {u"a\r\n", u"abc", u"def", u"g"}, 30},
      // two blanks in a row: the second one is a word of its own
      {u"ab  cd", 100, 100, {}, {u"ab  cd"}, 100},
      // appending: the first word continues the last line when it fits
      {u"cd ef", 50, 50, {u"ab "}, {u"ab cd ", u"ef"}, 50},
      {u"cd", 40, 40, {u"x", u"abc "}, {u"x", u"abc ", u"cd"}, 40},
      // the result is the width rounded half to even
      {u"ab", 24.5, 24.5, {}, {u"ab"}, 24},
      {u"ab", 25.5, 25.5, {}, {u"ab"}, 26},
  };
  for (const Case& c : cases) {
    auto [after, result] = Wrap(c.Text, c.Before, c.Width, c.FirstWidth);
    EXPECT_EQ(result, c.Result) << "case " << (&c - cases);
    EXPECT_EQ(after, c.Expected) << "case " << (&c - cases);
  }
}

TEST(WrapText, ZeroWidthLeavesLinesAlone) {
  EXPECT_EQ(Wrap(u"ab cd", {u"keep", u""}, 0, 100), std::make_pair(Lines{u"keep", u""}, 0));
  EXPECT_EQ(Wrap(u"ab cd", {u"keep", u""}, -3, 100), std::make_pair(Lines{u"keep", u""}, -3));
}

TEST(WrapText, SingleLineModeGivesTheNeededWidth) {
  // 3 letters, one blank, twice a pen of 1.5
  EXPECT_EQ(Wrap(u"a b", {u"old", u"lines"}, 10, 10, true, 1.5), std::make_pair(Lines{u"a b"}, 33));
  EXPECT_EQ(Wrap(u"", {u"old"}, 10, 10, true), std::make_pair(Lines{}, 5));
}

TEST(WrapText, NeverSplitsASurrogatePair) {
  EXPECT_EQ(Wrap(u"a\U0001F600b", {}, 20, 20).first, (Lines{u"a", u"\U0001F600", u"b"}));
}

struct Placed {
  double X;
  double Y;
  bool operator==(const Placed&) const = default;
};

std::vector<Placed> Sorted(std::vector<Placed> Items, bool NoSorting, double YFactor) {
  SortTextItemList(
      Items, NoSorting, YFactor, [](const Placed& P) { return P.X; }, [](const Placed& P) { return P.Y; });
  return Items;
}

TEST(SortTextItems, ReadingOrder) {
  struct Case {
    std::vector<Placed> Items;
    bool NoSorting;
    double YFactor;
    std::vector<Placed> Expected;
  };
  const Case cases[] = {
      {{{50, 10}, {10, 10}, {5, 20}}, false, 1, {{10, 10}, {50, 10}, {5, 20}}},
      {{{5, 20}, {50, 10}, {10, 10}}, true, 1, {{5, 20}, {10, 10}, {50, 10}}},
      // without a Y factor equal lines keep their order; the Y sort is stable
      {{{50, 10}, {10, 10}, {5, 20}}, false, 0, {{50, 10}, {10, 10}, {5, 20}}},
      {{{5, 20}, {7, 10}, {3, 10}}, false, 0, {{7, 10}, {3, 10}, {5, 20}}},
      // close but unequal Ys are not reordered by X
      {{{50, 10}, {10, 10.5}}, false, 1, {{50, 10}, {10, 10.5}}},
      // a whole line in reverse
      {{{30, 0}, {20, 0}, {10, 0}, {0, 0}}, false, 1, {{0, 0}, {10, 0}, {20, 0}, {30, 0}}},
      // the first item is compared with -YFactor
      {{{5, -2}, {1, -2}}, true, 2, {{1, -2}, {5, -2}}},
      {{}, false, 1, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sorted(c.Items, c.NoSorting, c.YFactor), c.Expected) << "case " << (&c - cases);
  }
}

}  // namespace
}  // namespace de

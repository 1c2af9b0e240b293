/*
 * Checks the engine's shared helpers: unit factors, string searches and edits, text justification,
 * character set lookup, the wide string list and the big-endian memory stream. Each test builds
 * its own objects, so no state passes between them, but inside the list and stream tests the calls
 * build on one another and their order matters. The font tests skip themselves where the machine
 * has no suitable font.
 */
#include "docengine/utilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "docengine/base_component.h"

namespace de {
namespace {

TEST(UnitConversionFactor, ScreenPixelsPerUnitAt96PixelsPerInch) {
  struct Case {
    TdeUnitType Unit;
    double Factor;
  };
  // The last row casts a number outside the named units and expects the pixel factor of 1. Twips
  // are a twentieth of a point, so their factor is 0.05 * 96 / 72.
  const Case cases[] = {
      {TdeUnitType::muPixels, 1.0},         {TdeUnitType::muInches, 96.0},
      {TdeUnitType::muMM, 3.77952},  // 2.83464 points per mm, not 72 / 25.4
      {TdeUnitType::muPoints, 96.0 / 72.0}, {TdeUnitType::muTwips, 0.05 * 96.0 / 72.0},
      {static_cast<TdeUnitType>(7), 1.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(UnitConversionFactor(c.Unit), c.Factor) << static_cast<int>(c.Unit);
  EXPECT_DOUBLE_EQ(PointsToScreenPixels(72.0), ScreenPixelsPerInch);
  EXPECT_DOUBLE_EQ(ScreenPixelsToPoints(ScreenPixelsPerInch), 72.0);
}

TEST(StringHelpers, PositionsReversalsAndExtensions) {
  // Positions count from 1 and 0 means not found. In xabyab the matches start at 2 and 5, so a
  // search from 3 skips the first; an empty pattern is not found at all.
  EXPECT_EQ(PosFrom(u"ab", u"xabyab", 1), 2);
  EXPECT_EQ(PosFrom(u"ab", u"xabyab", 3), 5);
  EXPECT_EQ(PosFrom(u"ab", u"xabyab", 6), 0);
  EXPECT_EQ(PosFrom(u"", u"xab", 1), 0);
  EXPECT_EQ(ReverseHexPairs("0A1B2C"), "2C1B0A");
  // Pairs are taken from the end, DE then BC, and the odd leading A is dropped.
  EXPECT_EQ(ReverseHexPairs("ABCDE"), "DEBC");
  EXPECT_EQ(ReverseString(u"abc"), u"cba");
  EXPECT_EQ(TrimTrailingCRLF("ab\r\n"), "ab");
  // A lone LF is kept, unlike the CR LF pair above.
  EXPECT_EQ(TrimTrailingCRLF("\n"), "\n");
  // The result is the position just after the extension: the blank at 16 here, one past the last
  // character in the next case. A dot in a directory name does not count.
  EXPECT_EQ(ExtensionEndPos(u"C:\\dir\\file.pdf /p"), 16);
  EXPECT_EQ(ExtensionEndPos(u"C:\\dir\\file.pdf"), 16);
  EXPECT_EQ(ExtensionEndPos(u"C:\\dir.x\\file"), 0);
  EXPECT_EQ(ExtensionEndPos(u""), 1);
  EXPECT_EQ(ReplaceAllIgnoreCase(u"Page PAGE page", u"page", u"#"), u"# # #");
  // Case is folded beyond ASCII here, unlike in the list's IndexOfIgnoreCase.
  EXPECT_EQ(ReplaceAllIgnoreCase(u"a\u00e4b", u"\u00c4", u"-"), u"a-b");
  EXPECT_EQ(ReplaceAllIgnoreCase(u"abc", u"", u"-"), u"abc");
}

TEST(JustifyText, SpreadsBlanksOverGapsLaterGapsTakingTheRemainder) {
  platform::TFont font;
  font.Name = "Liberation Mono";
  font.SetHeight(-20);
  const int32_t blank = ScreenTextExtent(u" ", font).cx;
  if (blank == 0) GTEST_SKIP() << "no font installed";
  const double ab = ScreenTextExtent(u"ab", font).cx;
  // Text without blanks is spread between its letters.
  EXPECT_EQ(JustifyText(u"ab", font, ab + 3 * blank), u"a   b");
  const double words = ScreenTextExtent(u"a b c", font).cx;
  // Five blanks over two gaps give 2 and 3 more, so the gaps grow from one blank to 3 and 4.
  EXPECT_EQ(JustifyText(u"a b c", font, words + 5 * blank), u"a   b    c");
  EXPECT_EQ(JustifyText(u"a b c", font, 1.0), u"a b c");
  EXPECT_EQ(JustifyText(u"", font, 100.0), u"");
}

// The installed Latin substitute serves the Western character set; a face not
// installed, or one longer than a face name can be, serves none.
TEST(GetFontCharsets, CharacterSetsOfAnInstalledFace) {
  std::vector<int32_t> sets;
  GetFontCharsets(u"Liberation Sans", sets);
  if (sets.empty()) GTEST_SKIP() << "Liberation Sans is not installed";
  EXPECT_NE(std::find(sets.begin(), sets.end(), 0), sets.end());
  EXPECT_EQ(std::find(sets.begin(), sets.end(), 1), sets.end()) << "the default set is never listed";
  const size_t count = sets.size();
  // The vector still holds the first call's sets, so this shows that a repeated call adds no
  // duplicates.
  GetFontCharsets(u"Liberation Sans", sets);
  EXPECT_EQ(sets.size(), count) << "each set once";
  std::vector<int32_t> none;
  GetFontCharsets(u"No Such Face Installed", none);
  GetFontCharsets(std::u16string(4096, u'x'), none);
  EXPECT_TRUE(none.empty());
}

TEST(TWideStrings, LinesOfText) {
  struct Case {
    std::u16string Text;
    std::vector<std::u16string> Lines;
  };
  // U+010D and U+300D have the low byte 0x0D, so they would split the line if only that byte were
  // compared with CR. The explicit length keeps the NUL in the string, and the text ends there.
  const Case cases[] = {
      {u"a\r\nb\rc\n", {u"a", u"b", u"c"}},
      {u"a\r\n\r\n", {u"a", u""}},
      {u"x\u010dy\u300dz", {u"x\u010dy\u300dz"}},
      {std::u16string(u"ab\0cd", 5), {u"ab"}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    TWideStrings list;
    list.SetTextStr(c.Text);
    ASSERT_EQ(list.Count(), static_cast<int32_t>(c.Lines.size()));
    for (size_t i = 0; i < c.Lines.size(); ++i) EXPECT_EQ(list.Strings(static_cast<int32_t>(i)), c.Lines[i]);
  }
}

TEST(TWideStrings, QuietIndexesAndSearches) {
  TWideStrings list;
  list.Add(u"abc");
  list.Add(u"\u00c4");
  // An index equal to the count appends; 4 and -1 below lie outside the list and change nothing.
  list.Insert(2, u"end");
  list.Insert(4, u"x");
  list.Insert(-1, u"x");
  list.Insert(0, u"first");
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Strings(0), u"first");
  EXPECT_EQ(list.Strings(3), u"end");
  EXPECT_EQ(list.Strings(9), u"");
  EXPECT_EQ(list.IndexOfIgnoreCase(u"ABC"), 1);
  EXPECT_EQ(list.IndexOfIgnoreCase(u"\u00e4"), -1);
  EXPECT_EQ(list.IndexOf(u"ABC"), -1);
  // The list holds four lines, so index 4 appends a fifth, while 6 leaves a gap and is ignored.
  // Deleting the first line then moves the new one to index 3.
  list.SetStrings(4, u"appended");
  list.SetStrings(6, u"ignored");
  list.Delete(7);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Strings(3), u"appended");
}

TEST(TWideStrings, LoadsLittleEndianText) {
  // The explicit length of 10 keeps the zero bytes, and the literal is split so that the hex
  // escape does not swallow the a. The byte order mark stays in the first line as U+FEFF.
  platform::TMemoryStream stream;
  // clang-format off
  stream.LoadFromString(std::string("\xFF\xFE" "a\0\r\0\n\0b\0", 10));
  // clang-format on
  TWideStrings list;
  list.LoadFromStream(stream);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Strings(0), u"\uFEFFa");
  EXPECT_EQ(list.Strings(1), u"b");
}

TEST(TdeExtMemStream, BigEndianNumbersAndPadding) {
  TdeExtMemStream stream;
  stream.WriteULong(258);
  stream.WriteByte(0xFF);
  stream.WriteByte(0xFE);
  EXPECT_EQ(stream.Data(), std::string("\0\0\1\2\xFF\xFE", 6));
  stream.SetPosition(4);
  // The same bytes FF FE read as -2 signed and 65534 unsigned.
  EXPECT_EQ(stream.ReadShort(), -2);
  stream.SetPosition(4);
  EXPECT_EQ(stream.ReadUShort(), 65534);
  // Six bytes grow to eight, a pad of 2; padding again adds nothing and resets the pad size to 0.
  stream.PadTo4Bytes();
  EXPECT_EQ(stream.GetSize(), 8);
  EXPECT_EQ(stream.PadSize(), 2);
  stream.PadTo4Bytes();
  EXPECT_EQ(stream.PadSize(), 0);
  // The move stops at the start and returns the distance really covered, -8 from the end of the
  // padded data, so the next read begins at byte 0.
  EXPECT_EQ(stream.SkipBytes(-100), -8);
  EXPECT_EQ(stream.ReadString(3), std::string("\0\0\1", 3));
}

TEST(TdeBaseComponent, AboutAndVersionStayEmpty) {
  TdeBaseComponent component;
  // The setters accept a value but the getters still return an empty string.
  component.SetAbout("x");
  component.SetVersion("1");
  EXPECT_EQ(component.About(), "");
  EXPECT_EQ(component.Version(), "");
}

}  // namespace
}  // namespace de

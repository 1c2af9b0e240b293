/*
 * Checks the functions that turn UTF-16 text, font names, code pages and numbers into RTF, and the
 * step from RTF text to bytes. They are called directly, without an engine or a document, so the
 * cases don't depend on each other.
 */
#include "docengine/rtf_text.h"

#include <gtest/gtest.h>

#include <string>

namespace de {
namespace {

TEST(RTFText, EscapeTextDoublesBackslashesAndEscapesBraces) {
  EXPECT_EQ(EscapeText(u"a\\{b}"), u"a\\\\\\{b\\}");
  EXPECT_EQ(EscapeText(u"\u00E9\u0101"), u"\u00E9\u0101");
  // The explicit length carries the text past its null character, which is dropped here;
  // EscapeUnicodeText below ends the text there instead.
  EXPECT_EQ(EscapeText(std::u16string(u"a\0\u0001\tb\r\n", 7)), u"a\\tab b");
}

TEST(RTFText, EscapeUnicodeTextWritesUnitsFrom256AsEscapes) {
  struct Case {
    std::u16string In;
    std::u16string Out;
  };
  // Escapes hold signed 16-bit numbers, so units from 0x8000 have 65536 taken off: 0xFF01 is 65281
  // - 65536 = -255. Characters above U+FFFF give two escapes, one for each surrogate.
  const Case cases[] = {
      {u"\u00E9", u"\u00E9"},
      {u"\u00FF", u"\u00FF"},
      {u"\u0100", u"\\u256?"},
      {u"\u0101", u"\\u257?"},
      {u"\u4E2D", u"\\u20013?"},
      {u"\u7FFF", u"\\u32767?"},
      {u"\u8000", u"\\u-32768?"},
      {u"\uFF01", u"\\u-255?"},
      {u"\U0001F600", u"\\u-10179?\\u-8704?"},
      {u"\U0002555B", u"\\u-10155?\\u-8869?"},
      // A surrogate without its partner stands for no character: U+FFFD.
      {u"a\xD855", u"a\\u-3?"},
      {u"\xDD5B"
       u"b",
       u"\\u-3?b"},
      {u"\xD855x\xDD5B\xD855", u"\\u-3?x\\u-3?\\u-3?"},
      {u"a{b}\\", u"a\\{b\\}\\\\"},
      {std::u16string(u"ab\0cd", 5), u"ab"},
      // Control characters: a tab as its keyword, the others dropped.
      {u"a\u0001b\tc\r\n\u001F", u"ab\\tab c"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeUnicodeText(c.In), c.Out);
}

TEST(RTFText, FontNamesCharsetsAndBytes) {
  // A bare semicolon would end the name in the font table, so it is written as a hex escape.
  EXPECT_EQ(EscapeFontName(u"A;b{c}\\d"), u"A\\'3bb\\{c\\}\\\\d");
  EXPECT_EQ(EscapeFontName(u"A\tB\u0001"), u"AB");
  EXPECT_EQ(CharsetOfCodePage(1252), 0);
  EXPECT_EQ(CharsetOfCodePage(1251), 204);
  EXPECT_EQ(CharsetOfCodePage(1200), 0);
  EXPECT_EQ(CharsetOfCodePage(437), 0);
  EXPECT_EQ(IntToRTF(-32768), u"-32768");
  // The euro sign becomes 0x80, its place in code page 1252, not a cut-off 0x20AC.
  EXPECT_EQ(RTFToBytes(u"\u00E9\u20AC"), "\xE9\x80");
}

}  // namespace
}  // namespace de

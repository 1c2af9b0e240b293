/*
 * Checks the conversions between UTF-8, UTF-16 and UCS-2, then the separate ones for file names
 * and paths. The transcoders take numeric modes. For errors, 0 fails with no converted text, 1
 * fails but keeps what came before, 2 skips the item, 3 writes U+FFFD and 4 writes the item
 * unchanged. For the byte-order mark, 0 leaves the text as it is, 1 drops a leading mark and 2
 * writes one first. UTF-8 results are often decoded again, so that one expected UTF-16 value
 * serves both directions.
 */
#include "platform/runtime/unicode_transcoders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/bytes.h"

using testsupport::Bytes;

namespace platform {
namespace {

// Units given as numbers keep an embedded zero, as in {0, 0xFFFD}, where a string literal would
// end at it.
std::u16string Units(std::initializer_list<char16_t> values) { return std::u16string(values); }

// Error mode 0 turns any bad item into a false result, so the text itself can be dropped.
bool IsStrictUTF8(const std::string& S) {
  std::u16string ignored;
  return UTF8ToUTF16(S, ignored, false, 0, 1, kUTF16LE);
}

// One input with an error (U+FDD0, a noncharacter) between A and B, with a
// byte-order mark written first, through each transcoder and error mode.
TEST(Transcoders, ErrorModesOnOneBadItem) {
  struct Case {
    uint8_t mode;
    bool ok;
    std::u16string out;  // after the mark
  };
  const std::vector<Case> cases = {
      {0, false, u""},
      {1, false, u"A"},
      {2, true, u"AB"},
      {3, true, Units({u'A', 0xFFFD, u'B'})},
      {4, true, Units({u'A', 0xFDD0, u'B'})},
  };
  // EF B7 90 is well-formed UTF-8 for U+FDD0, so the error lies in the value and not in the bytes.
  const std::string utf8 = Bytes({0x41, 0xEF, 0xB7, 0x90, 0x42});
  const std::u16string utf16 = Units({u'A', 0xFDD0, u'B'});
  for (const Case& c : cases) {
    // The mark stands even before a failed conversion's output: mode 0 leaves the mark alone, mode
    // 1 the mark and A.
    const std::u16string expected = u"\uFEFF" + c.out;
    std::u16string wide;
    EXPECT_EQ(UTF8ToUTF16(utf8, wide, false, c.mode, 2, kUTF16LE), c.ok) << int(c.mode);
    EXPECT_EQ(wide, expected) << int(c.mode);
    EXPECT_EQ(UTF16ToUTF16(utf16, wide, kUTF16LE, c.mode, 2, kUTF16LE), c.ok) << int(c.mode);
    EXPECT_EQ(wide, expected) << int(c.mode);
    std::string narrow;
    EXPECT_EQ(UTF16ToUTF8(utf16, narrow, kUTF16LE, c.mode, 2, 0), c.ok) << int(c.mode);
    std::u16string back;
    // Mode 4 is needed here because the UTF-8 made in mode 4 still holds U+FDD0, and mark mode 0
    // keeps the mark for the comparison.
    ASSERT_TRUE(UTF8ToUTF16(narrow, back, false, 4, 0, kUTF16LE));
    EXPECT_EQ(back, expected) << int(c.mode);
  }
}

TEST(Transcoders, MalformedSequencesAreErrorsInEveryMode) {
  std::u16string out;
  EXPECT_FALSE(UTF8ToUTF16(Bytes({0x41, 0xC3, 0x28, 0x42}), out, false, 1, 0, kUTF16LE));
  EXPECT_EQ(out, u"A");
  // The bad item is C3 together with the 28 after it, which is no continuation byte: skipping it
  // gives AB and not A(B.
  EXPECT_TRUE(UTF8ToUTF16(Bytes({0x41, 0xC3, 0x28, 0x42}), out, false, 2, 0, kUTF16LE));
  EXPECT_EQ(out, u"AB");
  // Written unchanged, a malformed item is the U+FFFD it decodes to.
  EXPECT_TRUE(UTF16ToUTF16(Units({u'A', 0xDC00}), out, kUTF16LE, 4, 0, kUTF16LE));
  EXPECT_EQ(out, Units({u'A', 0xFFFD}));
}

TEST(Transcoders, ByteOrderMarkModes) {
  struct Case {
    uint8_t mode;
    std::u16string out;
  };
  // Only a mark in first place is dropped; the one after A is text in each mode. Mode 2 does not
  // look for a mark already there, so this source ends up with two.
  const std::vector<Case> cases = {
      {0, Units({0xFEFF, u'A', 0xFEFF})},
      {1, Units({u'A', 0xFEFF})},
      {2, Units({0xFEFF, 0xFEFF, u'A', 0xFEFF})},
  };
  const std::u16string source = Units({0xFEFF, u'A', 0xFEFF});
  const std::string utf8 = Bytes({0xEF, 0xBB, 0xBF, 0x41, 0xEF, 0xBB, 0xBF});
  for (const Case& c : cases) {
    std::u16string wide;
    EXPECT_TRUE(UTF16ToUTF16(source, wide, kUTF16LE, 0, c.mode, kUTF16LE));
    EXPECT_EQ(wide, c.out) << int(c.mode);
    EXPECT_TRUE(UTF8ToUTF16(utf8, wide, false, 0, c.mode, kUTF16LE));
    EXPECT_EQ(wide, c.out) << int(c.mode);
    std::string narrow;
    EXPECT_TRUE(UTF16ToUTF8(source, narrow, kUTF16LE, 0, c.mode, 0));
    ASSERT_TRUE(UTF8ToUTF16(narrow, wide, false, 0, 0, kUTF16LE));
    EXPECT_EQ(wide, c.out) << int(c.mode);
  }
  // An empty source still gets the mark, in the target's form.
  std::u16string wide;
  EXPECT_TRUE(UTF8ToUTF16("", wide, false, 0, 2, kUTF16BE));
  // U+FEFF with its two bytes exchanged.
  EXPECT_EQ(wide, Units({0xFFFE}));
  std::string narrow;
  EXPECT_TRUE(UTF16ToUTF8(u"", narrow, kUTF16LE, 0, 2, 0));
  EXPECT_EQ(narrow, Bytes({0xEF, 0xBB, 0xBF}));
  // A mark after a skipped error is still the first unit written.
  EXPECT_TRUE(UTF16ToUTF16(Units({0xDC00, 0xFEFF, u'A'}), wide, kUTF16LE, 2, 1, kUTF16LE));
  EXPECT_EQ(wide, u"A");
}

TEST(Transcoders, BigEndianUnitsHoldTheirBytesExchanged) {
  std::u16string out;
  ASSERT_TRUE(UTF8ToUTF16(Bytes({0x41, 0xF0, 0x9F, 0x98, 0x80}), out, false, 0, 0, kUTF16BE));
  // U+1F600 is the pair D83D DE00. Bytes are exchanged within each unit, while the high surrogate
  // still comes first.
  EXPECT_EQ(out, Units({0x4100, 0x3DD8, 0x00DE}));
  std::u16string back;
  ASSERT_TRUE(UTF16ToUTF16(out, back, kUTF16BE, 0, 0, kUTF16LE));
  EXPECT_EQ(back, Units({u'A', 0xD83D, 0xDE00}));
  std::string utf8;
  ASSERT_TRUE(UTF16ToUTF8(out, utf8, kUTF16BE, 0, 0, 0));
  EXPECT_EQ(utf8, Bytes({0x41, 0xF0, 0x9F, 0x98, 0x80}));
  // UCS-2 big-endian: the same byte exchange.
  ASSERT_TRUE(UTF16ToUTF16(Units({0x2D4E}), back, kUCS2BE, 0, 0, kUCS2LE));
  EXPECT_EQ(back, Units({0x4E2D}));
}

TEST(Transcoders, UCS2RejectsAstralCodePointsAndSurrogates) {
  std::u16string out;
  EXPECT_FALSE(UTF8ToUTF16(Bytes({0x41, 0xF0, 0x9F, 0x98, 0x80}), out, false, 1, 0, kUCS2LE));
  EXPECT_EQ(out, u"A");
  EXPECT_TRUE(UTF8ToUTF16(Bytes({0xF0, 0x9F, 0x98, 0x80}), out, false, 3, 0, kUCS2BE));
  // Four bytes make one code point and so one replacement, U+FFFD with its bytes exchanged.
  EXPECT_EQ(out, Units({0xFDFF}));
  EXPECT_TRUE(UTF16ToUTF16(Units({0xD83D, 0xDE00, 0xFFEE}), out, kUTF16LE, 3, 0, kUCS2LE));
  // A UTF-16 source joins the pair before the target refuses it, hence one replacement here and
  // two for the UCS-2 source below.
  EXPECT_EQ(out, Units({0xFFFD, 0xFFEE}));
  // Written unchanged, an astral value keeps its surrogate pair.
  EXPECT_TRUE(UTF16ToUTF16(Units({0xD83D, 0xDE00}), out, kUTF16LE, 4, 0, kUCS2LE));
  EXPECT_EQ(out, Units({0xD83D, 0xDE00}));
  // A UCS-2 source takes every surrogate unit as an error on its own.
  EXPECT_TRUE(UTF16ToUTF16(Units({0xD83D, 0xDE00, u'A'}), out, kUCS2LE, 3, 0, kUTF16LE));
  EXPECT_EQ(out, Units({0xFFFD, 0xFFFD, u'A'}));
  std::string utf8;
  EXPECT_FALSE(UTF16ToUTF8(Units({0xD83D, 0xDE00}), utf8, kUCS2LE, 0, 0, 0));
  EXPECT_EQ(utf8, "");
}

TEST(Transcoders, NoncharactersAreErrors) {
  // Both ends of U+FDD0 to U+FDEF, and values from the last two places of a plane. U+FFFD is no
  // noncharacter, yet mode 0 refuses it too.
  const std::vector<char32_t> errors = {0xFDD0, 0xFDEF, 0xFFFE, 0xFFFF, 0x1FFFE, 0x10FFFF, 0xFFFD};
  // Neighbours just outside those ranges, and the first code point after the surrogates.
  const std::vector<char32_t> valid = {0xFDCF, 0xFDF0, 0xFFFC, 0x1FFFD, 0xE000};
  auto toUTF16 = [](char32_t cp) {
    if (cp < 0x10000) return std::u16string(1, static_cast<char16_t>(cp));
    cp -= 0x10000;
    // The 20 bits left are split in halves: 0x1FFFE becomes 0xFFFE, then D83F and DFFE.
    return Units({static_cast<char16_t>(0xD800 + (cp >> 10)), static_cast<char16_t>(0xDC00 + (cp & 0x3FF))});
  };
  for (char32_t cp : errors) {
    std::string utf8;
    EXPECT_FALSE(UTF16ToUTF8(toUTF16(cp), utf8, kUTF16LE, 0, 0, 0)) << std::hex << static_cast<uint32_t>(cp);
    // Mode 4 puts the refused value into the UTF-8. The empty output of mode 0 would pass as
    // strict and test nothing.
    ASSERT_TRUE(UTF16ToUTF8(toUTF16(cp), utf8, kUTF16LE, 4, 0, 0));
    EXPECT_FALSE(IsStrictUTF8(utf8)) << std::hex << static_cast<uint32_t>(cp);
  }
  for (char32_t cp : valid) {
    std::string utf8;
    EXPECT_TRUE(UTF16ToUTF8(toUTF16(cp), utf8, kUTF16LE, 0, 0, 0)) << std::hex << static_cast<uint32_t>(cp);
    EXPECT_TRUE(IsStrictUTF8(utf8)) << std::hex << static_cast<uint32_t>(cp);
  }
}

TEST(Transcoders, UnusableFormsConvertNothing) {
  // The old text shows that a refused call clears its output, and mark mode 2 that not even a mark
  // is written.
  std::u16string wide = u"old";
  std::string narrow = "old";
  EXPECT_FALSE(UTF8ToUTF16("A", wide, true, 3, 2, kUTF16LE));
  EXPECT_EQ(wide, u"");
  EXPECT_FALSE(UTF8ToUTF16("A", wide, false, 3, 2, 0));
  EXPECT_EQ(wide, u"");
  EXPECT_FALSE(UTF16ToUTF16(u"A", wide, 0, 3, 2, kUTF16LE));
  EXPECT_EQ(wide, u"");
  EXPECT_FALSE(UTF16ToUTF8(u"A", narrow, 0, 3, 2, 0));
  EXPECT_EQ(narrow, "");
  narrow = "old";
  EXPECT_FALSE(UTF16ToUTF8(u"A", narrow, kUTF16LE, 3, 2, 1));
  EXPECT_EQ(narrow, "");
  // Any other target form takes U+0000 alone.
  EXPECT_TRUE(UTF8ToUTF16(std::string("\0A", 2), wide, false, 3, 0, 9));
  // A is an error in this form, and mode 3 replaces it.
  EXPECT_EQ(wide, Units({0, 0xFFFD}));
}

TEST(Transcoders, LongTextsGrowTheOutput) {
  // Three UTF-8 bytes per unit outgrow the first allocation several times.
  std::u16string text;
  for (int i = 0; i < 20000; ++i)
    text += (i % 7 == 0) ? Units({0xD83D, 0xDE00}) : Units({static_cast<char16_t>(0x4E00 + i % 500)});
  // The text has 2858 pairs and 17142 single units: 22858 units that become 62858 bytes, before
  // the mark.
  std::string utf8;
  ASSERT_TRUE(UTF16ToUTF8(text, utf8, kUTF16LE, 0, 2, 0));
  std::u16string back;
  // Mark mode 1 takes off the mark that mode 2 wrote above; otherwise the texts would differ by
  // one unit.
  ASSERT_TRUE(UTF8ToUTF16(utf8, back, false, 0, 1, kUTF16LE));
  EXPECT_EQ(back, text);
  ASSERT_TRUE(UTF16ToUTF16(text, back, kUTF16LE, 0, 2, kUTF16BE));
  EXPECT_EQ(back.size(), text.size() + 1);
}

TEST(FileNameConversions, EveryMalformedUnitOrByteBecomesOneReplacement) {
  EXPECT_EQ(Utf16ToUtf8(u"a\u00E9\u4E2D\U0001F600"), "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(Units({0xFEFF, 0xFFFE, 0xDC00})), "\xEF\xBB\xBF\xEF\xBF\xBE\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToUtf16("a\xC3\xA9\xF0\x9F\x98\x80"), u"a\u00E9\U0001F600");
  // C0 can begin no sequence and E4 B8 lacks its third byte, yet each byte is replaced on its own.
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF\xFFz\xE4\xB8"), u"\uFFFD\uFFFD\uFFFDz\uFFFD\uFFFD");
  // Unlike the transcoders, this keeps the ( after a stray C3, and the noncharacter U+FFFE passes.
  EXPECT_EQ(Utf8ToUtf16("\xC3(\xEF\xBF\xBE"), Units({0xFFFD, u'(', 0xFFFE}));
}

// A byte that is not part of valid UTF-8 becomes the unit 0xDC00 plus the byte, E9 giving DCE9,
// and PathOfName turns it back. Reading the overlong C0 AF as a slash instead would return a
// different path.
TEST(PathNames, EveryPathComesBackByteForByteAndIsShownWithoutItsControls) {
  struct Case {
    std::string Path;
    std::u16string Name;
    // Controls and undecodable bytes appear as \x and two hex digits for each UTF-8 byte, so
    // U+0085 shows as \xC2\x85.
    std::string Shown;
  };
  const Case cases[] = {
      {"a\xC3\xA9\xF0\x9F\x98\x80.pdf", u"a\u00E9\U0001F600.pdf", "a\xC3\xA9\xF0\x9F\x98\x80.pdf"},
      // Latin-1 bytes, a cut sequence, an overlong form, an encoded surrogate.
      {"caf\xE9.pdf", Units({u'c', u'a', u'f', 0xDCE9, u'.', u'p', u'd', u'f'}), "caf\\xE9.pdf"},
      {"\xE4\xB8", Units({0xDCE4, 0xDCB8}), "\\xE4\\xB8"},
      {"\xC0\xAF", Units({0xDCC0, 0xDCAF}), "\\xC0\\xAF"},
      {"\xED\xA0\x80", Units({0xDCED, 0xDCA0, 0xDC80}), "\\xED\\xA0\\x80"},
      // U+FFFD itself is a character like any other.
      {"\xEF\xBF\xBD", u"\uFFFD", "\xEF\xBF\xBD"},
      // Controls, C0, DEL and C1, reach no terminal.
      {"a\nb\x1B[31m\x7F\xC2\x85", u"a\nb\x1B[31m\x7F\u0085", "a\\x0Ab\\x1B[31m\\x7F\\xC2\\x85"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameOfPath(c.Path), c.Name) << c.Shown;
    EXPECT_EQ(PathOfName(c.Name), c.Path) << c.Shown;
    EXPECT_EQ(PrintableName(c.Name), c.Shown);
  }
  // A surrogate that stands for no byte of a path is no character either.
  EXPECT_EQ(PathOfName(Units({0xD800, u'x', 0xDC00, 0xDC7F})), "\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD");
  // Only U+DC80 to U+DCFF stand for bytes; DC7F above lies just below that range and DFFF beyond
  // it.
  EXPECT_EQ(PrintableName(Units({0xDFFF})), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace platform

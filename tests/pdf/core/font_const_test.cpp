/*
 * Checks the tables and functions that connect glyph names, character codes, Unicode values and
 * glyph widths. Many tests fill an array of 256 names from an encoding, alter a few entries and
 * pass it on to a conversion, so the name array is what the functions hand to one another. The
 * packed name lists are searched in two ways, and the tests hold one against the other, on real
 * and on damaged lists. Numbers outside a table give empty or zero results instead of errors. The
 * last test depends on the fonts installed on the machine.
 */
#include "pdf/core/font_const.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "pdf/core/compare_text.h"
#include "pdf/core/flate.h"
#include "pdf/core/font_resources.h"
#include "pdf/core/glyph_list.h"
#include "pdf/core/structure.h"

using namespace pdf;

namespace {

TPDFCharsetNames NamesOf(TPDFEncodingVector Encoding) {
  TPDFCharsetNames names;
  GetCharsetNames(Encoding, names);
  return names;
}

TEST(FontConst, TablesHaveTheirFullSize) {
  const TPDFStandardFontTables& t = StandardFontTables();
  ASSERT_EQ(t.Latin.size(), 229u);
  EXPECT_EQ(t.Latin.front().Name, "A");
  EXPECT_EQ(t.Latin.back().Name, "zero");
  EXPECT_TRUE(
      std::is_sorted(t.Latin.begin(), t.Latin.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; }));
  // Later tests rely on this count: 189 named codes leave 67 of the 256 codes of the Symbol
  // encoding empty.
  EXPECT_EQ(t.Symbol.size(), 189u);
  EXPECT_EQ(t.MacExpert.size(), 165u);
  // In this table minus carries the Unicode value of the hyphen, 0x2D, although the glyph list
  // gives 0x2212 for the same name.
  EXPECT_EQ(StandardGlyph(StandardGlyphIndex("minus")).Unicode, u'\x2D');
  EXPECT_EQ(StandardGlyph(StandardGlyphIndex("Euro")).Unicode, u'\x20AC');
}

struct NameCase {
  TPDFEncodingVector Encoding;
  int Code;
  const char* Name;
};

// Encodings differ in what they put at unused codes: WinAnsi gives bullet from 127 upwards and
// .notdef below 32, Standard gives .notdef, and Symbol an empty name. Some glyphs sit at two
// codes, such as space at 32 and 160 in WinAnsi, so a name does not lead back to a single code.
TEST(FontConst, GetCharsetNamesFillsEveryCode) {
  using E = TPDFEncodingVector;
  // clang-format off
  const NameCase cases[] = {
      {E::peWinAnsi, 128, "Euro"},      {E::peWinAnsi, 127, "bullet"},   {E::peWinAnsi, 129, "bullet"},
      {E::peWinAnsi, 32, "space"},      {E::peWinAnsi, 160, "space"},    {E::peWinAnsi, 45, "hyphen"},
      {E::peWinAnsi, 173, "hyphen"},    {E::peWinAnsi, 0, ".notdef"},    {E::peWinAnsi, 31, ".notdef"},
      {E::peWinAnsi, 39, "quotesingle"}, {E::peStandard, 39, "quoteright"}, {E::peStandard, 128, ".notdef"},
      {E::peStandard, 96, "quoteleft"}, {E::peMacRoman, 202, "space"},   {E::peMacRoman, 219, "currency"},
      {E::peMacRoman, 0, ".notdef"},    {E::pePDFDoc, 24, "breve"},      {E::pePDFDoc, 160, "Euro"},
      {E::pePDFDoc, 138, "minus"},      {E::peSymbol, 0, ""},            {E::peSymbol, 160, "Euro"},
      {E::peSymbol, 97, "alpha"},       {E::peSymbol, 255, ""},          {E::peMacExpertEncoding, 190, "AEsmall"},
      {E::peMacExpertEncoding, 86, "ff"}, {E::peMacExpertEncoding, 49, "oneoldstyle"},
      {E::peMacExpertEncoding, 0, ".notdef"},
  };
  // clang-format on
  for (const NameCase& c : cases) {
    TPDFCharsetNames names = NamesOf(c.Encoding);
    EXPECT_EQ(names[static_cast<size_t>(c.Code)], c.Name)
        << "encoding " << static_cast<int>(c.Encoding) << " code " << c.Code;
  }
  TPDFCharsetNames identity = NamesOf(TPDFEncodingVector::peIdentityH);
  // Identity-H is no single-byte encoding with names, yet the array is still filled completely.
  EXPECT_EQ(std::count(identity.begin(), identity.end(), ".notdef"), 256);
}

TEST(FontConst, SymbolNamesReplaceWhatTheArrayHeld) {
  TPDFCharsetNames names;
  // The filler shows that codes without a Symbol glyph are overwritten with an empty name and not
  // left as they were.
  names.fill("x");
  GetCharsetNames(TPDFEncodingVector::peSymbol, names);
  EXPECT_EQ(names[1], "");
  EXPECT_EQ(std::count(names.begin(), names.end(), ""), 256 - 189);
}

TEST(FontConst, GetCharsetUnicodeNames) {
  TPDFCharsetNames names;
  names.fill("x");
  GetCharsetUnicodeNames(TPDFEncodingVector::peSymbol, names);
  EXPECT_EQ(names[97], "U+03B1");
  EXPECT_EQ(names[160], "U+20AC");
  EXPECT_EQ(names[0], "");
  // The array still holds the Symbol values from the call above; WinAnsi has none to offer and
  // must clear all of them.
  GetCharsetUnicodeNames(TPDFEncodingVector::peWinAnsi, names);
  EXPECT_EQ(std::count(names.begin(), names.end(), ""), 256);
}

// A number sets the current code, and each name is stored there before the code moves up by one.
// Names that fall outside 0 to 255 are dropped but still move it: after -1, "a" is lost and "b"
// lands on 0. After 2147483647 the next step must not wrap round to a valid code.
TEST(FontConst, ApplyDifferences) {
  TPDFStructure s;
  struct Case {
    std::vector<TPDFObject*> Items;
    std::vector<std::pair<int, const char*>> Changed;
  };
  const Case cases[] = {
      {{s.NewNumeric(39), s.NewName("quotesingle"), s.NewNumeric(96), s.NewName("grave")},
       {{39, "quotesingle"}, {96, "grave"}}},
      {{s.NewNumeric(255), s.NewName("a"), s.NewName("b")}, {{255, "a"}}},
      {{s.NewNumeric(300), s.NewName("a")}, {}},
      {{s.NewNumeric(-1), s.NewName("a"), s.NewName("b")}, {{0, "b"}}},
      // Items of other kinds are skipped without moving the code.
      {{s.NewNumeric(65), s.NewString("x", TPDFStringMode::smLiteral), s.NewName("B")}, {{65, "B"}}},
      {{s.NewNumeric(2147483647.0), s.NewName("a"), s.NewName("b")}, {}},
      {{s.NewName("first")}, {{0, "first"}}},
  };
  for (const Case& c : cases) {
    TPDFCharsetNames names = NamesOf(TPDFEncodingVector::peWinAnsi);
    TPDFCharsetNames expected = names;
    // Starting from the full WinAnsi array means the comparison also catches changes to codes that
    // the differences never mention.
    for (const auto& [code, name] : c.Changed) expected[static_cast<size_t>(code)] = name;
    ApplyDifferences(names, *s.NewArray(c.Items));
    EXPECT_EQ(names, expected);
  }
}

// This is a plain, case-sensitive search of the glyph list, so constructed names such as "uni0041"
// give 0 here, while GlyphNameText works them out.
TEST(FontConst, GlyphNameToUnicode) {
  // clang-format off
  const std::pair<const char*, char16_t> cases[] = {
      {"A", 65},        {"Euro", 0x20AC}, {"afii10017", 0x0410}, {"zero", 0x30},  {"zukatakana", 0x30BA},
      {"Zuhiragana", 0}, {".notdef", 0},  {"uni0041", 0},        {"", 0},         {"[", 0},
      {"Aa", 0},        {"A ", 0},        {"minus", 0x2212},     {"dalethatafpatah", 0x05D3},
  };
  // clang-format on
  for (const auto& [name, value] : cases) EXPECT_EQ(GlyphNameToUnicode(name), value) << name;
  // Dingbats names have a list of their own, in which ordinary names like "A" are unknown.
  EXPECT_EQ(DingbatsGlyphNameToUnicode("a1"), 0x2701);
  EXPECT_EQ(DingbatsGlyphNameToUnicode("a191"), 0x27BE);
  EXPECT_EQ(DingbatsGlyphNameToUnicode("A"), 0);
}

// A name is cut at its first dot, split at underscores, and each part is looked up or read as uni
// plus groups of four digits or u plus four to six digits. One part without meaning makes the
// whole result empty, so "f_glyph12" gives nothing and not "f".
TEST(FontConst, GlyphNameText) {
  // clang-format off
  const std::pair<const char*, std::u16string> cases[] = {
      {"A", u"A"},                {"afii57416", u"\u0628"},      {"uni0628", u"\u0628"},
      {"uni062D0628", u"\u062D\u0628"}, {"u1D400", u"\U0001D400"}, {"u0628", u"\u0628"},
      {"uni0628.init", u"\u0628"}, {"f_f_i", u"ffi"},           {"uni0644_uni0627.fina", u"\u0644\u0627"},
      // Names of no character: words, lower-case digits, surrogates, values
      // beyond Unicode, incomplete groups, an unknown part, no name at all.
      {"uface", u""},             {"uni062d", u""},              {"uniD800", u""},
      {"u110000", u""},           {"uni062", u""},               {"u062", u""},
      {"f_glyph12", u""},         {"a_", u""},                   {".notdef", u""},
      {".null", u""},             {"", u""},                     {"glyph12", u""},
  };
  // clang-format on
  for (const auto& [name, text] : cases) EXPECT_EQ(GlyphNameText(name), text) << name;
}

TEST(FontConst, EveryLatinAndSymbolNameIsInTheGlyphList) {
  // minus is left out because the standard table gives it 0x2D and the glyph list 0x2212.
  for (const TPDFStandardGlyph& g : StandardFontTables().Latin)
    if (g.Name != "minus") {
      EXPECT_EQ(GlyphNameToUnicode(g.Name), g.Unicode) << g.Name;
    }
  for (const TPDFSymbolGlyph& g : StandardFontTables().Symbol)
    EXPECT_EQ(GlyphNameToUnicode(g.Name), g.Unicode) << g.Name;
}

// A damaged list never reads outside its bytes.
TEST(FontConst, PackedLookupStaysInsideDamagedLists) {
  // A packed list opens with 58 index slots of three bytes, one for each character from 'A' to
  // 'z'. After them come the entries: a length byte, the name, and its value in two bytes, low
  // byte first.
  std::string index(58 * 3, '\0');
  index[0] = static_cast<char>(0xFF);  // 'A' points far past the end
  index[1] = static_cast<char>(0xFF);
  EXPECT_EQ(PackedGlyphListLookup(index, "A"), 0);
  std::string list = index;
  // Offsets in the index count from 1, so 58 * 3 + 1 = 175 points at the byte directly behind the
  // index.
  list[0] = static_cast<char>(58 * 3 + 1);
  list[1] = 0;
  // clang-format off
  EXPECT_EQ(PackedGlyphListLookup(list + std::string("\x05" "A"), "A"), 0);  // entry cut short
  // The length 4 has to be given, because the value ends in a zero byte at which a plain C string
  // would stop.
  EXPECT_EQ(PackedGlyphListLookup(list + std::string("\x01" "A\x41\x00", 4), "A"), 0x41);
  // clang-format on
  EXPECT_EQ(PackedGlyphListLookup(list + std::string("\x00", 1), "A"), 0);
  // This list is shorter than the index itself, so not even the slot of 'A' may be read.
  EXPECT_EQ(PackedGlyphListLookup("short", "A"), 0);
}

// The search by halves answers every name of the built-in lists, their near
// misses and damaged lists exactly as the scan of a letter's group does.
TEST(FontConst, IndexedLookupAnswersAsTheScan) {
  for (const std::string_view resource : {GlyphListResource(), DingbatsGlyphListResource()}) {
    const std::string list = FlateDecodeString(std::string(resource));
    // The lookup object is built once for each list and then asked for all the names, while the
    // scan starts afresh at every call.
    const TIndexedGlyphList indexed(list);
    std::vector<std::string> names{"", "[", "~a", "A ", "zzzzzz", std::string(1, '\0')};
    // The walk starts behind the index and stops at a length byte of zero, or at the end of the
    // data.
    for (size_t pos = 58 * 3; pos < list.size() && list[pos] != 0;) {
      const std::string name = list.substr(pos + 1, static_cast<unsigned char>(list[pos]));
      // Each name is tried as it is, one letter longer and one letter shorter, which exposes
      // searches that compare only a common beginning.
      for (const std::string& near : {name, name + "x", name.substr(0, name.size() - 1)}) names.push_back(near);
      // An entry takes its name plus three bytes: one for the length and two for the value.
      pos += name.size() + 3;
    }
    // Without this an empty or undecodable list would let the comparison below pass on a handful
    // of names.
    ASSERT_GT(names.size(), 500u);
    for (const std::string& name : names) ASSERT_EQ(indexed.Lookup(name), PackedGlyphListLookup(list, name)) << name;
  }
  std::string index(58 * 3, '\0');
  index[0] = static_cast<char>(58 * 3 + 1);  // 'A' and 'B' groups
  // Each entry here is four bytes long, so 'B' starts four after 'A'. The entries are stored the
  // wrong way round: the slot of 'A' leads to the name "B" and the slot of 'B' to "A".
  index[3] = static_cast<char>(58 * 3 + 1 + 4);
  // clang-format off
  const std::string unsorted = index + std::string("\x01" "B\x42\x00" "\x01" "A\x41\x00", 8);
  // clang-format on
  for (const char* name : {"A", "B"})
    EXPECT_EQ(TIndexedGlyphList(unsorted).Lookup(name), PackedGlyphListLookup(unsorted, name)) << name;
  EXPECT_EQ(TIndexedGlyphList("short").Lookup("A"), 0);
}

// A code of 0 and an empty name both mean that nothing was found. 0x2D has to give hyphen although
// minus shares that value in the standard table, and 0xA0 gives nothing although WinAnsi names its
// code 160 space.
TEST(FontConst, UnicodeLookups) {
  const std::tuple<char16_t, uint8_t, const char*> cases[] = {
      {0x20AC, 128, "Euro"}, {0x2D, 45, "hyphen"}, {0x141, 0, "Lslash"}, {0x3B1, 0, "alpha"},
      {0x41, 65, "A"},       {0xA0, 0, ""},        {0, 0, ""},           {0x2212, 0, "minus"},
  };
  for (const auto& [value, code, name] : cases) {
    EXPECT_EQ(UnicodeToWinAnsiCode(value), code) << static_cast<int>(value);
    EXPECT_EQ(UnicodeToGlyphName(value), name) << static_cast<int>(value);
  }
}

TEST(FontConst, CharsetNamesToUnicodeAndWinAnsi) {
  TPDFCharsetNames names = NamesOf(TPDFEncodingVector::pePDFDoc);
  // A name of the form CID:n stands for a code: 233 becomes the byte 0xE9. Text that is no number,
  // a number too large and a missing number become a zero character instead.
  names[1] = "CID:233";
  names[2] = "CID:abc";
  names[3] = "CID:70000";
  names[4] = "CID:";
  TPDFCharsetWide wide = CharsetNamesToUnicode(names);
  std::array<std::string, 256> win = CharsetNamesToWinAnsiCodes(names);
  EXPECT_EQ(wide[65], u"A");
  EXPECT_EQ(wide[160], u"\x20AC");
  EXPECT_EQ(wide[1], std::u16string(1, u'\0'));
  EXPECT_EQ(win[160], "\x80");  // Euro
  EXPECT_EQ(win[150], "\x8C");  // OE
  EXPECT_EQ(win[65], "A");
  EXPECT_EQ(win[149], std::string(1, '\0'));  // Lslash: no WinAnsi code
  EXPECT_EQ(win[1], "\xE9");
  for (int code : {2, 3, 4}) EXPECT_EQ(win[static_cast<size_t>(code)], std::string(1, '\0')) << code;
  // Entries without an answer hold one zero character and not an empty string, so callers can rely
  // on exactly one byte for each code.
  for (const std::string& s : win) EXPECT_EQ(s.size(), 1u);
}

// Font numbers run from 1 to 14, and a name without a known width gets 750. Fonts 1 and 6 look
// names up among the Latin glyphs, font 13 among the Symbol glyphs.
TEST(FontConst, GetStandardFontWidths) {
  TPDFCharsetNames names = NamesOf(TPDFEncodingVector::peWinAnsi);
  names[200] = "nosuchglyph";
  names[201] = "";
  TPDFCharsetWidths widths;
  GetStandardFontWidths(6, names, widths);
  EXPECT_EQ(widths[65], 722);
  EXPECT_EQ(widths[200], 750);
  EXPECT_EQ(widths[201], 750);
  GetStandardFontWidths(1, names, widths);
  EXPECT_EQ(widths[65], 600);
  EXPECT_EQ(widths[0], 750);  // ".notdef" is no Latin glyph

  TPDFCharsetNames symbol = NamesOf(TPDFEncodingVector::peSymbol);
  GetStandardFontWidths(13, symbol, widths);
  EXPECT_EQ(widths[97], 631);  // alpha
  EXPECT_EQ(widths[0], 750);

  // Filling with -1 tells codes that were written from codes that were skipped. Font 14 does not
  // use the 750 fallback: 127 is named bullet in this array and gets 0, while 31 and 255 are not
  // touched at all.
  widths.fill(-1);
  GetStandardFontWidths(14, names, widths);
  EXPECT_EQ(widths[32], 278);
  EXPECT_EQ(widths[127], 0);
  EXPECT_EQ(widths[150], 0);
  EXPECT_EQ(widths[31], -1);
  EXPECT_EQ(widths[255], -1);

  TPDFCharsetWidths untouched;
  untouched.fill(-1);
  // Numbers just outside the range and a negative one must leave the caller's array exactly as it
  // was.
  for (int32_t index : {0, 15, -3}) {
    widths.fill(-1);
    GetStandardFontWidths(index, names, widths);
    EXPECT_EQ(widths, untouched) << index;
  }
}

TEST(FontConst, StandardFontMetrics) {
  const TPDFStandardFontMetrics& helveticaBold = StandardFontMetrics(6);
  // The order is left, bottom, right, top, ascent, descent, so the first four form the font's
  // bounding box.
  EXPECT_EQ((std::vector<int32_t>{helveticaBold.Left, helveticaBold.Bottom, helveticaBold.Right, helveticaBold.Top,
                                  helveticaBold.Ascent, helveticaBold.Descent}),
            (std::vector<int32_t>{-170, -228, 1003, 962, 718, -207}));
  // The engine's own figures where the metric files differ.
  EXPECT_EQ(StandardFontMetrics(2).Ascent, 626);
  EXPECT_EQ(StandardFontMetrics(10).Descent, -205);
  EXPECT_EQ(StandardFontMetrics(12).Ascent, 699);
  EXPECT_EQ(StandardFontMetrics(14).Right, 1090);
  EXPECT_EQ(StandardFontMetrics(13).Top, 1010);
  EXPECT_EQ(StandardFontMetrics(13).Ascent, 699);
  EXPECT_EQ(StandardFontMetrics(14).Descent, -205);
  // A font number past the last one gives metrics of zero, and a glyph index of 0 or past 229
  // gives a blank glyph whose codes are -1.
  EXPECT_EQ(StandardFontMetrics(15).Ascent, 0);
  EXPECT_EQ(StandardGlyph(0).Name, "");
  EXPECT_EQ(StandardGlyph(230).Code(TPDFLatinCodeColumn::lcWinAnsi), -1);
}

// Indexes count from 1 so that 0 can mean "no such glyph"; passing that 0 on to StandardGlyph
// yields an empty name.
TEST(FontConst, StandardGlyphIndexIsCaseSensitive) {
  EXPECT_EQ(StandardGlyphIndex("A"), 1);
  EXPECT_EQ(StandardGlyphIndex("zero"), 229);
  EXPECT_EQ(StandardGlyph(StandardGlyphIndex("Adieresis")).Code(TPDFLatinCodeColumn::lcMacRoman), 128);
  EXPECT_EQ(StandardGlyphIndex("adieresis") == StandardGlyphIndex("Adieresis"), false);
  EXPECT_EQ(StandardGlyphIndex("ZERO"), 0);
  EXPECT_EQ(StandardGlyphIndex(""), 0);
}

TEST(FontConst, WinAnsiToPDFDocRecoding) {
  const std::array<uint8_t, 256>& table = WinAnsiToPDFDocTable();
  // Since no two bytes map to the same one, recoding loses nothing and could be reversed.
  EXPECT_EQ(std::set<uint8_t>(table.begin(), table.end()).size(), 256u);  // a permutation
  for (const TPDFStandardGlyph& g : StandardFontTables().Latin) {
    int32_t win = g.Code(TPDFLatinCodeColumn::lcWinAnsi), pdf = g.Code(TPDFLatinCodeColumn::lcPDFDoc);
    // A negative code means that the encoding lacks the glyph; such glyphs say nothing about the
    // table.
    if (win >= 0 && pdf >= 0) {
      EXPECT_EQ(table[static_cast<size_t>(win)], pdf) << g.Name;
    }
  }
  // Euro moves from 0x80 to 0xA0 and bullet from 0x95 to 0x80. The 0xA0 in the input can't stay
  // where Euro now goes, so it is sent to 0x9A.
  EXPECT_EQ(RecodeWinAnsiToPDFDoc("a\x80\x95\xA0"), "a\xA0\x80\x9A");
  // A string that starts with FE FF is UTF-16 text and stays as it is; FE alone is an ordinary
  // character, so the text after it is recoded.
  EXPECT_EQ(RecodeWinAnsiToPDFDoc("\xFE\xFF\x80"), "\xFE\xFF\x80");
  EXPECT_EQ(RecodeWinAnsiToPDFDoc("\xFE\x80"), "\xFE\xA0");
  EXPECT_EQ(RecodeWinAnsiToPDFDoc(""), "");
}

TEST(FontConst, HeiseiKakuGoW5WidthPages) {
  std::string pages = FlateDecodeString(HeiseiKakuGoW5Widths());
  // A page is one high byte followed by 256 widths of two bytes, which makes 513, and there are
  // six pages.
  ASSERT_EQ(pages.size(), 6u * 513);
  auto width = [&](int page, int low) {
    // The extra 1 steps over the page's high byte; each width is stored with its high byte first.
    size_t at = static_cast<size_t>(page) * 513 + 1 + static_cast<size_t>(low) * 2;
    return static_cast<unsigned char>(pages[at]) << 8 | static_cast<unsigned char>(pages[at + 1]);
  };
  // The pages are not in ascending order of their high bytes, so a page has to be found by
  // comparing this byte and not by its position.
  const int highs[] = {0x00, 0x20, 0x03, 0x01, 0xFB, 0xFF};
  int nonZero = 0;
  for (int page = 0; page < 6; ++page) {
    EXPECT_EQ(static_cast<unsigned char>(pages[static_cast<size_t>(page) * 513]), highs[page]);
    for (int low = 0; low < 256; ++low) nonZero += width(page, low) != 0;
  }
  EXPECT_GT(nonZero, 250);
  EXPECT_GT(width(0, 'W'), width(0, 'i'));  // proportional Latin
  EXPECT_EQ(width(0, 0x0A), 0);
  // Page 5 has the high byte 0xFF, so this is the width of U+FF61.
  EXPECT_EQ(width(5, 0x61), 500);  // half-width katakana
}

TEST(FontConst, SystemFontFamiliesAreCachedSortedLists) {
  TZadevOREStringList& all = GetSystemFontFamilies(1);
  // The addresses are compared, not the contents: a second request must return the very same list.
  EXPECT_EQ(&GetSystemFontFamilies(1), &all);
  EXPECT_TRUE(all.Sorted());
  for (int32_t i = 1; i < all.Count(); ++i) EXPECT_LE(CompareTextA(all.GetString(i - 1), all.GetString(i)), 0);
  // The system sees only the low byte; the cache keeps the whole number.
  TZadevOREStringList& sameSet = GetSystemFontFamilies(0x4201);
  EXPECT_NE(&sameSet, &all);
  EXPECT_EQ(sameSet.Text(), all.Text());
  EXPECT_EQ(GetSystemFontFamilies(0x4203).Count(), 0);  // 3 is no character set
  // What follows needs a particular font, so the test is skipped on machines without it. The
  // search with lower-case letters then shows that IndexOf ignores case.
  if (all.IndexOf("Liberation Sans") < 0) GTEST_SKIP() << "Liberation Sans is not installed";
  EXPECT_GE(all.IndexOf("liberation sans"), 0);
}

}  // namespace

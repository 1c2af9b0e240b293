#include "pdf/document/page_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pdf/document/catalog_fixture.h"

using namespace pdf;
using catalogtest::FlatPages;
using catalogtest::Load;

namespace {

// The labels of pages 1..Count of a document whose catalog has CatalogEntries
// and, when given, objects 50, 51, ... with ExtraObjects.
std::vector<std::u16string> Labels(int Count, const std::string& CatalogEntries,
                                   const std::vector<std::string>& ExtraObjects = {}) {
  testsupport::PdfBuilder pdf = FlatPages(Count, CatalogEntries);
  for (size_t i = 0; i < ExtraObjects.size(); ++i) pdf.SetObject(50 + static_cast<int>(i), ExtraObjects[i]);
  auto doc = Load(pdf);
  std::vector<std::u16string> labels;
  for (int page = 1; page <= Count; ++page) labels.push_back(GetPageLabel(*doc, page));
  return labels;
}

using Texts = std::vector<std::u16string>;

TEST(PageLabelFormat, RomanAndLetterNumbers) {
  struct Case {
    int64_t N;
    std::u16string Roman;
    std::u16string Letters;
  };
  const Case cases[] = {
      {1, u"I", u"A"},
      {4, u"IV", u"D"},
      {9, u"IX", u"I"},
      {26, u"XXVI", u"Z"},
      {27, u"XXVII", u"AA"},
      {28, u"XXVIII", u"BB"},
      {53, u"LIII", u"AAA"},
      {1994, u"MCMXCIV", std::u16string(77, u'R')},
      {4000, u"MMMM", std::u16string(154, u'V')},
      {0, u"", u""},
      {-3, u"", u""},
      {100000, u"100000", u"100000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatRomanNumber(c.N), c.Roman) << c.N;
    EXPECT_EQ(FormatLetterLabel(c.N), c.Letters) << c.N;
  }
  EXPECT_EQ(FormatRomanDigits(0, u'I', u'V', u'X'), u"");
  EXPECT_EQ(FormatRomanDigits(8, u'X', u'L', u'C'), u"LXXX");
}

TEST(PageLabels, RomanFrontMatterThenDecimal) {
  EXPECT_EQ(Labels(6, "/PageLabels << /Nums [0 << /S /r >> 4 << /S /D /St 1 >>] >>"),
            (Texts{u"i", u"ii", u"iii", u"iv", u"1", u"2"}));
}

TEST(PageLabels, PrefixesStartValuesAndLetters) {
  EXPECT_EQ(Labels(3, "/PageLabels << /Nums [0 << /P (A-) /S /D /St 8 >>] >>"), (Texts{u"A-8", u"A-9", u"A-10"}));
  // Letters run A..Z, then AA, BB...; the lower-case style and a UTF-16 prefix.
  const Texts letters = Labels(28, "/PageLabels << /Nums [0 << /S /A >>] >>");
  EXPECT_EQ(letters[0], u"A");
  EXPECT_EQ(letters[25], u"Z");
  EXPECT_EQ(letters[26], u"AA");
  EXPECT_EQ(letters[27], u"BB");
  EXPECT_EQ(Labels(2, "/PageLabels << /Nums [0 << /S /a /St 27 /P <FEFF00C4002D> >>] >>"),
            (Texts{u"\u00C4-aa", u"\u00C4-bb"}));
  // A range without a style is its prefix alone; R is upper-case roman.
  EXPECT_EQ(Labels(4, "/PageLabels << /Nums [0 << /P (Cover) >> 1 << /S /R /St 3 >>] >>"),
            (Texts{u"Cover", u"III", u"IV", u"V"}));
}

TEST(PageLabels, MissingAndMalformedRanges) {
  // No PageLabels: the decimal page number.
  EXPECT_EQ(Labels(2, ""), (Texts{u"1", u"2"}));
  // No range at or below page 1, an unknown style that keeps the earlier
  // label, a value that is no dictionary, a key without its value.
  EXPECT_EQ(Labels(4, "/PageLabels << /Nums [1 << /S /D >> 2 << /S /Q >> 3 (junk) 9] >>"),
            (Texts{u"", u"1", u"2", u"3"}));
  // A start value far beyond roman numbering falls back to decimal text.
  EXPECT_EQ(Labels(1, "/PageLabels << /Nums [0 << /S /r /St 2147483647 >>] >>"), (Texts{u"2147483647"}));
}

TEST(PageLabels, NumberTreeWithKidsAndLoops) {
  // Kids 50 and 51 in order; 51 lists itself and the root 52 again, which is skipped.
  const Texts labels = Labels(
      5, "/PageLabels 52 0 R",
      {"<< /Limits [0 1] /Nums [0 << /S /R >>] >>", "<< /Limits [2 9] /Kids [51 0 R 52 0 R 53 0 R] >>",
       "<< /Kids [50 0 R 51 0 R] >>", "<< /Nums [2 << /S /D /P (p) >>] >>"});
  EXPECT_EQ(labels, (Texts{u"I", u"II", u"p1", u"p2", u"p3"}));
}

}  // namespace

#include "platform/runtime/unicode_case.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <wctype.h>
#include <clocale>

TEST(UnicodeCase, UpperCaseKeepsEveryPosition) {
  struct Case {
    const char16_t* text;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"abc XYZ 1", u"ABC XYZ 1"},
      {u"\u00E9t\u00E9 \u00FF", u"\u00C9T\u00C9 \u0178"},
      {u"\u03B1\u03C3\u03C2 \u0430", u"\u0391\u03A3\u03A3 \u0410"},
      {u"\u00DF", u"\u00DF"},                // no single-character upper case
      {u"\U00010428", u"\U00010400"},        // outside the BMP, as a surrogate pair
      {u"\xDC00x\xD801", u"\xDC00X\xD801"},  // unpaired surrogates stay
  };
  // The mapping is the same under any process locale.
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    if (std::setlocale(LC_ALL, locale) == nullptr) continue;
    for (const auto& c : cases) EXPECT_EQ(platform::UnicodeUpperCase(c.text), c.expected) << locale;
  }
  std::setlocale(LC_ALL, "C");
}

TEST(UnicodeCase, AsciiMapsAsTheUnicodeTablesDo) {
  // ASCII is mapped without the locale's tables: every unit must still come
  // out as those tables map it, letters and every neighbour of a letter.
  const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (unicode == static_cast<locale_t>(0)) GTEST_SKIP() << "no C.UTF-8 locale";
  std::u16string all, expected;
  for (char16_t c = 0; c < 0x80; ++c) {
    all += c;
    expected += static_cast<char16_t>(towupper_l(static_cast<wint_t>(c), unicode));
  }
  freelocale(unicode);
  EXPECT_EQ(platform::UnicodeUpperCase(all), expected);
}

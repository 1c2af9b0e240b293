// Standard font names and the installed font chosen from a base font name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf/core/font_const.h"
#include "pdf/fonts/font_names.h"

using namespace pdf;

TEST(FontNames, StandardFontIndex) {
  struct Case {
    const char* Name;
    int32_t Index;
  };
  // clang-format off
  const Case cases[] = {
      {"Courier", 1},          {"CourierNewPS,BoldMT,Bold", 2}, {"Arial", 5},       {"Arial,BoldMT,Bold", 5},
      {"Arial-BoldMT", 6},     {"Helvetica-BoldOblique", 7},    {"Times-Roman", 9}, {"Symbol", 13},
      {"ZapfDingbats", 14},    {"ABCDEF+Arial-BoldMT", 0},       {"", 0},
      // Names compare whole: a part of an accepted name is none.
      {"Bold", 0},             {"MT", 0},                        {"oman", 0},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(StandardFontIndex(c.Name), c.Index) << c.Name;
  EXPECT_EQ(StandardFontName(6), "Arial,Bold");
  EXPECT_EQ(StandardFontName(15), "");
}

TEST(FontNames, NormalizeBaseFontName) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"))
    GTEST_SKIP() << "Liberation fonts are not installed";
  struct Case {
    const char* Base;
    int32_t Flags;
    const char* Name;
    bool Bold, Italic;
  };
  const Case cases[] = {
      {"Arial-BoldMT", 0, "Arial", true, false},
      {"ABCDEF+Arial-BoldMT", 0, "Arial", true, false},
      {"Arial-BoldOblique", 0, "Arial", true, true},  // the longer style word first
      {"Helvetica-BoldOblique", 0, "Arial", true, true},
      {"Arial-BoldItalicMT", 0, "Arial", true, true},
      {"TimesNewRomanPS-ItalicMT", 0, "Times New Roman", false, true},  // accepted before the rewrite
      {"ABCDEF+TimesNewRomanPS-BoldMT", 0, "Times New Roman", true, false},
      {"Courier", 0, "Courier New", false, false},
      {"LiberationSerif-Bold", 0, "Liberation Serif", true, false},
      {"DejaVuSans-Oblique", 0, "DejaVu Sans", false, true},
      {"Georgia-Italic", 34, "Times New Roman", false, false},  // no match: by flags, style dropped
      {"Georgia", 1 | 64, "Courier", false, true},
      {"Unknown,Bold", 0, "Arial", false, false},
      {"ABCDEF+", 0, "Arial", false, false},  // nothing left of the name
      {"+", 2, "Times New Roman", false, false},
  };
  for (const Case& c : cases) {
    platform::Font font;
    NormalizeBaseFontName(c.Base, c.Flags, font);
    EXPECT_EQ(font.Name, c.Name) << c.Base;
    EXPECT_EQ(font.Bold, c.Bold) << c.Base;
    EXPECT_EQ(font.Italic, c.Italic) << c.Base;
  }
}

TEST(FontNames, CJKSubstituteFamily) {
  // The preferred Windows family stands when its stand-in serves the set.
  const std::string family = CJKSubstituteFamily(platform::SHIFTJIS_CHARSET, {"MS UI Gothic", "MS Mincho"});
  if (family.empty()) GTEST_SKIP() << "no Japanese font is installed";
  EXPECT_EQ(family, "MS UI Gothic");
  EXPECT_EQ(CJKSubstituteFamily(platform::SHIFTJIS_CHARSET, {"No Such Family"}).empty(), false);
  // A set no installed font claims whole still gets a preferred family with a stand-in.
  if (GetSystemFontFamilies(platform::GB2312_CHARSET).Count() == 0) {
    EXPECT_EQ(CJKSubstituteFamily(platform::GB2312_CHARSET, {"No Such Family", "MS Mincho"}), "MS Mincho");
  }
}

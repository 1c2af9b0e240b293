/*
 * Checks which installed font file a font request ends in, and how a size in points becomes a
 * height in pixels. The tests ask the real font setup of the machine, so those that expect
 * particular files first look for the needed families and skip when they are absent. Requests go
 * through one helper that reduces the match to a bare file name, while the fallback test goes one
 * step further and asks for a glyph outline. The height test is plain arithmetic and needs no
 * fonts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/font_outline.h"
#include "platform/runtime/fonts.h"

namespace {

// The comparison is exact, letter case included, so a caller must spell the family as the
// enumeration lists it.
bool Installed(const std::string& Family) {
  const std::vector<std::string> all = platform::EnumFontFamilies(platform::DEFAULT_CHARSET);
  return std::find(all.begin(), all.end(), Family) != all.end();
}

// The packages whose families the stand-ins resolve to; empty when all are there.
std::string MissingFontPackages() {
  // Each missing package adds its name with a leading space, so several of them read as a list
  // behind the colon of the skip message.
  std::string missing;
  if (!Installed("Liberation Sans") || !Installed("Liberation Serif") || !Installed("Liberation Mono"))
    missing += " fonts-liberation2";
  if (!Installed("Standard Symbols PS")) missing += " fonts-urw-base35";
  if (!Installed("Droid Sans Fallback")) missing += " fonts-droid-fallback";
  return missing;
}

// Drops the folder from the matched path, so the expectations hold wherever the distribution keeps
// its fonts. A request without a match gives "(none)", which makes a comparison fail with readable
// text.
std::string MatchedFile(const std::string& Name, bool Bold = false, bool Italic = false) {
  platform::Font font;
  font.Name = Name;
  font.Bold = Bold;
  font.Italic = Italic;
  const std::optional<platform::FontFile> file = platform::MatchFont(font);
  return file ? std::filesystem::path(file->Path).filename().string() : std::string("(none)");
}

TEST(FontMatch, StandInsResolveToTheInstalledFiles) {
  if (const std::string missing = MissingFontPackages(); !missing.empty())
    GTEST_SKIP() << "font packages not installed:" << missing;
  struct TCase {
    const char* Name;
    bool Bold;
    bool Italic;
    const char* File;
  };
  const TCase cases[] = {
      {"Arial", false, false, "LiberationSans-Regular.ttf"},
      {"Arial", true, false, "LiberationSans-Bold.ttf"},
      {"Arial", false, true, "LiberationSans-Italic.ttf"},
      {"Arial", true, true, "LiberationSans-BoldItalic.ttf"},
      {"ARIAL", false, false, "LiberationSans-Regular.ttf"},
      // The system configuration would draw this one with a Type 1 clone.
      {"Helvetica", false, false, "LiberationSans-Regular.ttf"},
      {"Times New Roman", true, false, "LiberationSerif-Bold.ttf"},
      {"Times", false, true, "LiberationSerif-Italic.ttf"},
      {"Courier New", false, false, "LiberationMono-Regular.ttf"},
      {"courier", true, true, "LiberationMono-BoldItalic.ttf"},
      // The sfnt file of the family, never its Type 1 twin.
      {"Symbol", false, false, "StandardSymbolsPS.otf"},
      {"MS Mincho", false, false, "DroidSansFallbackFull.ttf"},
      {"MS Gothic", true, false, "DroidSansFallbackFull.ttf"},
      {"MS UI Gothic", false, false, "DroidSansFallbackFull.ttf"},
      {"SimSun", false, false, "DroidSansFallbackFull.ttf"},
      {"MingLiU", false, false, "DroidSansFallbackFull.ttf"},
      {"Batang", false, false, "DroidSansFallbackFull.ttf"},
      {"Dotum", false, true, "DroidSansFallbackFull.ttf"},
      // An installed family is used itself.
      {"Liberation Serif", false, false, "LiberationSerif-Regular.ttf"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(MatchedFile(c.Name, c.Bold, c.Italic), c.File) << c.Name << " bold " << c.Bold << " italic " << c.Italic;
  }
  EXPECT_EQ(platform::SubstituteFamily("times new roman"), "Liberation Serif");
  EXPECT_EQ(platform::SubstituteFamily("Liberation Sans"), "");
}

TEST(FontMatch, BoldTahomaIsTheRegularFaceForOfficeProgramsToEmbolden) {
  if (!Installed("Tahoma")) GTEST_SKIP() << "no Tahoma: fonts-wine or its fontconfig file (scripts/setup.sh) missing";
  // The bold face beside it is as thin as the regular: bold runs showed regular.
  EXPECT_EQ(MatchedFile("Tahoma", true), "tahoma.ttf");
  EXPECT_EQ(MatchedFile("Tahoma"), "tahoma.ttf");
}

TEST(FontMatch, UnknownFamilyFallsBackToAFontOfTheCharacterSet) {
  platform::Font font;
  font.Name = "No Such Family 7";
  font.Size = 12;
  const std::optional<platform::FontFile> latin = platform::MatchFont(font);
  ASSERT_TRUE(latin.has_value()) << "no sfnt font installed at all";
  EXPECT_TRUE(platform::GetGlyphOutline(font, 'A').has_value()) << latin->Path;

  if (!Installed("Droid Sans Fallback")) GTEST_SKIP() << "fonts-droid-fallback not installed";
  // Only the character set changes; the family is still the unknown one, so the set alone has to
  // steer the fallback.
  font.Charset = platform::SHIFTJIS_CHARSET;
  const std::optional<platform::GlyphOutline> kanji = platform::GetGlyphOutline(font, 0x65E5);
  ASSERT_TRUE(kanji.has_value()) << "a Japanese request falls back to a font with kanji";
  EXPECT_FALSE(kanji->Contours.empty());
}

TEST(FontMatch, PixelHeightAtTheScreenResolution) {
  EXPECT_EQ(platform::ScreenPixelsPerInch, 96);
  // Points become pixels by 96 / 72: 750 * 96 / 72 = 1000. The result is rounded to the nearest
  // whole pixel, and zero or negative sizes give 1, so a height is never empty.
  EXPECT_EQ(platform::FontPixelHeight(750), 1000);
  EXPECT_EQ(platform::FontPixelHeight(72), 96);
  EXPECT_EQ(platform::FontPixelHeight(28), 37);  // 37.33
  EXPECT_EQ(platform::FontPixelHeight(5), 7);    // 6.67
  EXPECT_EQ(platform::FontPixelHeight(0), 1);
  EXPECT_EQ(platform::FontPixelHeight(-12), 1);
  // The largest 32-bit size times 96 does not fit 32 bits; a product that wrapped could come out
  // negative.
  EXPECT_GT(platform::FontPixelHeight(2147483647), 0);
}

}  // namespace

/*
 * Hands glyphs placed by coordinates to LayOutPlainText and compares the string it returns with
 * the expected reading order. Word sets a run of glyphs along a direction, Join merges runs into
 * one list, and a table of cases pairs each list with its text. Expected lines each end in CR LF,
 * while no glyphs give an empty string.
 */
#include "pdf/text/plain_text_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "platform/runtime/unicode_transcoders.h"

namespace pdf {
namespace {

// The glyphs of Text (UTF-8) set one after the other from (X, Y) along the
// direction (DX, DY), each half the size wide.
std::vector<TPDFPlainGlyph> Word(const std::string& Text, double X, double Y, double DX = 1, double DY = 0,
                                 double Size = 10) {
  std::vector<TPDFPlainGlyph> glyphs;
  // One glyph is made per UTF-16 unit, so a character outside the Basic Multilingual Plane would
  // be split into two glyphs.
  for (const char16_t c : platform::Utf8ToUtf16(Text)) {
    glyphs.push_back({std::u16string(1, c), X, Y, DX, DY, Size / 2, Size});
    // The pen moves by the glyph's own width, leaving no gap inside a word: "123" from 0 at size
    // 10 ends at 15, so a word starting at 30 stands 15 away.
    X += DX * Size / 2;
    Y += DY * Size / 2;
  }
  return glyphs;
}

std::vector<TPDFPlainGlyph> Join(std::initializer_list<std::vector<TPDFPlainGlyph>> Parts) {
  std::vector<TPDFPlainGlyph> all;
  for (const auto& part : Parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(PlainTextLayout, ReadingOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // One degree lifts a baseline by about 7 over 400 units, less than the size of 10 but enough
  // that equal Y cannot identify a line.
  const double c = std::cos(std::numbers::pi / 180), s = std::sin(std::numbers::pi / 180);
  const struct {
    const char* Name;
    std::vector<TPDFPlainGlyph> Glyphs;
    std::string Expected;
  } cases[] = {
      {"nothing", {}, ""},
      // Set on the page as seen: "םולש" is the word שלום read from the right.
      {"a right-to-left line is read from its right end", Join({Word("123", 0, 0), Word("םולש", 30, 0)}),
       "שלום 123\r\n"},
      {"right-to-left words in a left-to-right line", Join({Word("abc", 0, 0), Word("בא", 30, 0), Word("defg", 50, 0)}),
       "abc אב defg\r\n"},
      {"the direction with the most glyphs comes first", Join({Word("up", 300, 0, 0, 1), Word("across", 0, 0)}),
       "across\r\nup\r\n"},
      {"a line set a degree askew stays one line",
       Join({Word("left", 0, 0, c, s), Word("right", 400 * c, 400 * s, c, s), Word("below", 0, -12, c, s)}),
       "left right\r\nbelow\r\n"},
      {"blanks collapse and trail off", Join({Word("a  b ", 0, 0)}), "a b\r\n"},
      {"glyphs that cannot be placed are left out",
       Join({Word("n", nan, 0), Word("f", 1e300, -1e300), Word("i", 0, 0, 1, 0, inf), Word("z", 0, 0, 1, 0, 0),
             Word("d", 0, 0, 0, 0), Word("ok", 0, 0)}),
       "ok\r\n"},
  };
  // Both sides are compared as UTF-8, and the case's name tells which row failed.
  for (const auto& t : cases) EXPECT_EQ(platform::Utf16ToUtf8(LayOutPlainText(t.Glyphs)), t.Expected) << t.Name;
}

}  // namespace
}  // namespace pdf

/*
 * Checks how a glyph name is split into a kind, a number and a remaining name, using one table of
 * accepted and malformed spellings.
 */
#include "pdf/fonts/font_rasterizer.h"

#include <gtest/gtest.h>

using pdf::ParseGlyphName;
using pdf::TPDFGlyphNameKind;

TEST(GlyphName, FormsOfTheProtocol) {
  struct Case {
    const char* name;
    TPDFGlyphNameKind kind;
    uint32_t value;
    // Expected remaining name: empty for the numeric forms, the part after the prefix for PS, and
    // the whole input for a plain name.
    const char* rest;
  };
  const Case cases[] = {
      {"eacute", TPDFGlyphNameKind::gnPlain, 0, "eacute"},
      {"U+20AC", TPDFGlyphNameKind::gnUnicode, 0x20AC, ""},
      {"U+20ac", TPDFGlyphNameKind::gnUnicode, 0x20AC, ""},
      {"CID:65", TPDFGlyphNameKind::gnCode, 65, ""},
      {"GID:0", TPDFGlyphNameKind::gnGlyph, 0, ""},
      {"PS:uni20AC", TPDFGlyphNameKind::gnPost, 0, "uni20AC"},
      // Malformed numbers keep the name plain rather than naming glyph 0.
      {"GID:", TPDFGlyphNameKind::gnPlain, 0, "GID:"},
      {"GID:12x", TPDFGlyphNameKind::gnPlain, 0, "GID:12x"},
      {"CID:-1", TPDFGlyphNameKind::gnPlain, 0, "CID:-1"},
      {"GID:99999999999", TPDFGlyphNameKind::gnPlain, 0, "GID:99999999999"},
      {"U+20A", TPDFGlyphNameKind::gnPlain, 0, "U+20A"},
      {"", TPDFGlyphNameKind::gnPlain, 0, ""},
  };
  for (const auto& c : cases) {
    // All three fields are compared, so a rejected number must also leave Value at 0.
    const auto parsed = ParseGlyphName(c.name);
    EXPECT_EQ(parsed.Kind, c.kind) << c.name;
    EXPECT_EQ(parsed.Value, c.value) << c.name;
    EXPECT_EQ(parsed.Name, c.rest) << c.name;
  }
}

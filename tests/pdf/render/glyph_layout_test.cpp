// The two measures of a line, glyph by glyph: drawing and reading agree on
// plain text and Type 3 fonts, and part where word spacing or a font
// program's font-matrix scaling come in.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pdf/render/glyph_layout.h"

namespace {

using pdf::TPDFRunMetrics;

// Text size 10, character spacing 1 and word spacing 5: 100 and 500 units
// of glyph space.
TPDFRunMetrics Plain() {
  TPDFRunMetrics m;
  m.Size = 10;
  m.CharSpacing = 1;
  m.WordSpacing = 5;
  return m;
}

// A font program whose glyph units are half the usual.
TPDFRunMetrics Program(double Scaling) {
  TPDFRunMetrics m = Plain();
  m.HasProgram = true;
  m.FMS = 2;
  m.Scaling = Scaling;
  return m;
}

// A Type 3 font whose font matrix scales glyph space by XScale across and
// YScale up: text-space spacing is 1 / (XScale * 10) units per point.
TPDFRunMetrics Type3(double XScale, double YScale = 0.001) {
  TPDFRunMetrics m = Plain();
  m.Units = 1;
  m.Type3 = true;
  m.Type3XScale = XScale;
  m.Type3YScale = YScale;
  return m;
}

TEST(GlyphLayout, SimpleGlyphAdvancesUnderBothMeasures) {
  struct Row {
    const char* Case;
    TPDFRunMetrics Metrics;
    uint16_t Code;
    std::u16string Reads;
    double Width;
    double Drawn;
    double Read;
  };
  const Row rows[] = {
      {"space reading as a space", Plain(), 32, u" ", 250, 850, 850},
      {"letter", Plain(), 'a', u"a", 500, 600, 600},
      // A re-encoded font: code 32 is a letter, drawn word-spaced, read not.
      {"code 32 reading as a letter", Plain(), 32, u"x", 250, 850, 350},
      // Another code mapped to a space is read word-spaced, drawn not.
      {"other code reading as a space", Plain(), 160, u" ", 250, 350, 850},
      {"two UTF-16 units are no space", Plain(), 32, u"  ", 250, 850, 350},
      // A program's widths and spacing follow its font-matrix scaling when drawn.
      {"letter of a scaled program", Program(100), 'a', u"a", 500, 300, 600},
      {"space of a scaled program", Program(100), 32, u" ", 250, 425, 850},
      {"scaled program, half width", Program(50), 'a', u"a", 500, 175, 600},
      // A Type 3 font's spacing is in text space, brought into glyph space through its font matrix.
      {"Type 3 letter", Type3(0.001), 'a', u"a", 500, 600, 600},
      {"Type 3 space", Type3(0.001), 32, u" ", 250, 850, 850},
      {"Type 3 letter, 100 units to the em", Type3(0.01), 'a', u"a", 50, 60, 60},
      {"Type 3 letter, no x scale", Type3(0), 'a', u"a", 500, 500, 500},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Case);
    const double drawn = pdf::DrawnSimpleAdvance(row.Metrics, row.Width, pdf::DrawnTakesWordSpacing(row.Code));
    const double read = row.Width + pdf::ReadSimpleSpacing(row.Metrics, pdf::ReadTakesWordSpacing(row.Reads));
    EXPECT_DOUBLE_EQ(drawn, row.Drawn);
    EXPECT_DOUBLE_EQ(read, row.Read);
  }
}

TEST(GlyphLayout, TJNumbersUnderBothMeasures) {
  struct Row {
    const char* Case;
    TPDFRunMetrics Metrics;
    std::optional<double> Drawn;
    std::optional<double> Read;
  };
  TPDFRunMetrics degenerate = Program(100);
  degenerate.FMS = 0;
  // The glyph matrix scales a Type 3 pen across already.
  TPDFRunMetrics type3Narrow = Type3(0.001);
  type3Narrow.Scaling = 50;
  TPDFRunMetrics plainNarrow = Plain();
  plainNarrow.Scaling = 50;
  const Row rows[] = {
      {"plain font", Plain(), -200, -200},
      {"plain font at half scaling", plainNarrow, -200, -200},
      {"scaled program", Program(100), -100, -200},
      {"Type 3 font matrix of 0.001", Type3(0.001), -200, -200},
      {"Type 3 font matrix of 0.01", Type3(0.01), -20, -20},
      {"Type 3 font at half scaling", type3Narrow, -200, -200},
      // Without an x scale the line has no length in glyph space to move along.
      {"Type 3 font matrix without x scale", Type3(0), 0.0, 0.0},
      {"program of zero scaling", degenerate, std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Case);
    const std::optional<double> drawn = pdf::DrawnAdjustment(row.Metrics, 200);
    const std::optional<double> read = pdf::ReadAdjustment(row.Metrics, 200);
    ASSERT_EQ(drawn.has_value(), row.Drawn.has_value());
    ASSERT_EQ(read.has_value(), row.Read.has_value());
    if (drawn) {
      EXPECT_DOUBLE_EQ(*drawn, *row.Drawn);
    }
    if (read) {
      EXPECT_DOUBLE_EQ(*read, *row.Read);
    }
  }
}

TEST(GlyphLayout, CompositeGlyphsAndRunMovesAgree) {
  const TPDFRunMetrics m = Plain();
  EXPECT_DOUBLE_EQ(pdf::CompositeSpacing(m), 100);
  // 1850 units of a 10-point run at 80 % scaling move the position 14.8.
  TPDFRunMetrics scaled = Program(80);
  scaled.FMS = 1;
  EXPECT_DOUBLE_EQ(pdf::DrawnRunMove(scaled, 1850), 14.8);
  EXPECT_DOUBLE_EQ(pdf::ReadRunMove(scaled, 1850), 14.8);
  scaled.FMS = 0;
  EXPECT_DOUBLE_EQ(pdf::DrawnRunMove(scaled, 1850), pdf::ReadRunMove(scaled, 1850));
}

// A Type 3 run moves the text position by its pen through the font matrix,
// and its rise goes into glyph space the same way up.
TEST(GlyphLayout, Type3MovesAndRiseGoThroughTheFontMatrix) {
  struct Row {
    const char* Case;
    TPDFRunMetrics Metrics;
    double Move;
    double Rise;
  };
  TPDFRunMetrics narrow = Type3(0.01, 0.01);
  narrow.Scaling = 80;
  const Row rows[] = {
      {"1000 units to the em", Type3(0.001), 18.5, 300},
      {"100 units to the em at 80 % scaling", narrow, 148, 30},
      {"font matrix without scales", Type3(0, 0), 0, 0},
      {"mirrored font matrix", Type3(-0.001, -0.001), -18.5, -300},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Case);
    // 1850 units of glyph space at 10 points; a 3-point rise.
    EXPECT_DOUBLE_EQ(pdf::DrawnRunMove(row.Metrics, 1850), row.Move);
    EXPECT_DOUBLE_EQ(pdf::ReadRunMove(row.Metrics, 1850), row.Move);
    EXPECT_DOUBLE_EQ(pdf::GlyphSpaceRise(row.Metrics, 3), row.Rise);
  }
  EXPECT_DOUBLE_EQ(pdf::GlyphSpaceRise(Plain(), 3), 300);
}

TEST(GlyphLayout, GlyphNames) {
  std::string scratch;
  pdf::TPDFLaidGlyph glyph;
  glyph.Code = 0x141;
  glyph.GlyphId = 1234;
  EXPECT_EQ(pdf::GlyphName(nullptr, glyph, scratch), "GID:1234");
  // A simple font names its glyph by the code's low byte.
  std::string names[256];
  names[0x41] = "A";
  EXPECT_EQ(&pdf::GlyphName(names, glyph, scratch), &names[0x41]);
}

}  // namespace

// Every embedded TrueType program of the corpus loads, each of its glyphs
// draws as well-formed closed contours with finite coordinates, and those
// contours are FreeType's outline of the glyph.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "pdf/fonts/truetype_rasterizer.h"
#include "tests/support/corpus.h"
#include "tests/support/corpus_fonts.h"
#include "tests/support/freetype_outline.h"
#include "tests/support/recording_canvas.h"

namespace {

// Well-formed: each contour opens with a move and ends with a close, and
// nothing but segments comes between.
::testing::AssertionResult WellFormed(const testsupport::RecordingCanvas& C) {
  // True between a move and its close. A drawing without calls never opens a contour and so
  // passes, as empty glyphs need.
  bool open = false;
  for (const testsupport::CanvasCall& call : C.Calls) {
    for (double a : call.Args)
      if (!std::isfinite(a)) return ::testing::AssertionFailure() << "coordinate " << a;
    if (call.Op == "M" && !open) {
      open = true;
    } else if (call.Op == "Z" && open) {
      open = false;
    } else if ((call.Op != "L" && call.Op != "Q") || !open) {
      // Reached by a move inside an open contour, by a close or segment outside one, and by cubic
      // curves, since TrueType outlines have only lines and quadratic curves.
      return ::testing::AssertionFailure() << "unexpected " << call;
    }
  }
  if (open) return ::testing::AssertionFailure() << "contour left open";
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(TrueTypeCorpus, EveryEmbeddedGlyphDraws) {
  DOCOVIA_CORPUS_OR_SKIP();
  const auto fonts = testsupport::CorpusTrueTypeFonts();
  int loaded = 0, glyphs = 0, drawn = 0;
  for (const auto& font : fonts) {
    // Names the font in each failure below, whose own messages give only the glyph number.
    SCOPED_TRACE(font.Source);
    pdf::TPDFTrueTypeRasterizer2 rasterizer;
    rasterizer.Parser().LoadFromString(font.Program);
    const int32_t count = rasterizer.Parser().GlyphCount();
    if (count > 0) ++loaded;
    const testsupport::FreeTypeFace face(font.Program);
    ASSERT_NE(nullptr, face.Face());
    ASSERT_EQ(count, face.Face()->num_glyphs);
    // Brings FreeType's font units to 1000 per em: with 2048 units per em, 2048 becomes 1000.
    const double scale = 1000.0 / face.Face()->units_per_EM;
    for (int32_t g = 0; g < count; ++g) {
      testsupport::RecordingCanvas canvas;
      double x = 0, y = 0;
      // A GID name picks the glyph by number, so glyphs without a name or character code are
      // reached too. The answer must be true even for an empty glyph.
      ASSERT_TRUE(rasterizer.RenderToCanvas(x, y, canvas, testsupport::kIdentity, "GID:" + std::to_string(g)))
          << "glyph " << g;
      ASSERT_TRUE(WellFormed(canvas)) << "glyph " << g;
      const pdf::TPDFTTglyfTable data = rasterizer.Parser().GetGlyphData(g);
      if (data.Points.empty() && data.Composites.empty()) {
        EXPECT_TRUE(canvas.Calls.empty()) << "glyph " << g;
      }
      const FT_GlyphSlot slot = face.LoadUnscaled(static_cast<FT_UInt>(g));
      ASSERT_NE(nullptr, slot);
      // FreeType moves an outline so that its left edge lies at the left side bearing, while the
      // rasterizer keeps the coordinates of the glyf table. With xMin 50 and a bearing of 30 the
      // two differ by 20. Composites report no contours of their own and are compared without this
      // shift.
      const double dx = static_cast<double>(data.xMin - slot->metrics.horiBearingX);
      EXPECT_TRUE(testsupport::SameOutline(
          testsupport::PointsOf(slot->outline, scale, data.numberOfContours > 0 ? dx : 0), canvas.Contours()))
          << "glyph " << g;
      ++glyphs;
      if (!canvas.Calls.empty()) ++drawn;
    }
  }
  std::printf("%zu TrueType programs, %d with glyphs; %d glyphs, %d with outlines\n", fonts.size(), loaded, glyphs,
              drawn);
  // Without this the test would also pass if no font of the corpus gave an outline.
  EXPECT_GT(drawn, 0);
}

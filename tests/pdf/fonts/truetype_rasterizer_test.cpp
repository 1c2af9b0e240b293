#include "pdf/fonts/truetype_rasterizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/corpus.h"
#include "tests/support/freetype_outline.h"
#include "tests/support/glyph_drawing.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/truetype_builder.h"

using namespace pdf;
using testsupport::DrawGlyph;
using testsupport::FreeTypeFace;
using testsupport::Outline;
using testsupport::OutlinePoint;
using testsupport::PointsOf;
using testsupport::Polygon;
using testsupport::RecordingCanvas;
using testsupport::SameOutline;
using testsupport::TrueTypeBuilder;
using testsupport::TTCmap;
using testsupport::TTGlyph;
using testsupport::TTPoint;

namespace {

const char* const kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

class LiberationSans : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kLiberationSans)) GTEST_SKIP() << "Liberation Sans is not installed";
    Rasterizer.Parser().LoadFromString(testsupport::ReadFileBytes(kLiberationSans));
    ASSERT_NE(nullptr, Face.Face());
    Scale = 1000.0 / Face.Face()->units_per_EM;
  }

  ::testing::AssertionResult MatchesFreeType(const std::string& CharName, FT_UInt Glyph) {
    const FT_GlyphSlot slot = Face.LoadUnscaled(Glyph);
    if (slot == nullptr) return ::testing::AssertionFailure() << "no glyph";
    return SameOutline(PointsOf(slot->outline, Scale), DrawGlyph(Rasterizer, CharName).Contours());
  }

  FreeTypeFace Face{testsupport::ReadFileBytes(kLiberationSans)};
  TPDFTrueTypeRasterizer2 Rasterizer;
  double Scale = 1;
};

}  // namespace

TEST_F(LiberationSans, LetterAMatchesFreeType) {
  const FT_UInt a = FT_Get_Char_Index(Face.Face(), 'A');
  ASSERT_NE(0u, a);
  EXPECT_TRUE(MatchesFreeType("A", a));
  EXPECT_TRUE(MatchesFreeType("O", FT_Get_Char_Index(Face.Face(), 'O')));  // quadratic curves
}

TEST_F(LiberationSans, EveryGlyphMatchesFreeType) {
  int compared = 0;
  for (FT_Long g = 0; g < Face.Face()->num_glyphs; ++g) {
    EXPECT_TRUE(MatchesFreeType("GID:" + std::to_string(g), static_cast<FT_UInt>(g))) << "glyph " << g;
    ++compared;
  }
  EXPECT_GT(compared, 1000);
}

TEST_F(LiberationSans, CompositeDrawsBaseAndAccent) {
  const Outline a = DrawGlyph(Rasterizer, "A").Contours();
  const Outline acute = DrawGlyph(Rasterizer, "acute").Contours();
  const Outline aacute = DrawGlyph(Rasterizer, "Aacute").Contours();
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(acute.empty());
  ASSERT_EQ(a.size() + acute.size(), aacute.size());
  // The base comes first, unmoved; the accent follows, moved as a whole.
  EXPECT_TRUE(SameOutline(a, Outline(aacute.begin(), aacute.begin() + static_cast<ptrdiff_t>(a.size()))));
  const OutlinePoint first = aacute[a.size()][0];
  EXPECT_GT(first.Y, 700);  // above the cap height
  EXPECT_TRUE(MatchesFreeType("Aacute", FT_Get_Char_Index(Face.Face(), 0xC1)));
}

TEST_F(LiberationSans, WidthsOfPostNames) {
  TPDFCharsetNames names;
  names[65] = "A";
  names[32] = "space";
  names[66] = "no-such-glyph";
  TPDFCharsetWidths widths{};
  widths[66] = 123;
  Rasterizer.GetWidths(names, widths);
  EXPECT_NEAR(667, widths[65], 1);
  EXPECT_NEAR(278, widths[32], 1);
  EXPECT_EQ(123, widths[66]);
}

namespace {

// Glyph g is a triangle whose first point is (g, 0), so that the first move
// of a drawing tells which glyph was drawn.
TTGlyph Marker(int G) { return Polygon({{G, 0}, {G, 1}, {G + 1, 1}}); }

int DrawnGlyph(TPDFTrueTypeRasterizer2& R, const std::string& CharName) {
  const RecordingCanvas c = DrawGlyph(R, CharName);
  return c.Calls.empty() ? -1 : static_cast<int>(c.Calls[0].Args[0]);
}

TrueTypeBuilder LookupFont(bool WithUnicodeMap) {
  TrueTypeBuilder b;
  for (int g = 0; g < 12; ++g) b.Glyphs.push_back(Marker(g));
  b.PostVersion = 0x00020000;
  b.Names = {".notdef", "A", "eacute", "myglyph", "eacute", "", "", "", "", "", "", "B"};
  if (WithUnicodeMap) b.Cmaps.push_back(TTCmap{3, 1, 4, {{0x41, 1}, {0xE9, 2}, {0x4100, 9}}});
  b.Cmaps.push_back(TTCmap{1, 0, 0, {{142, 5}, {0x41, 6}}});
  b.Cmaps.push_back(TTCmap{3, 0, 4, {{0xF041, 7}, {0xF141, 8}, {0xF000, 10}}});
  return b;
}

}  // namespace

TEST(TrueTypeRasterizer, GlyphLookUpOrder) {
  struct Case {
    bool UnicodeMap, Symbolic;
    const char* Name;
    int Glyph;
  };
  const Case cases[] = {
      // (3,1) through the glyph list comes before (1,0) and post names.
      {true, false, "A", 1},
      {true, false, "eacute", 2},
      {true, false, "U+00E9", 2},
      {true, false, "U+0042", 0},  // not in (3,1): no post fallback while (3,1) exists
      {true, false, "myglyph", 3},
      {true, false, "PS:myglyph", 3},
      {true, false, "PS:A", 1},
      {true, false, "GID:12", -1},  // beyond the font: nothing drawn
      {true, false, "GID:9", 9},
      {true, false, "nosuchname", 0},
      {true, false, "CID:65", 0},  // codes are looked up only in symbolic fonts
      // Symbolic: the code's low byte in (3,0), then (1,0), then (3,1); the last match wins.
      {true, true, "CID:65", 8},
      {true, true, "CID:0", 10},
      {true, true, "GID:0", 0},
      {true, true, "A", 1},
      // Without (3,1): (1,0) by the MacRoman code, then post names.
      {false, false, "eacute", 5},
      {false, false, "U+00E9", 4},  // the post name of U+00E9's glyph name
      {false, false, "U+0042", 11},
      {false, false, "A", 6},
      {false, false, "myglyph", 3},
      {false, true, "CID:65", 8},
      {false, true, "CID:142", 5},  // (3,0) lacks 142: the (1,0) code
  };
  for (const Case& c : cases) {
    TPDFTrueTypeRasterizer2 r;
    r.Parser().LoadFromString(LookupFont(c.UnicodeMap).Build());
    r.SetFlags(c.Symbolic ? 4 : 32);
    EXPECT_EQ(c.Glyph, DrawnGlyph(r, c.Name))
        << c.Name << (c.UnicodeMap ? " with" : " without") << " (3,1)" << (c.Symbolic ? ", symbolic" : "");
  }
}

TEST(TrueTypeRasterizer, OutlineConversion) {
  TrueTypeBuilder b;
  b.UnitsPerEm = 2000;
  TTGlyph offCurve;  // four off-curve points
  offCurve.Contours = {{{0, 0, false}, {200, 0, false}, {200, 200, false}, {0, 200, false}}};
  TTGlyph mixed;  // on, off, off, on, then a closing off point; a second one-point contour
  mixed.Contours = {{{0, 0, true}, {100, 0, false}, {200, 100, false}, {200, 200, true}, {0, 200, false}},
                    {{50, 50, true}}};
  TTGlyph composite;
  composite.Components = {{1, 0, 0, 8, {0.5}}, {2, 1000, 0, 0, {}}};
  b.Glyphs = {TTGlyph{}, offCurve, mixed, composite};
  TPDFTrueTypeRasterizer2 r;
  r.Parser().LoadFromString(b.Build());

  EXPECT_EQ("M 0 0 Q 100 0 100 50 Q 100 100 50 100 Q 0 100 0 0 Z", DrawGlyph(r, "GID:1").Text());
  EXPECT_EQ("M 0 0 Q 50 0 75 25 Q 100 50 100 100 Q 0 100 0 0 Z M 25 25 L 25 25 Z", DrawGlyph(r, "GID:2").Text());
  // Scaled by one half, then the second component moved 1000 units.
  EXPECT_EQ(
      "M 0 0 Q 50 0 50 25 Q 50 50 25 50 Q 0 50 0 0 Z M 500 0 Q 550 0 575 25 Q 600 50 600 100 Q 500 100 500 0 Z "
      "M 525 25 L 525 25 Z",
      DrawGlyph(r, "GID:3").Text());

  // The origin moves first, then the caller's matrix applies.
  RecordingCanvas canvas;
  double x = 10, y = 20;
  ASSERT_TRUE(r.RenderToCanvas(x, y, canvas, TPDFXForm{2, 0, 0, 3, 1, 1}, "GID:1"));
  EXPECT_EQ("M 21 61", canvas.Text().substr(0, 7));
  EXPECT_EQ(10, x);
}

TEST(TrueTypeRasterizer, NestedAndSelfReferencingComposites) {
  TrueTypeBuilder b;
  TTGlyph inner, outer, loop;
  inner.Components = {{1, 10, 0, 0, {}}};
  outer.Components = {{2, 0, 100, 0, {}}};
  loop.Components = {{4, 1, 1, 0, {}}, {1, 0, 0, 0, {}}};  // uses itself first
  b.Glyphs = {TTGlyph{}, Marker(1), inner, outer, loop};
  TPDFTrueTypeRasterizer2 r;
  r.Parser().LoadFromString(b.Build());
  EXPECT_EQ("M 11 100 L 11 101 L 12 101 Z", DrawGlyph(r, "GID:3").Text());
  // The loop ends at the depth bound; every level still adds the marker.
  const RecordingCanvas looped = DrawGlyph(r, "GID:4");
  EXPECT_FALSE(looped.Calls.empty());
  EXPECT_LT(looped.Calls.size(), 100u);
}

TEST(TrueTypeRasterizer, ShapesAreKeptPerGlyphName) {
  TrueTypeBuilder b;
  b.Glyphs = {TTGlyph{}, Marker(1)};
  TPDFTrueTypeRasterizer2 r;
  r.Parser().LoadFromString(b.Build());
  const std::string first = DrawGlyph(r, "GID:1").Text();
  // Another font under the same rasterizer: the kept shape is replayed.
  b.Glyphs = {TTGlyph{}, Marker(5)};
  r.Parser().LoadFromString(b.Build());
  EXPECT_EQ(first, DrawGlyph(r, "GID:1").Text());
  EXPECT_EQ(5, DrawnGlyph(r, "GID:01"));
}

TEST(TrueTypeRasterizer, FontWithoutGlyphsDrawsNothing) {
  TPDFTrueTypeRasterizer2 r;
  bool drawn = true;
  EXPECT_TRUE(DrawGlyph(r, "A", &drawn).Calls.empty());
  EXPECT_FALSE(drawn);
  r.Parser().LoadFromString("not a font");
  EXPECT_TRUE(DrawGlyph(r, "A", &drawn).Calls.empty());
  EXPECT_FALSE(drawn);
  EXPECT_DOUBLE_EQ(1.0, r.FontMatrixScaling());

  // An empty glyph draws nothing but counts as drawn.
  TrueTypeBuilder b;
  b.Glyphs = {TTGlyph{}, TTGlyph{}};
  r.Parser().LoadFromString(b.Build());
  EXPECT_TRUE(DrawGlyph(r, "GID:1", &drawn).Calls.empty());
  EXPECT_TRUE(drawn);
}

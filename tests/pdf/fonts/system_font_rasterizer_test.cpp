// The two ways of drawing installed fonts: reading the font's file into the
// TrueType rasterizer, and drawing characters from the system's outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "pdf/fonts/simple_truetype_rasterizer.h"
#include "pdf/fonts/stand_in_rasterizer.h"
#include "pdf/fonts/truetype_rasterizer.h"
#include "tests/support/corpus.h"
#include "tests/support/glyph_drawing.h"
#include "tests/support/recording_canvas.h"

using namespace pdf;
using testsupport::CanvasCall;
using testsupport::DrawGlyph;
using testsupport::RecordingCanvas;

namespace {

const char* const kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

class InstalledFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kLiberationSans)) GTEST_SKIP() << "Liberation Sans is not installed";
  }
};

// The end point of every segment, and its kind: 'L' a line, 'C' a curve.
std::vector<CanvasCall> SegmentEnds(const RecordingCanvas& C) {
  std::vector<CanvasCall> ends;
  for (const CanvasCall& call : C.Calls) {
    const size_t n = call.Args.size();
    if (call.Op == "M" || call.Op == "L") ends.push_back({call.Op, {call.Args[0], call.Args[1]}});
    if (call.Op == "Q" || call.Op == "C") ends.push_back({"C", {call.Args[n - 2], call.Args[n - 1]}});
  }
  return ends;
}

}  // namespace

TEST_F(InstalledFonts, FontFileReadIntoTheParser) {
  TPDFTrueTypeRasterizer2 system;
  system.Font().Name = "Liberation Sans";
  system.LoadFromFont();
  TPDFTrueTypeRasterizer2 file;
  file.Parser().LoadFromString(testsupport::ReadFileBytes(kLiberationSans));
  EXPECT_GT(system.Tables().GlyphCount(), 1000);
  EXPECT_EQ(file.Parser().GlyphCount(), system.Tables().GlyphCount());
  EXPECT_FALSE(system.HasCFFTable());
  EXPECT_TRUE(system.FontData().empty());
  bool drawn = false;
  EXPECT_EQ(DrawGlyph(file, "Aacute", &drawn).Text(), DrawGlyph(system, "Aacute", &drawn).Text());

  // A family known by its stand-in.
  TPDFTrueTypeRasterizer2 arial;
  arial.Font().Name = "Arial";
  arial.LoadFromFont();
  EXPECT_EQ(file.Parser().GlyphCount(), arial.Tables().GlyphCount());
}

TEST_F(InstalledFonts, CacheReadsEachFontOnceWithinItsBound) {
  TPDFInstalledFontCache cache;
  TPDFTrueTypeRasterizer2 first, second, other;
  first.Font().Name = second.Font().Name = "Liberation Sans";
  other.Font().Name = "Liberation Serif";
  for (TPDFTrueTypeRasterizer2* r : {&first, &second, &other}) r->LoadFromFont(&cache);
  EXPECT_EQ(&first.Tables(), &second.Tables());
  EXPECT_NE(&first.Tables(), &other.Tables());
  EXPECT_EQ(cache.Count(), 2u);
  const size_t one = testsupport::ReadFileBytes(kLiberationSans).size();
  EXPECT_GE(cache.Bytes(), one);

  // Room for one font: the older goes, while the rasterizer holding it keeps it.
  TPDFInstalledFontCache small(one + one / 2);
  TPDFTrueTypeRasterizer2 sans, serif;
  sans.Font().Name = "Liberation Sans";
  serif.Font().Name = "Liberation Serif";
  sans.LoadFromFont(&small);
  serif.LoadFromFont(&small);
  EXPECT_EQ(small.Count(), 1u);
  EXPECT_LE(small.Bytes(), one + one / 2);
  EXPECT_GT(sans.Tables().GlyphCount(), 1000);
  // A font larger than the whole bound is read but not kept.
  TPDFInstalledFontCache tiny(16);
  sans.LoadFromFont(&tiny);
  EXPECT_EQ(tiny.Count(), 0u);
  EXPECT_GT(sans.Tables().GlyphCount(), 1000);
}

TEST_F(InstalledFonts, OpenTypeFontKeepsItsDataForTheCFFDecoder) {
  TPDFTrueTypeRasterizer2 r;
  r.Font().Name = "Nimbus Sans";
  r.LoadFromFont();
  if (r.Tables().GetCFFDataPosition() == 0) GTEST_SKIP() << "no OpenType font installed for Nimbus Sans";
  EXPECT_TRUE(r.HasCFFTable());
  EXPECT_EQ("OTTO", r.FontData().substr(0, 4));
  EXPECT_FALSE(r.Tables().GetCFFData().empty());
}

TEST_F(InstalledFonts, CharactersDrawnFromSystemOutlines) {
  TPDFSimpleTrueTypeRasterizer simple;
  simple.Font().Name = "Liberation Sans";
  TPDFTrueTypeRasterizer2 file;
  file.Parser().LoadFromString(testsupport::ReadFileBytes(kLiberationSans));
  EXPECT_DOUBLE_EQ(1.0, simple.FontMatrixScaling());

  // Both draw one em as 1000 units: the same contours, curves raised to cubic.
  const std::pair<const char*, const char*> characters[] = {{"CID:65", "A"}, {"GID:79", "O"}, {"CID:233", "eacute"}};
  for (const auto& [name, glyph] : characters) {
    bool drawn = false;
    const auto got = SegmentEnds(DrawGlyph(simple, name, &drawn, 100));
    EXPECT_TRUE(drawn) << name;
    const auto want = SegmentEnds(DrawGlyph(file, glyph, &drawn, 100));
    ASSERT_EQ(want.size(), got.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(want[i].Op, got[i].Op) << name << " segment " << i;
      EXPECT_NEAR(want[i].Args[0], got[i].Args[0], 1) << name << " segment " << i;
      EXPECT_NEAR(want[i].Args[1], got[i].Args[1], 1) << name << " segment " << i;
    }
  }

  // Only numbered names give a character; 0 draws nothing and answers false.
  bool drawn = true;
  for (const char* name : {"A", "CID:0", "GID:x", "U+0041"}) {
    EXPECT_TRUE(DrawGlyph(simple, name, &drawn).Calls.empty()) << name;
    EXPECT_FALSE(drawn) << name;
  }
  EXPECT_TRUE(DrawGlyph(simple, "CID:32", &drawn).Calls.empty());  // a blank
  EXPECT_TRUE(drawn);
}

// A standard font's stand-in chooses its installed font when it first draws,
// and draws then what the font chosen at once draws; it counts 1000 units
// per em before and after, as the standard widths do.
TEST_F(InstalledFonts, StandInChosenWhenFirstDrawn) {
  const struct {
    const char* Name;
    const char* Family;
    bool Bold;
    bool Italic;
  } cases[] = {{"Helvetica", "Arial", false, false},
               {"Times-Bold", "Times New Roman", true, false},
               {"Courier-Oblique", "Courier New", false, true},
               {"Symbol", "Symbol", false, false}};
  for (const auto& c : cases) {
    TPDFInstalledFontCache cache;
    TPDFStandInRasterizer standIn(c.Name, 0, &cache);
    EXPECT_DOUBLE_EQ(standIn.FontMatrixScaling(), 1.0) << c.Name;
    EXPECT_FALSE(standIn.Chosen()) << c.Name;
    EXPECT_EQ(cache.Count(), 0u) << c.Name;

    platform::Font chosen;
    const std::unique_ptr<TPDFFontRasterizer> direct = MakeInstalledFontRasterizer(c.Name, 0, nullptr, chosen);
    const char* glyph = std::string_view(c.Name) == "Symbol" ? "alpha" : "Aacute";
    bool drawn = false;
    const std::string got = DrawGlyph(standIn, glyph, &drawn).Text();
    EXPECT_TRUE(drawn) << c.Name;
    EXPECT_TRUE(standIn.Chosen()) << c.Name;
    EXPECT_EQ(cache.Count(), 1u) << c.Name;
    EXPECT_EQ(got, DrawGlyph(*direct, glyph, &drawn).Text()) << c.Name;
    EXPECT_DOUBLE_EQ(standIn.FontMatrixScaling(), 1.0) << c.Name;

    const platform::Font& font = standIn.SystemFont();
    EXPECT_EQ(font.Name, chosen.Name) << c.Name;
    EXPECT_EQ(font.Name, c.Family) << c.Name;
    EXPECT_EQ(font.Bold, c.Bold) << c.Name;
    EXPECT_EQ(font.Italic, c.Italic) << c.Name;
  }
}

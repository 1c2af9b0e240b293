/*
 * Checks glyph outlines that the converter collects from installed fonts against FreeType's own
 * decomposition of the same glyphs. FreeType's callbacks fill a reference of start points and line
 * or cubic parts, and the comparison then walks both contour by contour and part by part. One test
 * needs no font and feeds hand-written outline records straight into a curve collection. A
 * converter keeps adding contours until it is cleared, so tests either use a new one or count on
 * what earlier calls left. Tests that read a font skip themselves when its file is absent.
 */
#include "pdf/graphics/ttf_to_vector.h"

#include <ft2build.h>
#include FT_OUTLINE_H
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "tests/support/corpus.h"
#include "tests/support/freetype_outline.h"

namespace {

using pdf::TDPoint;
using pdf::TFontLine;
using pdf::TFontPart;
using pdf::TFontSpline;

const char* const kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const kSymbols = "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf";
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A Tolerance of 0 demands exact equality, used where a point must be passed through without
// arithmetic.
void ExpectNear(const TDPoint& Got, const TDPoint& Want, double Tolerance, const char* What) {
  EXPECT_NEAR(Got.X, Want.X, Tolerance) << What;
  EXPECT_NEAR(Got.Y, Want.Y, Tolerance) << What;
}

TEST(FontCurveCollection, RecordsBecomeLinesAndCubicSegments) {
  platform::GlyphOutline outline;
  platform::OutlineContour contour;
  contour.Start = {0, 0};
  // A quadratic record of three points from A = (0, 0): p0 = (6, 0),
  // p1 = (12, 6), p2 = (12, 12); its first piece ends halfway between p0
  // and p1, its second at p2.
  contour.Records.push_back({platform::OutlineRecordType::QSpline, {{6, 0}, {12, 6}, {12, 12}}});
  // A line record is a polyline: each of its two points ends a segment of its own, which gives
  // parts 2 and 3.
  contour.Records.push_back({platform::OutlineRecordType::Line, {{0, 12}, {-3, 6}}});
  // A cubic segment takes three points, so the first three make one segment and (-1, -1) is left
  // over.
  contour.Records.push_back({platform::OutlineRecordType::CSpline, {{-3, 3}, {-2, 1}, {-1, 0}, {-1, -1}}});
  outline.Contours.push_back(contour);
  // A contour without records still takes a slot in both lists, which keeps start points and part
  // lists in step by index.
  outline.Contours.push_back({{5, 5}, {}});

  pdf::TFontCurveCollection collection;
  pdf::AppendGlyphOutline(collection, outline);
  ASSERT_EQ(collection.StartPoints().size(), 2u);
  ASSERT_EQ(collection.Parts().size(), 2u);
  EXPECT_EQ(collection.StartPoints()[1].X, 5);
  EXPECT_TRUE(collection.Parts()[1].empty());
  const std::vector<TFontPart>& parts = collection.Parts()[0];
  ASSERT_EQ(parts.size(), 5u) << "two quadratic pieces, two lines, one whole cubic (the stray point is dropped)";

  const TFontSpline* first = std::get_if<TFontSpline>(&parts[0]);
  ASSERT_NE(first, nullptr);
  // Raising a quadratic to a cubic puts each control point two thirds of the way from an end to
  // the quadratic's control. With A = (0, 0), p0 = (6, 0) and E = (9, 3) that gives (12 / 3, 0) =
  // (4, 0) and ((9 + 12) / 3, 3 / 3) = (7, 1).
  ExpectNear(first->ControlA, {4, 0}, 1e-12, "(A + 2 p0) / 3");
  ExpectNear(first->ControlB, {7, 1}, 1e-12, "(E + 2 p0) / 3");
  ExpectNear(first->EndPoint, {9, 3}, 1e-12, "midpoint of p0 and p1");
  const TFontSpline* second = std::get_if<TFontSpline>(&parts[1]);
  ASSERT_NE(second, nullptr);
  ExpectNear(second->ControlA, {11, 5}, 1e-12, "from the midpoint through p1");
  ExpectNear(second->ControlB, {12, 8}, 1e-12, "");
  ExpectNear(second->EndPoint, {12, 12}, 1e-12, "p2");
  ASSERT_TRUE(std::holds_alternative<TFontLine>(parts[2]));
  ExpectNear(std::get<TFontLine>(parts[3]).EndPoint, {-3, 6}, 0, "second line");
  const TFontSpline* cubic = std::get_if<TFontSpline>(&parts[4]);
  ASSERT_NE(cubic, nullptr);
  ExpectNear(cubic->ControlA, {-3, 3}, 0, "cubic points kept");
  ExpectNear(cubic->EndPoint, {-1, 0}, 0, "cubic end");

  collection.Clear();
  EXPECT_TRUE(collection.StartPoints().empty());
  EXPECT_TRUE(collection.Parts().empty());
  collection.AddLine(1, 1);  // no contour to add to
  EXPECT_TRUE(collection.Parts().empty());
}

// FreeType's own walk of an unscaled outline, scaled to pixels: per contour
// its start and segments, quadratic ones raised to cubic. The way back to the
// start is left implied, as the converter leaves it.
struct TExpected {
  // Starts[i] belongs to Parts[i]; OnMove appends to both.
  std::vector<TDPoint> Starts;
  std::vector<std::vector<TFontPart>> Parts;
  // Must be set before the outline is decomposed, since the callbacks scale points as they arrive;
  // 1 would leave them in font units.
  double Scale = 1;
  // The end of the last segment, already scaled. FreeType does not pass a segment's start point,
  // and OnConic needs it.
  TDPoint Current;
};

TDPoint Scaled(const FT_Vector* V, void* User) {
  const double scale = static_cast<TExpected*>(User)->Scale;
  return {V->x * scale, V->y * scale};
}

// Opens a contour with an empty part list, so that back() is valid in the segment callbacks that
// follow. As in the other callbacks, returning 0 tells FreeType to go on; any other value would
// stop the walk.
int OnMove(const FT_Vector* To, void* User) {
  auto* e = static_cast<TExpected*>(User);
  e->Current = Scaled(To, User);
  e->Starts.push_back(e->Current);
  e->Parts.emplace_back();
  return 0;
}

int OnLine(const FT_Vector* To, void* User) {
  auto* e = static_cast<TExpected*>(User);
  e->Current = Scaled(To, User);
  e->Parts.back().push_back(TFontLine{e->Current});
  return 0;
}

int OnConic(const FT_Vector* Control, const FT_Vector* To, void* User) {
  auto* e = static_cast<TExpected*>(User);
  // Copied before Current moves on to the end point, because the first cubic control is computed
  // from the segment's start.
  const TDPoint a = e->Current;
  const TDPoint b = Scaled(Control, User);
  const TDPoint end = Scaled(To, User);
  e->Parts.back().push_back(
      TFontSpline{{(a.X + 2 * b.X) / 3, (a.Y + 2 * b.Y) / 3}, {(end.X + 2 * b.X) / 3, (end.Y + 2 * b.Y) / 3}, end});
  e->Current = end;
  return 0;
}

int OnCubic(const FT_Vector* ControlA, const FT_Vector* ControlB, const FT_Vector* To, void* User) {
  auto* e = static_cast<TExpected*>(User);
  e->Current = Scaled(To, User);
  e->Parts.back().push_back(TFontSpline{Scaled(ControlA, User), Scaled(ControlB, User), e->Current});
  return 0;
}

struct TReference {
  TExpected Outline;
  int32_t Advance = 0;
};

// Loads the glyph in font units and scales it here in floating point, so FreeType's own rounding
// to a pixel grid does not enter the reference. At 1000 pixels per em and 2048 units the scale is
// about 0.488, and an advance of 1593 units becomes 777.8, rounded to 778.
TReference FreeTypeOutline(const char* Path, FT_ULong CharCode, int32_t PixelsPerEm) {
  TReference ref;
  const testsupport::FreeTypeFace face(testsupport::ReadFileBytes(Path));
  const FT_GlyphSlot glyph = face.Face() == nullptr ? nullptr
                                                    : face.LoadUnscaled(FT_Get_Char_Index(face.Face(), CharCode));
  // An unreadable face or glyph yields an empty outline and advance 0. Callers that assert a
  // non-empty outline first keep two empty results from passing as a match.
  if (glyph == nullptr) return ref;
  ref.Outline.Scale = static_cast<double>(PixelsPerEm) / face.Face()->units_per_EM;
  ref.Advance = static_cast<int32_t>(std::nearbyint(glyph->metrics.horiAdvance * ref.Outline.Scale));
  // The two zeros are FreeType's shift and delta, so coordinates reach the callbacks unchanged.
  const FT_Outline_Funcs funcs{OnMove, OnLine, OnConic, OnCubic, 0, 0};
  FT_Outline_Decompose(&glyph->outline, &funcs, &ref.Outline);
  // FreeType closes a contour that ends on the curve with an explicit line to its start. Dropping
  // that one line leaves the closing implied. Exact comparison of doubles works because both
  // points come from the same integers times the same scale.
  for (size_t c = 0; c < ref.Outline.Parts.size(); ++c) {
    std::vector<TFontPart>& parts = ref.Outline.Parts[c];
    const TFontLine* last = parts.empty() ? nullptr : std::get_if<TFontLine>(&parts.back());
    if (last != nullptr && last->EndPoint.X == ref.Outline.Starts[c].X && last->EndPoint.Y == ref.Outline.Starts[c].Y)
      parts.pop_back();
  }
  return ref;
}

// Point for point; FreeType halves the implied on-curve points in whole font
// units, so those may differ by half a unit.
void ExpectSameOutline(const pdf::TFontCurveCollection& Got, const TExpected& Want) {
  // Half a font unit in pixels: at 1000 pixels per em and 2048 units about 0.244. The added 1e-9
  // absorbs floating-point rounding.
  const double tolerance = 0.5 * Want.Scale + 1e-9;
  // The size checks are ASSERTs because the loops index both sides by the reference's counts. A
  // failure leaves only this helper; the calling test runs on.
  ASSERT_EQ(Got.StartPoints().size(), Want.Starts.size());
  ASSERT_EQ(Got.Parts().size(), Want.Parts.size());
  for (size_t c = 0; c < Want.Parts.size(); ++c) {
    SCOPED_TRACE("contour " + std::to_string(c));
    ExpectNear(Got.StartPoints()[c], Want.Starts[c], tolerance, "start");
    ASSERT_EQ(Got.Parts()[c].size(), Want.Parts[c].size());
    for (size_t i = 0; i < Want.Parts[c].size(); ++i) {
      SCOPED_TRACE("part " + std::to_string(i));
      const TFontPart& got = Got.Parts()[c][i];
      const TFontPart& want = Want.Parts[c][i];
      // Has to come before the std::get calls on the converter's part, which would throw if it
      // held the other alternative.
      ASSERT_EQ(got.index(), want.index()) << "line or spline";
      if (const auto* line = std::get_if<TFontLine>(&want)) {
        ExpectNear(std::get<TFontLine>(got).EndPoint, line->EndPoint, tolerance, "end");
      } else {
        const auto& spline = std::get<TFontSpline>(want);
        ExpectNear(std::get<TFontSpline>(got).ControlA, spline.ControlA, tolerance, "control A");
        ExpectNear(std::get<TFontSpline>(got).ControlB, spline.ControlB, tolerance, "control B");
        ExpectNear(std::get<TFontSpline>(got).EndPoint, spline.EndPoint, tolerance, "end");
      }
    }
  }
}

// Lets a test prove that a glyph really has curves, so a match is not made of straight lines
// alone.
size_t SplineCount(const pdf::TFontCurveCollection& Collection) {
  size_t count = 0;
  for (const std::vector<TFontPart>& parts : Collection.Parts()) {
    for (const TFontPart& part : parts) count += std::holds_alternative<TFontSpline>(part) ? 1 : 0;
  }
  return count;
}

class Converter : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kSans)) GTEST_SKIP() << "fonts-liberation2 not installed";
    // The sizes used here fit 4/3 pixels per size unit: 750 gives 1000, and the default 28 gives
    // 37.3, compared below at 37.
    FConverter.Font().Size = 750;  // one em is 1000 pixels
  }

  pdf::TTTFToVectorConverter FConverter;
};

// Family has to resolve to the font file at Path, or two different fonts are compared. The
// converter is local because glyphs accumulate, and one left from an earlier code would add
// contours the reference lacks.
void ExpectGlyphAsFreeType(const char* Family, const char* Path, char16_t Code) {
  SCOPED_TRACE(std::string(Family) + " U+" + std::to_string(Code));
  pdf::TTTFToVectorConverter converter;
  converter.Font().Name = Family;
  converter.Font().Size = 750;
  converter.GetCharacterGlyphs(Code);
  const TReference ref = FreeTypeOutline(Path, Code, 1000);
  ASSERT_FALSE(ref.Outline.Starts.empty());
  ExpectSameOutline(converter.CurveCollection(), ref.Outline);
  EXPECT_EQ(converter.CharWidth(), ref.Advance);
}

TEST_F(Converter, GlyphsMatchFreeTypeOutlines) {
  // U+2075 has a contour of off-curve points only.
  for (const char16_t code : {u'A', u'O', u'S', u'&', u'\u2075'}) ExpectGlyphAsFreeType("Arial", kSans, code);
  // The loop above worked on converters of its own, so this one is still empty and holds the two
  // contours of the O alone.
  FConverter.GetCharacterGlyphs('O');
  EXPECT_EQ(FConverter.CurveCollection().StartPoints().size(), 2u) << "outer and inner contour";
  EXPECT_GT(SplineCount(FConverter.CurveCollection()), 0u);
  EXPECT_EQ(FConverter.CharWidth(), 778);  // 1593 of 2048 units
}

TEST(ConverterOffCurveStart, ContourStartingOffTheCurve) {
  if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core not installed";
  ExpectGlyphAsFreeType("DejaVu Sans", kDejaVu, u'\u0221');  // its contour starts off the curve, ends on it
}

TEST_F(Converter, SizeDefaultsAndUnits) {
  pdf::TTTFToVectorConverter converter;
  EXPECT_EQ(converter.Font().Name, "Arial");
  EXPECT_EQ(converter.Font().Size, 28);
  converter.GetCharacterGlyphs('A');
  ExpectSameOutline(converter.CurveCollection(), FreeTypeOutline(kSans, 'A', 37).Outline);
  EXPECT_EQ(converter.CharWidth(), 25);  // 1366 units at 37 pixels per em

  platform::Font bold;
  bold.Name = "Arial";
  bold.Bold = true;
  bold.Size = 750;
  converter.SetFont(bold);
  // Removes the regular A before the bold one is read. The regular advance of 1366 units would be
  // 667 at this size, so 722 can only come from another face.
  converter.Clear();
  converter.GetCharacterGlyphs('A');
  EXPECT_EQ(converter.CharWidth(), 722) << "the bold face's advance";
}

TEST_F(Converter, BlankMissingAndRepeatedGlyphs) {
  // A space has an advance but no contours, so the width must be taken even when nothing is added
  // to the collection.
  FConverter.GetCharacterGlyphs(' ');
  EXPECT_TRUE(FConverter.CurveCollection().StartPoints().empty());
  EXPECT_EQ(FConverter.CharWidth(), 278);

  // A converter that has read no glyph yet, so the width of 0 is its initial value and not one
  // left by the space above.
  pdf::TTTFToVectorConverter fresh;
  fresh.Font().Size = 750;
  fresh.GetCharacterGlyphs(0x4E00);  // no CJK glyph in the Latin font
  EXPECT_TRUE(fresh.CurveCollection().StartPoints().empty());
  EXPECT_EQ(fresh.CharWidth(), 0);
  // A negative code and the highest Unicode code point must both pass without adding a contour.
  fresh.GetCharacterGlyphs(-5);
  fresh.GetCharacterGlyphs(0x10FFFF);
  EXPECT_TRUE(fresh.CurveCollection().Parts().empty());

  FConverter.GetCharacterGlyphs('A');
  // Counted at run time, so the check depends only on the O adding its two contours and not on how
  // the font draws the A.
  const size_t a = FConverter.CurveCollection().StartPoints().size();
  FConverter.GetCharacterGlyphs('O');
  EXPECT_EQ(FConverter.CurveCollection().StartPoints().size(), a + 2) << "a second glyph adds to the first";
  EXPECT_EQ(FConverter.CurveCollection().Parts().size(), a + 2);
  FConverter.GetCharacterGlyphs(0x4E00);
  EXPECT_EQ(FConverter.CurveCollection().Parts().size(), a + 2) << "a missing glyph adds nothing";
  EXPECT_EQ(FConverter.CharWidth(), 778) << "and leaves the advance of the last glyph read";
  FConverter.Clear();
  EXPECT_TRUE(FConverter.CurveCollection().Parts().empty());
}

// The other fonts here reach the reference through OnConic; this one's segments are cubic already
// and go through OnCubic, so control points are compared without any raising.
TEST(ConverterCubicOutlines, PostScriptOutlinesKeepTheirCubicSegments) {
  if (!std::filesystem::exists(kSymbols)) GTEST_SKIP() << "fonts-urw-base35 not installed";
  pdf::TTTFToVectorConverter converter;
  converter.Font().Name = "Symbol";
  converter.Font().Charset = platform::SYMBOL_CHARSET;
  converter.Font().Size = 750;
  converter.GetCharacterGlyphs('a');  // alpha in the symbol font's own layout
  const TReference ref = FreeTypeOutline(kSymbols, 'a', 1000);
  ASSERT_FALSE(ref.Outline.Starts.empty());
  ExpectSameOutline(converter.CurveCollection(), ref.Outline);
  EXPECT_GT(SplineCount(converter.CurveCollection()), 0u);
  EXPECT_EQ(converter.CharWidth(), ref.Advance);
}

}  // namespace

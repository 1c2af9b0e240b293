#include "pdf/graphics/glyph_mask_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using pdf::TPDFGlyphKey;
using pdf::TPDFGlyphMask;

TEST(GlyphMaskCache, PlacementRoundsToTheNearestQuarter) {
  struct Case {
    double X;
    int32_t Pixel, Phase;
  };
  for (const Case& C : {Case{10.0, 10, 0}, {10.12, 10, 0}, {10.13, 10, 1}, {10.5, 10, 2}, {10.74, 10, 3},
                        {10.9, 11, 0}, {-0.1, 0, 0}, {-0.2, -1, 3}, {-1.5, -2, 2}}) {
    int32_t Pixel = 99, Phase = 99;
    pdf::GlyphPlacement(C.X, Pixel, Phase);
    EXPECT_EQ(Pixel, C.Pixel) << C.X;
    EXPECT_EQ(Phase, C.Phase) << C.X;
  }
}

TEST(GlyphMaskCache, KeysAreDistinctAndTheBoundStartsAfresh) {
  pdf::TPDFGlyphMaskCache Cache(2000);
  const int Font = 0;
  const TPDFGlyphKey A{&Font, "a", 0.01, -0.01, 0};
  // Each field of the key tells glyphs apart.
  for (const TPDFGlyphKey& Other :
       {TPDFGlyphKey{&Cache, "a", 0.01, -0.01, 0}, TPDFGlyphKey{&Font, "b", 0.01, -0.01, 0},
        TPDFGlyphKey{&Font, "a", 0.02, -0.01, 0}, TPDFGlyphKey{&Font, "a", 0.01, 0.01, 0},
        TPDFGlyphKey{&Font, "a", 0.01, -0.01, 1}, TPDFGlyphKey{&Font, "a", 0.01, -0.01, 0, true}}) {
    Cache.Add(Other, TPDFGlyphMask{nullptr, 1, 2, false}, 100);
  }
  EXPECT_EQ(Cache.Find(A), nullptr);
  EXPECT_EQ(Cache.Add(A, TPDFGlyphMask{nullptr, 3, 4, true}, 100).Top, 4);
  // A key kept already keeps its glyph.
  EXPECT_EQ(Cache.Add(A, TPDFGlyphMask{nullptr, 5, 6, false}, 100).Top, 4);
  ASSERT_NE(Cache.Find(A), nullptr);
  EXPECT_TRUE(Cache.Find(A)->Blank);
  EXPECT_EQ(Cache.Count(), 7u);
  EXPECT_LE(Cache.Bytes(), 2000u);
  // One more passes the bound: only the newcomer stays.
  const TPDFGlyphKey Big{&Font, "big", 0.01, -0.01, 0};
  Cache.Add(Big, TPDFGlyphMask{}, 1000);
  EXPECT_EQ(Cache.Count(), 1u);
  EXPECT_EQ(Cache.Find(A), nullptr);
  EXPECT_NE(Cache.Find(Big), nullptr);
}

TEST(GlyphMaskCache, MasksFollowTheLifeOfTheirFont) {
  pdf::TPDFGlyphMaskCache Cache;
  // Two fonts named by addresses, as records held through shared pointers.
  const int Slots[2] = {0, 0};
  auto Owner = std::make_shared<int>(1);
  auto Other = std::make_shared<int>(2);
  auto Keep = [&](int Slot, const char* Glyph) {
    Cache.Add(TPDFGlyphKey{&Slots[Slot], Glyph, 0.01, -0.01, 0}, TPDFGlyphMask{}, 10);
  };
  auto Kept = [&](int Slot, const char* Glyph) {
    return Cache.Find(TPDFGlyphKey{&Slots[Slot], Glyph, 0.01, -0.01, 0}) != nullptr;
  };
  Cache.UseFont(&Slots[0], Owner);
  Cache.UseFont(&Slots[1], Other);
  Keep(0, "a");
  Keep(1, "a");
  // The same owner again (a later page) keeps what was made.
  Cache.UseFont(&Slots[0], Owner);
  EXPECT_TRUE(Kept(0, "a"));
  // The first font is let go and another takes its address: its masks go,
  // the other font's stay.
  Owner.reset();
  auto Successor = std::make_shared<int>(3);
  Cache.UseFont(&Slots[0], Successor);
  EXPECT_FALSE(Kept(0, "a"));
  EXPECT_TRUE(Kept(1, "a"));
  EXPECT_EQ(Cache.Count(), 1u);
  // Past the count of fonts followed, the masks of fonts gone are freed and
  // those of live fonts kept.
  std::vector<int> Many(pdf::kGlyphMaskCacheFonts);
  for (int& Address : Many) {
    auto Gone = std::make_shared<int>(0);
    Cache.UseFont(&Address, Gone);
    Cache.Add(TPDFGlyphKey{&Address, "a", 0.01, -0.01, 0}, TPDFGlyphMask{}, 10);
  }
  EXPECT_TRUE(Kept(1, "a"));
  EXPECT_LT(Cache.Count(), 10u);
  EXPECT_EQ(Cache.Find(TPDFGlyphKey{&Many.front(), "a", 0.01, -0.01, 0}), nullptr);
}

TEST(GlyphMaskCache, RecorderKeepsBoundsAndTellsRectangles) {
  pdf::TPDFOutlineRecorder Box;
  EXPECT_TRUE(Box.Empty());
  Box.MoveTo(1.5, 2);
  Box.AddLineToPath(6, 2);
  Box.AddLineToPath(6, 9.25);
  Box.AddLineToPath(1.5, 9.25);
  Box.ClosePath();
  EXPECT_FALSE(Box.Empty());
  EXPECT_TRUE(Box.IsRectangle());
  EXPECT_EQ(Box.Left(), 1.5);
  EXPECT_EQ(Box.Bottom(), 9.25);

  pdf::TPDFOutlineRecorder Curve;
  Curve.MoveTo(0, 0);
  Curve.AddQBezierToPath(3, -6, 6, 0);
  // A point that is not a number is left out.
  Curve.AddLineToPath(std::numeric_limits<double>::quiet_NaN(), 4);
  Curve.ClosePath();
  EXPECT_FALSE(Curve.IsRectangle());
  EXPECT_EQ(Curve.Left(), 0);
  EXPECT_EQ(Curve.Right(), 6);
  // The cubic's controls lie two thirds of the way to the quadratic one.
  EXPECT_DOUBLE_EQ(Curve.Top(), -4);
  EXPECT_NE(Curve.Path(), nullptr);

  Box.BeginPath();
  EXPECT_TRUE(Box.Empty());
}

}  // namespace

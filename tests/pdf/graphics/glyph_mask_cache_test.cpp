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
  for (const Case& c : {Case{10.0, 10, 0},
                        {10.12, 10, 0},
                        {10.13, 10, 1},
                        {10.5, 10, 2},
                        {10.74, 10, 3},
                        {10.9, 11, 0},
                        {-0.1, 0, 0},
                        {-0.2, -1, 3},
                        {-1.5, -2, 2}}) {
    int32_t pixel = 99, phase = 99;
    pdf::GlyphPlacement(c.X, pixel, phase);
    EXPECT_EQ(pixel, c.Pixel) << c.X;
    EXPECT_EQ(phase, c.Phase) << c.X;
  }
}

TEST(GlyphMaskCache, KeysAreDistinctAndTheBoundStartsAfresh) {
  pdf::TPDFGlyphMaskCache cache(2000);
  const int font = 0;
  const TPDFGlyphKey a{&font, "a", 0.01, -0.01, 0};
  // Each field of the key tells glyphs apart.
  for (const TPDFGlyphKey& other :
       {TPDFGlyphKey{&cache, "a", 0.01, -0.01, 0}, TPDFGlyphKey{&font, "b", 0.01, -0.01, 0},
        TPDFGlyphKey{&font, "a", 0.02, -0.01, 0}, TPDFGlyphKey{&font, "a", 0.01, 0.01, 0},
        TPDFGlyphKey{&font, "a", 0.01, -0.01, 1}, TPDFGlyphKey{&font, "a", 0.01, -0.01, 0, true}}) {
    cache.Add(other, TPDFGlyphMask{nullptr, 1, 2, false}, 100);
  }
  EXPECT_EQ(cache.Find(a), nullptr);
  EXPECT_EQ(cache.Add(a, TPDFGlyphMask{nullptr, 3, 4, true}, 100).Top, 4);
  // A key kept already keeps its glyph.
  EXPECT_EQ(cache.Add(a, TPDFGlyphMask{nullptr, 5, 6, false}, 100).Top, 4);
  ASSERT_NE(cache.Find(a), nullptr);
  EXPECT_TRUE(cache.Find(a)->Blank);
  EXPECT_EQ(cache.Count(), 7u);
  EXPECT_LE(cache.Bytes(), 2000u);
  // One more passes the bound: only the newcomer stays.
  const TPDFGlyphKey big{&font, "big", 0.01, -0.01, 0};
  cache.Add(big, TPDFGlyphMask{}, 1000);
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_EQ(cache.Find(a), nullptr);
  EXPECT_NE(cache.Find(big), nullptr);
}

TEST(GlyphMaskCache, MasksFollowTheLifeOfTheirFont) {
  pdf::TPDFGlyphMaskCache cache;
  // Two fonts named by addresses, as records held through shared pointers.
  const int slots[2] = {0, 0};
  auto owner = std::make_shared<int>(1);
  auto other = std::make_shared<int>(2);
  auto keep = [&](int Slot, const char* Glyph) {
    cache.Add(TPDFGlyphKey{&slots[Slot], Glyph, 0.01, -0.01, 0}, TPDFGlyphMask{}, 10);
  };
  auto kept = [&](int Slot, const char* Glyph) {
    return cache.Find(TPDFGlyphKey{&slots[Slot], Glyph, 0.01, -0.01, 0}) != nullptr;
  };
  cache.UseFont(&slots[0], owner);
  cache.UseFont(&slots[1], other);
  keep(0, "a");
  keep(1, "a");
  // The same owner again (a later page) keeps what was made.
  cache.UseFont(&slots[0], owner);
  EXPECT_TRUE(kept(0, "a"));
  // The first font is let go and another takes its address: its masks go,
  // the other font's stay.
  owner.reset();
  auto successor = std::make_shared<int>(3);
  cache.UseFont(&slots[0], successor);
  EXPECT_FALSE(kept(0, "a"));
  EXPECT_TRUE(kept(1, "a"));
  EXPECT_EQ(cache.Count(), 1u);
  // Past the count of fonts followed, the masks of fonts gone are freed and
  // those of live fonts kept.
  std::vector<int> many(pdf::kGlyphMaskCacheFonts);
  for (int& address : many) {
    auto gone = std::make_shared<int>(0);
    cache.UseFont(&address, gone);
    cache.Add(TPDFGlyphKey{&address, "a", 0.01, -0.01, 0}, TPDFGlyphMask{}, 10);
  }
  EXPECT_TRUE(kept(1, "a"));
  EXPECT_LT(cache.Count(), 10u);
  EXPECT_EQ(cache.Find(TPDFGlyphKey{&many.front(), "a", 0.01, -0.01, 0}), nullptr);
}

TEST(GlyphMaskCache, ManyFontsKeepTheirMasksUntilTheyGoOrTheBoundIsPassed) {
  constexpr size_t fonts = 10000;
  pdf::TPDFGlyphMaskCache cache(size_t{1} << 30);
  std::vector<int> addresses(3 * fonts);
  std::vector<std::shared_ptr<int>> owners;
  const auto key = [&](size_t Font) { return TPDFGlyphKey{&addresses[Font], "a", 0.01, -0.01, 0}; };
  const auto follow = [&](size_t Font) {
    owners.push_back(std::make_shared<int>(0));
    cache.UseFont(&addresses[Font], owners.back());
    cache.Add(key(Font), TPDFGlyphMask{nullptr, 0, static_cast<int32_t>(Font), false}, 10);
  };
  const auto kept = [&](size_t Font) {
    const TPDFGlyphMask* glyph = cache.Find(key(Font));
    return glyph != nullptr && glyph->Top == static_cast<int32_t>(Font);
  };
  for (size_t font = 0; font < fonts; ++font) follow(font);
  // Every live font keeps its mask, also when it is named again.
  for (size_t font = 0; font < fonts; ++font) cache.UseFont(&addresses[font], owners[font]);
  for (size_t font = 0; font < fonts; ++font) ASSERT_TRUE(kept(font)) << font;
  ASSERT_EQ(cache.Count(), fonts);
  const size_t bytesEach = cache.Bytes() / fonts;
  EXPECT_EQ(cache.Bytes(), bytesEach * fonts);

  // Half the fonts go. A new owner of one address frees that font's mask
  // alone; the others are freed once the cache has followed twice the fonts
  // it keeps, and the live ones stay.
  for (size_t font = 1; font < fonts; font += 2) owners[font].reset();
  cache.UseFont(&addresses[1], std::make_shared<int>(0));
  EXPECT_FALSE(kept(1));
  EXPECT_TRUE(kept(3));
  EXPECT_EQ(cache.Count(), fonts - 1);
  for (size_t font = fonts; font < 3 * fonts; ++font) follow(font);
  for (size_t font = 0; font < 3 * fonts; ++font) {
    ASSERT_EQ(kept(font), font >= fonts || font % 2 == 0) << font;
  }
  EXPECT_EQ(cache.Count(), fonts / 2 + 2 * fonts);
  EXPECT_EQ(cache.Bytes(), bytesEach * cache.Count());
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_EQ(cache.Bytes(), 0u);
}

TEST(GlyphMaskCache, TheBoundOverManyFontsStartsAfreshWithTheNewcomer) {
  constexpr size_t fonts = 5000;
  std::vector<int> addresses(fonts + 1);
  std::vector<std::shared_ptr<int>> owners;
  const auto key = [&](size_t Font) { return TPDFGlyphKey{&addresses[Font], "a", 0.01, -0.01, 0}; };
  // The bytes of one mask, measured in a cache of its own.
  pdf::TPDFGlyphMaskCache probe;
  probe.Add(key(0), TPDFGlyphMask{}, 10);
  pdf::TPDFGlyphMaskCache cache(probe.Bytes() * fonts);
  for (size_t font = 0; font <= fonts; ++font) {
    owners.push_back(std::make_shared<int>(0));
    cache.UseFont(&addresses[font], owners.back());
    cache.Add(key(font), TPDFGlyphMask{}, 10);
    if (font + 1 == fonts) {
      // Full to the byte: nothing was freed yet.
      EXPECT_EQ(cache.Count(), fonts);
      EXPECT_EQ(cache.Bytes(), probe.Bytes() * fonts);
    }
  }
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_EQ(cache.Bytes(), probe.Bytes());
  EXPECT_NE(cache.Find(key(fonts)), nullptr);
  EXPECT_EQ(cache.Find(key(0)), nullptr);
  // The owners stay known: the same owner again keeps the newcomer's mask.
  cache.UseFont(&addresses[fonts], owners.back());
  EXPECT_NE(cache.Find(key(fonts)), nullptr);
}

TEST(GlyphMaskCache, RecorderKeepsBoundsAndTellsRectangles) {
  pdf::TPDFOutlineRecorder box;
  EXPECT_TRUE(box.Empty());
  box.MoveTo(1.5, 2);
  box.AddLineToPath(6, 2);
  box.AddLineToPath(6, 9.25);
  box.AddLineToPath(1.5, 9.25);
  box.ClosePath();
  EXPECT_FALSE(box.Empty());
  EXPECT_TRUE(box.IsRectangle());
  EXPECT_EQ(box.Left(), 1.5);
  EXPECT_EQ(box.Bottom(), 9.25);

  pdf::TPDFOutlineRecorder curve;
  curve.MoveTo(0, 0);
  curve.AddQBezierToPath(3, -6, 6, 0);
  // A point that is not a number is left out.
  curve.AddLineToPath(std::numeric_limits<double>::quiet_NaN(), 4);
  curve.ClosePath();
  EXPECT_FALSE(curve.IsRectangle());
  EXPECT_EQ(curve.Left(), 0);
  EXPECT_EQ(curve.Right(), 6);
  // The cubic's controls lie two thirds of the way to the quadratic one.
  EXPECT_DOUBLE_EQ(curve.Top(), -4);
  EXPECT_NE(curve.Path(), nullptr);

  box.BeginPath();
  EXPECT_TRUE(box.Empty());
}

}  // namespace

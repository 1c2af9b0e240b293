// The renderer's colour-space and pattern caches, emptied between pages of
// a job that keeps one renderer: the next page reads them anew and paints
// the same colours.
#include <gtest/gtest.h>

#include <array>

#include "tests/pdf/render/render_fixture.h"

namespace {

// The constructor has already drawn the page when the loop starts. Each pass checks the counts and
// colours, empties the caches and draws again, so the second pass checks a drawing made from empty
// caches.
TEST(RendererCache, ClearedCachesAreReadAnewWithTheSameColours) {
  rendertest::PageSpec spec;
  // Tint 1 of /CS0 gives its /C1, red; index 1 of /CS1 picks the second triple, 00FF00, green; and
  // /P0 shades from blue to the same blue.
  spec.Resources =
      "/ColorSpace << /CS0 [/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] "
      "/N 1 >>] /CS1 [/Indexed /DeviceRGB 1 <0000FF00FF00>] >> "
      "/Pattern << /P0 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 612 0] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [0 0 1] /N 1 >> >> >> >>";
  spec.Content = "/CS0 cs 1 scn 0 0 30 30 re f /CS1 cs 1 sc 40 0 30 30 re f /Pattern cs /P0 scn 80 0 30 30 re f";
  rendertest::RenderedPage page(spec, pdf::TPDFRenderDest::rdBitmap);
  pdf::TPDFRenderer& renderer = page.Renderer;
  const std::array<platform::TColor, 3> expected = {platform::RGB(255, 0, 0), platform::RGB(0, 255, 0),
                                                    platform::RGB(0, 0, 255)};
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first page" : "after the caches were cleared");
    ASSERT_TRUE(renderer.ErrorDesc().empty()) << renderer.ErrorDesc();
    EXPECT_EQ(renderer.CachedColorSpaceCount(), 2u);
    EXPECT_EQ(renderer.CachedPatternCount(), 1u);
    // The squares are 30 wide and start at x 0, 40 and 80, so their centres are at 15, 55 and 95.
    // Bitmap rows count from the top, which puts a height of 15 at row 777.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(page.Drawing.Bitmap().Pixel(15 + 40 * i, 792 - 15), expected[i]) << i;
    renderer.ClearCachedResources();
    EXPECT_EQ(renderer.CachedColorSpaceCount(), 0u);
    EXPECT_EQ(renderer.CachedPatternCount(), 0u);
    page.Drawing.Render();
  }
}

}  // namespace

// Upright rectangles a page fills with one opaque colour reach the image
// list in page order, as the part of them the page shows, so that converters
// can draw the bands text stands on; any other fill lists nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/render/image_list_sink.h"
#include "pdf/render/page_images.h"
#include "tests/pdf/render/render_fixture.h"

namespace {

using pdf::TPDFImageListItemCorner;

// Edges in page space, in the order the brace lists below give them. The re operator takes x, y,
// width and height instead, so 50 600 500 100 re is expected as {50, 600, 550, 700}.
struct Fill {
  double Left, Bottom, Right, Top;
  platform::TColor Color;
};

// Reads the list back through its getters, which count from 1; the last argument of FillCorner
// picks X when true and Y when false. Two opposite corners are enough to fill a Fill.
std::vector<Fill> Fills(const pdf::TPDFImageList& List) {
  using enum TPDFImageListItemCorner;
  std::vector<Fill> fills;
  for (int32_t i = 1; i <= List.FillCount(); ++i) {
    fills.push_back({List.FillCorner(i, icBottomLeft, true), List.FillCorner(i, icBottomLeft, false),
                     List.FillCorner(i, icTopRight, true), List.FillCorner(i, icTopRight, false), List.FillColor(i)});
    // The two corners that are not stored must share an edge with the stored ones, or the listed
    // shape would be no upright rectangle.
    EXPECT_EQ(List.FillCorner(i, icTopLeft, true), fills.back().Left);
    EXPECT_EQ(List.FillCorner(i, icBottomRight, false), fills.back().Bottom);
  }
  return fills;
}

void ExpectFills(const pdf::TPDFImageList& List, const std::vector<Fill>& Expected) {
  const std::vector<Fill> fills = Fills(List);
  // A failed ASSERT leaves only this function: the loop never indexes past the shorter list, and
  // the caller still goes on to its next destination.
  ASSERT_EQ(fills.size(), Expected.size());
  for (size_t i = 0; i < fills.size(); ++i) {
    SCOPED_TRACE(i);
    // Edges come out of matrix and clip arithmetic, so they are compared with a few units of
    // rounding allowed; colours must match exactly.
    EXPECT_DOUBLE_EQ(fills[i].Left, Expected[i].Left);
    EXPECT_DOUBLE_EQ(fills[i].Bottom, Expected[i].Bottom);
    EXPECT_DOUBLE_EQ(fills[i].Right, Expected[i].Right);
    EXPECT_DOUBLE_EQ(fills[i].Top, Expected[i].Top);
    EXPECT_EQ(fills[i].Color, Expected[i].Color);
  }
}

// A page with the graphics states /Half (fill alpha 0.5) and /Multiply, a
// pattern /P0, and the Type 3 font /T3 whose glyph "a" fills its whole box.
rendertest::PageSpec FillPage(const std::string& Content) {
  rendertest::PageSpec spec;
  spec.Resources =
      "/ExtGState << /Half << /ca 0.5 >> /Multiply << /BM /Multiply >> >> /Pattern << /P0 10 0 R >> "
      "/Font << /F1 5 0 R /T3 11 0 R >>";
  // An axial blend from red at x = 0 to blue at x = 100, so a fill with it has no single colour
  // that could be listed.
  spec.Objects[10] =
      "<< /Type /Pattern /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>";
  spec.Objects[11] =
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /a 12 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 "
      "/LastChar 97 /Widths [1000] >>";
  // The glyph's own content is an opaque upright rectangle. At size 20 the font matrix makes it a
  // 20-point square, which would be listed if it were drawn by the page itself.
  spec.Streams[12] = {"", "1000 0 d0 0 0 1000 1000 re f"};
  spec.Content = Content;
  return spec;
}

// The colour of 0.2 0.4 0.6 rg in bytes: 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 = 153.
const platform::TColor kBand = platform::RGB(51, 102, 153);

TEST(FillList, OpaquePlainFillsOfUprightRectanglesAreListedAsThePageShowsThem) {
  const std::string band = "0.2 0.4 0.6 rg ";
  const struct {
    const char* Name;
    std::string Content;
    // Empty where the page must list nothing. For the quarter turn, the matrix sends (x, y) to
    // (300 - 2y, 2x), so x 10 to 30 and y 10 to 40 become x 220 to 280 and y 20 to 60. The
    // rectangle past the page would end at 700 and is cut at the page width, 612.
    std::vector<Fill> Expected;
  } cases[] = {
      {"rectangle", band + "50 600 500 100 re f", {{50, 600, 550, 700, kBand}}},
      {"closed path of four corners, even-odd",
       band + "50 600 m 550 600 l 550 700 l 50 700 l h f*",
       {{50, 600, 550, 700, kBand}}},
      {"filled and stroked", band + "50 600 500 100 re B", {{50, 600, 550, 700, kBand}}},
      {"scaled and turned a quarter", band + "0 2 -2 0 300 0 cm 10 10 20 30 re f", {{220, 20, 280, 60, kBand}}},
      {"grey", "0.5 g 0 0 10 10 re f", {{0, 0, 10, 10, platform::RGB(128, 128, 128)}}},
      {"cut to a rectangular clip",
       "q 0 0 100 100 re W n " + band + "50 50 100 100 re f Q",
       {{50, 50, 100, 100, kBand}}},
      {"reaching past the page", band + "500 100 200 50 re f", {{500, 100, 612, 150, kBand}}},
      {"in page order",
       "1 0 0 rg 0 0 100 100 re f 0 0 1 rg 50 50 100 100 re f",
       {{0, 0, 100, 100, platform::RGB(255, 0, 0)}, {50, 50, 150, 150, platform::RGB(0, 0, 255)}}},
      {"stroked only", band + "50 600 500 100 re S", {}},
      {"triangle", band + "50 600 m 550 600 l 300 700 l f", {}},
      {"two rectangles in one path", band + "0 0 10 10 re 20 20 10 10 re f", {}},
      {"turned at an angle", band + "0.8 0.6 -0.6 0.8 100 100 cm 0 0 50 50 re f", {}},
      {"under a clip of another shape", "q 0 0 m 100 0 l 50 100 l h W n " + band + "0 0 100 100 re f Q", {}},
      {"half transparent", "/Half gs " + band + "0 0 100 100 re f", {}},
      {"blended", "/Multiply gs " + band + "0 0 100 100 re f", {}},
      {"with a pattern", "/Pattern cs /P0 scn 0 0 100 100 re f", {}},
      {"a Type 3 glyph", "BT /T3 20 Tf 72 700 Td (a) Tj ET", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Listed alone, and with the text from one reading of the page.
    for (const auto destination : {pdf::TPDFRenderDest::rdImageList, pdf::TPDFRenderDest::rdTextFunnel}) {
      const rendertest::RenderedPage page(FillPage(c.Content), destination);
      ExpectFills(page.List, c.Expected);
    }
    // The third way to a list goes through the page tree. GetImageList returns a plain pointer to
    // a list the document keeps, so doc has to live until the fills are read.
    const auto doc = rendertest::LoadPage(FillPage(c.Content));
    ExpectFills(*pdf::GetImageList(*doc->PageTree()), c.Expected);
  }
}

TEST(FillList, AHostilePageListsOnlyItsFirstFills) {
  std::string content;
  // Ten rectangles more than the limit. The remainder keeps each one inside the page, with right
  // edges of at most 600, so none is dropped for being out of sight, and the left edge tells which
  // rectangle it was.
  for (int32_t i = 0; i < pdf::kMaxListedFills + 10; ++i) content += std::to_string(i % 600) + " 0 1 1 re f ";
  const rendertest::RenderedPage page(FillPage(content), pdf::TPDFRenderDest::rdImageList);
  const std::vector<Fill> fills = Fills(page.List);
  ASSERT_EQ(fills.size(), static_cast<size_t>(pdf::kMaxListedFills));
  // Had the list kept the last fills instead of the first, this edge would be 11.
  EXPECT_EQ(fills[1].Left, 1);
  EXPECT_EQ(fills.back().Left, (pdf::kMaxListedFills - 1) % 600);
}

}  // namespace

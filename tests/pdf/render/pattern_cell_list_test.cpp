// Fills with a tiling pattern whose cell draws one small image reach the
// image list as the page shows them: an upright rectangle (clipped by an
// upright rectangle) becomes a picture of the cell repeated at its steps and
// cut to the area; any other fill lists nothing, and the cell's image is
// never listed stretched over the area.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/render/image_list_sink.h"
#include "pdf/render/page_images.h"
#include "pdf/render/tiled_picture.h"
#include "tests/pdf/render/render_fixture.h"

namespace {

using namespace std::string_literals;
using pdf::TPDFImageListItemCorner;

// Im1 is 2 x 2 pixels: red, blue over green, yellow.
const platform::TColor kRed = platform::RGB(255, 0, 0), kBlue = platform::RGB(0, 0, 255),
                       kGreen = platform::RGB(0, 255, 0), kYellow = platform::RGB(255, 255, 0);

// /P0 draws Im1 over its 20 x 20 cell and repeats it every XStep 25 and
// YStep 20 from (100, 100); /P1 adds a square to the image, /P2 shows the
// image twice, /P3 is an axial shading; /P4 clips the image to its left
// half, /P5 to a box around the whole cell. Content runs on the page, Form inside
// the form /Fm1 (moved 50 points right), Appearance in an annotation over
// [300 300 360 340], and Glyph in the procedure of the Type 3 glyph "a",
// shown at 20 points from (72, 700).
rendertest::PageSpec PatternPage(const std::string& Content, const std::string& Form = {},
                                 const std::string& Appearance = {}, const std::string& Glyph = {}) {
  rendertest::PageSpec spec;
  const std::string patterns = "/Pattern << /P0 11 0 R /P1 12 0 R /P2 13 0 R /P3 14 0 R /P4 20 0 R /P5 21 0 R >> ";
  spec.Resources = patterns +
                   "/XObject << /Fm1 15 0 R >> /Shading << /Sh0 << /ShadingType 2 /ColorSpace "
                   "/DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] "
                   "/C1 [0 0 1] /N 1 >> >> >> /Font << /T3 18 0 R >>";
  spec.Streams[10] = {"/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                      "\xFF\x00\x00\x00\x00\xFF\x00\xFF\x00\xFF\xFF\x00"s};
  const std::string tiling =
      "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 25 "
      "/YStep 20 /Matrix [1 0 0 1 100 100] /Resources << /XObject << /Im1 10 0 R >> >>";
  spec.Streams[11] = {tiling, "q 20 0 0 20 0 0 cm /Im1 Do Q"};
  spec.Streams[12] = {tiling, "q 20 0 0 20 0 0 cm /Im1 Do Q 0 0 5 5 re f"};
  spec.Streams[13] = {tiling, "q 10 0 0 10 0 0 cm /Im1 Do Q q 10 0 0 10 10 10 cm /Im1 Do Q"};
  spec.Streams[20] = {tiling, "0 0 10 20 re W n q 20 0 0 20 0 0 cm /Im1 Do Q"};
  spec.Streams[21] = {tiling, "-1 -1 30 30 re W n q 20 0 0 20 0 0 cm /Im1 Do Q"};
  spec.Objects[14] =
      "<< /Type /Pattern /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
      "/Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] "
      "/N 1 >> >> >>";
  spec.Streams[15] = {"/Subtype /Form /BBox [0 0 612 792] /Matrix [1 0 0 1 50 0] /Resources << " + patterns + ">>",
                      Form};
  spec.Streams[16] = {"/Subtype /Form /BBox [0 0 60 40] /Resources << " + patterns + ">>", Appearance};
  spec.Objects[17] = "<< /Type /Annot /Subtype /Square /Rect [300 300 360 340] /AP << /N 16 0 R >> >>";
  spec.Objects[18] =
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /a 19 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 "
      "/LastChar 97 /Widths [1000] /Resources << " +
      patterns + ">> >>";
  spec.Streams[19] = {"", "1000 0 d0 " + Glyph};
  if (!Appearance.empty()) spec.PageEntries = "/Annots [17 0 R]";
  spec.Content = Content;
  return spec;
}

// The colour P0 shows at (X, Y) of the page, or white where the page shows
// through between the cells.
platform::TColor CellColorAt(double X, double Y) {
  const double u = std::fmod(X - 100 + 2500, 25), v = std::fmod(Y - 100 + 2000, 20);
  if (u >= 20) return platform::clWhite;
  return v >= 10 ? (u < 10 ? kRed : kBlue) : (u < 10 ? kGreen : kYellow);
}

platform::Bitmap Picture(const pdf::TPDFImageList& List, int32_t Index) {
  platform::Bitmap bitmap;
  std::string error;
  EXPECT_TRUE(bitmap.LoadFromBMP(List.ImageData(Index), error)) << error;
  return bitmap;
}

// Page 1 of Spec listed as the engine's page services list it (the fonts'
// programs read, so that Type 3 glyphs run their procedures).
struct Listed {
  explicit Listed(const rendertest::PageSpec& Spec)
      : Doc(rendertest::LoadPage(Spec)), List(*pdf::GetImageList(*Doc->PageTree())) {}
  std::unique_ptr<pdf::TPDFDocument> Doc;
  const pdf::TPDFImageList& List;
};

struct Box {
  double Left, Bottom, Right, Top;
};

void ExpectCorners(const pdf::TPDFImageList& List, int32_t Index, const Box& B) {
  using enum TPDFImageListItemCorner;
  EXPECT_DOUBLE_EQ(List.ImageCorner(Index, icTopLeft, true), B.Left);
  EXPECT_DOUBLE_EQ(List.ImageCorner(Index, icTopLeft, false), B.Top);
  EXPECT_DOUBLE_EQ(List.ImageCorner(Index, icBottomRight, true), B.Right);
  EXPECT_DOUBLE_EQ(List.ImageCorner(Index, icBottomRight, false), B.Bottom);
}

TEST(PatternCellList, EachBarListsTheCellRepeatedAtItsStepsWithinTheBar) {
  for (const auto destination : {pdf::TPDFRenderDest::rdImageList, pdf::TPDFRenderDest::rdTextFunnel}) {
    rendertest::RenderedPage page(PatternPage("/Pattern cs /P0 scn 100 100 60 300 re f 200 100 60 200 re f"),
                                  destination);
    const pdf::TPDFImageList& list = page.List;
    ASSERT_EQ(list.ImageCount(), 2);
    const Box bars[] = {{100, 100, 160, 400}, {200, 100, 260, 300}};
    for (int32_t i = 1; i <= 2; ++i) {
      SCOPED_TRACE(i);
      const Box& bar = bars[i - 1];
      ExpectCorners(list, i, bar);
      const platform::Bitmap picture = Picture(list, i);
      // Never the 2 x 2 cell image stretched over the bar.
      ASSERT_GT(picture.Width(), 2);
      EXPECT_EQ(list.ImagePixelWidth(i), picture.Width());
      const double width = bar.Right - bar.Left, height = bar.Top - bar.Bottom;
      EXPECT_LE(picture.Width() / width, pdf::kMaxTiledPixelsPerPoint);
      // The middle of every quarter of every cell, and the gaps between cells.
      for (double y = bar.Bottom + 5; y < bar.Top; y += 10) {
        for (double x = bar.Left + 2.5; x < bar.Right; x += 5) {
          const int32_t px = static_cast<int32_t>((x - bar.Left) / width * picture.Width());
          const int32_t py = static_cast<int32_t>((bar.Top - y) / height * picture.Height());
          ASSERT_EQ(picture.Pixel(px, py), CellColorAt(x, y)) << x << ", " << y;
        }
      }
    }
  }
}

TEST(PatternCellList, PictureTakesThePartOfTheFillThatThePageShows) {
  struct Case {
    const char* Name;
    rendertest::PageSpec Spec;
    Box Expected;
  };
  const std::string p0 = "/Pattern cs /P0 scn ";
  const Case cases[] = {
      {"clipped by a rectangle",
       PatternPage("q 100 100 60 30 re W n " + p0 + "90 90 200 200 re f Q"),
       {100, 100, 160, 130}},
      {"clip ended by Q", PatternPage("q 100 100 60 30 re W n Q " + p0 + "100 100 60 300 re f"), {100, 100, 160, 400}},
      {"clip set by the fill itself",
       PatternPage(p0 + "100 100 60 300 re W f 300 300 50 50 re f"),
       {100, 100, 160, 400}},
      {"reaching past the page", PatternPage(p0 + "500 100 200 50 re f"), {500, 100, 612, 150}},
      {"cell clipped around its box", PatternPage("/Pattern cs /P5 scn 100 100 60 300 re f"), {100, 100, 160, 400}},
      {"in a form", PatternPage("/Fm1 Do", p0 + "100 100 60 40 re f"), {150, 100, 210, 140}},
      {"in an annotation", PatternPage("", "", p0 + "0 0 60 40 re f"), {300, 300, 360, 340}},
      {"in a Type 3 glyph",
       PatternPage("BT /T3 20 Tf 72 700 Td (a) Tj ET", "", "", p0 + "0 0 1000 1000 re f"),
       {72, 700, 92, 720}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Listed page(c.Spec);
    ASSERT_EQ(page.List.ImageCount(), 1);
    ExpectCorners(page.List, 1, c.Expected);
    EXPECT_GT(Picture(page.List, 1).Width(), 2);
  }
}

TEST(PatternCellList, FillsThatShowNoPictureOfTheCellListNothing) {
  const std::pair<const char*, rendertest::PageSpec> cases[] = {
      {"triangle", PatternPage("/Pattern cs /P0 scn 100 100 m 160 100 l 130 200 l f")},
      {"curved area", PatternPage("/Pattern cs /P0 scn 100 100 m 160 100 160 200 100 200 c f")},
      {"two rectangles", PatternPage("/Pattern cs /P0 scn 100 100 60 300 re 200 100 60 200 re f")},
      {"triangular clip",
       PatternPage("q 100 100 m 160 100 l 130 200 l h W n /Pattern cs /P0 scn 100 100 60 300 re f Q")},
      {"clip elsewhere", PatternPage("q 0 0 10 10 re W n /Pattern cs /P0 scn 100 100 60 300 re f Q")},
      {"stroked only", PatternPage("/Pattern CS /P0 SCN 100 100 60 300 re S")},
      {"cell with a square beside its image", PatternPage("/Pattern cs /P1 scn 100 100 60 300 re f")},
      {"cell with two images", PatternPage("/Pattern cs /P2 scn 100 100 60 300 re f")},
      {"cell clipping its image", PatternPage("/Pattern cs /P4 scn 100 100 60 300 re f")},
      {"shading pattern", PatternPage("/Pattern cs /P3 scn 100 100 60 300 re f")},
      {"shading operator", PatternPage("q 100 100 60 300 re W n /Sh0 sh /P0 sh Q")},
  };
  for (const auto& [name, spec] : cases) {
    SCOPED_TRACE(name);
    const Listed page(spec);
    EXPECT_EQ(page.List.ImageCount(), 0);
  }
}

TEST(PatternCellList, TinyStepsOverTheWholePageStayWithinThePixelBounds) {
  rendertest::PageSpec spec = PatternPage({});
  spec.Streams[11].first =
      "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 0.001 0.001] "
      "/XStep 0.001 /YStep 0.001 /Resources << /XObject << /Im1 10 0 R >> >>";
  spec.Streams[11].second = "q 0.001 0 0 0.001 0 0 cm /Im1 Do Q";
  spec.Content = "/Pattern cs /P0 scn";
  for (int32_t i = 0; i < 40; ++i) spec.Content += " 0 0 612 792 re f";
  const Listed page(spec);
  const pdf::TPDFImageList& list = page.List;
  ASSERT_GT(list.ImageCount(), 0);
  int64_t pixels = 0;
  for (int32_t i = 1; i <= list.ImageCount(); ++i) {
    const int64_t picture = int64_t{list.ImagePixelWidth(i)} * list.ImagePixelHeight(i);
    EXPECT_LE(picture, pdf::kMaxTiledPixels);
    pixels += picture;
  }
  EXPECT_LE(pixels, pdf::kMaxTiledPixelsPerPage);
}

}  // namespace

// Vertical writing end to end: where the glyphs of a font whose CMap writes
// down the page are read by the text funnel and where they are drawn.
#include <gtest/gtest.h>

#include <string>

#include "pdf/document/document.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/render/page_drawing.h"
#include "pdf/render/renderer.h"
#include "pdf/text/text_funnel.h"
#include "tests/pdf/render/render_fixture.h"
#include "tests/support/truetype_builder.h"

namespace {

using rendertest::PageSpec;

// A Type 0 font /F2 under Identity-V over an embedded TrueType program whose
// glyphs 1 to 3 are squares from (100, -100) to (900, 700), read as the
// characters one, two and three; CIDEntries adds widths or vertical metrics.
PageSpec VerticalPage(const std::string& Content, const std::string& CIDEntries) {
  testsupport::TrueTypeBuilder program;
  program.Glyphs.push_back({});
  for (int g = 1; g <= 3; ++g)
    program.Glyphs.push_back(testsupport::Polygon({{100, -100}, {900, -100}, {900, 700}, {100, 700}}));
  program.AdvanceWidths = {1000, 1000, 1000, 1000};
  PageSpec spec;
  spec.Content = Content;
  spec.Resources = "/Font << /F1 5 0 R /F2 12 0 R >>";
  spec.Objects[12] =
      "<< /Type /Font /Subtype /Type0 /BaseFont /Vert /Encoding /Identity-V /ToUnicode 14 0 R "
      "/DescendantFonts [13 0 R] >>";
  spec.Objects[13] =
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Vert /CIDToGIDMap /Identity "
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
      "/FontDescriptor 16 0 R " +
      CIDEntries + " >>";
  spec.Objects[16] =
      "<< /Type /FontDescriptor /FontName /Vert /Flags 4 /Ascent 880 /Descent -120 "
      "/FontBBox [0 -120 1000 880] /FontFile2 15 0 R >>";
  spec.Streams[14] = {"",
                      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange "
                      "<0000> <FFFF> endcodespacerange 3 beginbfchar <0001> <4E00> <0002> <4E8C> <0003> <4E09> "
                      "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end"};
  spec.Streams[15] = {"", program.Build()};
  return spec;
}

// Each glyph is a block of its own, centred on the column, stepping down by
// the vertical advance (DW2) from one show to the next, a TJ number moving it
// back up; the box reaches from the descent to the ascent over the origin,
// which stands DW2's first number below the pen. CID 3 has metrics of its
// own (W2): its origin 100 units left of the pen and 700 below, its advance 800.
TEST(VerticalText, EachGlyphIsABlockAtItsPlaceDownTheColumn) {
  pdf::TPDFTextFunnel funnel;
  rendertest::Extract(VerticalPage("BT /F2 10 Tf 100 500 Td <00010002> Tj [<0003> -200 <0001>] TJ ET",
                                   "/W [1 [800] 2 [600]] /DW2 [900 -1100] /W2 [3 [-800 100 700]]"),
                      funnel);
  const struct {
    const char* Text;
    double Left, Bottom, Right, Top;
  } expected[] = {
      {"\u4E00", 96, 489.8, 104, 499.8},
      {"\u4E8C", 97, 478.8, 103, 488.8},
      {"\u4E09", 99, 469.8, 109, 479.8},
      {"\u4E00", 96, 461.8, 104, 471.8},
  };
  ASSERT_EQ(funnel.BlockCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const pdf::TPDFTextFunnelBlock block = funnel.GetBlock(i);
    const auto& e = expected[i];
    EXPECT_EQ(rendertest::Utf8(block.Text), e.Text) << i;
    EXPECT_NEAR(block.P1.X, e.Left, 1e-9) << i;
    EXPECT_NEAR(block.P1.Y, e.Bottom, 1e-9) << i;
    EXPECT_NEAR(block.P3.X, e.Right, 1e-9) << i;
    EXPECT_NEAR(block.P3.Y, e.Top, 1e-9) << i;
    EXPECT_EQ(block.TextSize, 10) << i;
  }
}

// Two columns of two glyphs, the second column written first: no glyph joins
// another, across or down, and none is left out.
TEST(VerticalText, NeighbouringColumnsNeverJoin) {
  pdf::TPDFTextFunnel funnel;
  rendertest::Extract(VerticalPage("BT /F2 10 Tf 90 500 Td <00020003> Tj 10 0 Td <00010002> Tj ET", ""), funnel);
  ASSERT_EQ(funnel.BlockCount(), 4);
  const char* texts[] = {"\u4E8C", "\u4E09", "\u4E00", "\u4E8C"};
  const double lefts[] = {85, 85, 95, 95};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rendertest::Utf8(funnel.GetBlock(i).Text), texts[i]) << i;
    EXPECT_DOUBLE_EQ(funnel.GetBlock(i).P1.X, lefts[i]) << i;
  }
}

// An embedded encoding CMap writes down the page when its stream or its text
// says WMode 1, or when it uses a predefined vertical CMap.
TEST(VerticalText, EmbeddedCMapsOfWMode1WriteDown) {
  const std::string body =
      "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange "
      "1 begincidrange <0000> <FFFF> 0 endcidrange endcmap";
  const struct {
    const char* Entries;
    std::string Text;
    int Blocks;
  } cases[] = {
      {"/WMode 1", body, 3},
      {"", "/WMode 1 def " + body, 3},
      {"", "/Identity-V usecmap " + body, 3},
      {"/WMode 0", "/WMode 1 def " + body, 1},
      {"", "/WMode 10 def " + body, 1},
      {"", body, 1},
  };
  for (const auto& c : cases) {
    PageSpec spec = VerticalPage("BT /F2 10 Tf 100 500 Td <000100020003> Tj ET", "");
    spec.Objects[12] =
        "<< /Type /Font /Subtype /Type0 /BaseFont /Vert /Encoding 17 0 R /ToUnicode 14 0 R "
        "/DescendantFonts [13 0 R] >>";
    spec.Streams[17] = {std::string("/Type /CMap ") + c.Entries, c.Text};
    pdf::TPDFTextFunnel funnel;
    rendertest::Extract(spec, funnel);
    EXPECT_EQ(funnel.BlockCount(), c.Blocks) << c.Entries << " " << c.Text;
  }
}

// The drawn glyphs stand where the funnel reads them: at 100 points a
// square's centre lies on the column, the second show's below the first's
// (the origins 88 points under the pen, one em apart).
TEST(VerticalText, GlyphsAreDrawnDownTheColumn) {
  rendertest::RenderedPage page(VerticalPage("0 g BT /F2 100 Tf 300 600 Td <0001> Tj <0001> Tj ET", ""),
                                pdf::TPDFRenderDest::rdBitmap, {}, true);
  const platform::Bitmap& bitmap = page.Drawing.Bitmap();
  // Squares x 260 to 340, y 502 to 582 and 402 to 482 (the bitmap's rows
  // run down from the page's top at 792).
  const auto ink = [&](int X, int Y) { return platform::GetGValue(bitmap.Pixel(X, 792 - Y)) < 128; };
  EXPECT_TRUE(ink(300, 540));
  EXPECT_TRUE(ink(300, 440));
  EXPECT_TRUE(ink(265, 540));
  EXPECT_FALSE(ink(255, 540));
  EXPECT_FALSE(ink(345, 540));
  EXPECT_FALSE(ink(300, 492));
  EXPECT_FALSE(ink(300, 395));
}

}  // namespace

// Text shown through the interpreter into the text funnel, end to end from a
// document built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pdf/core/font_const.h"
#include "pdf/fonts/cid_widths.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/fonts/type3_rasterizer.h"
#include "pdf/render/page_drawing.h"
#include "pdf/render/page_text.h"
#include "pdf/render/renderer.h"
#include "tests/pdf/render/render_fixture.h"
#include "tests/support/truetype_builder.h"

namespace {

using rendertest::Extract;
using rendertest::PageSpec;
using rendertest::Utf8;

// Helvetica advances in 1/1000 em.
constexpr double kH = 722, kE = 556, kL = 222, kO = 556, kA = 667, kB = 667, kSpace = 278;

std::vector<pdf::TPDFTextFunnelBlock> Blocks(const pdf::TPDFTextFunnel& Funnel) {
  std::vector<pdf::TPDFTextFunnelBlock> blocks;
  for (int i = 0; i < Funnel.BlockCount(); ++i) blocks.push_back(Funnel.GetBlock(i));
  return blocks;
}

PageSpec Text(const std::string& Body) {
  PageSpec spec;
  spec.Content = "BT /F1 12 Tf 72 700 Td " + Body + " ET";
  return spec;
}

TEST(TextShow, QuotedTextLineEndToEnd) {
  pdf::TPDFTextFunnel funnel;
  const std::string csv = Utf8(Extract(Text("(He said \"hi\") Tj"), funnel));
  // Helvetica advances sum to 5156 units (the quotes are 355 each). Font, colour, size, the four corners (baseline moved down by the descent) and the escaped text.
  EXPECT_EQ(csv.substr(csv.find(',')),
            ",#000000,12,72,697.516,133.872,697.516,133.872,708.616,72,708.616,"
            "\"He said \\\"hi\\\"\"\r\n");
}

// A TrueType descriptor with Ascent and Descent 0 (as some producers write
// them) still gives runs their height, from the font box.
TEST(TextShow, ZeroAscentAndDescentTakeTheFontBox) {
  PageSpec spec = Text("(H) Tj");
  spec.Objects[5] =
      "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 72 /LastChar 72 "
      "/Widths [722] /FontDescriptor 10 0 R >>";
  spec.Objects[10] =
      "<< /Type /FontDescriptor /FontName /Arial /Flags 32 /Ascent 0 /Descent 0 "
      "/CapHeight 700 /FontBBox [-500 -300 1300 1000] >>";
  pdf::TPDFTextFunnel funnel;
  const std::string csv = Utf8(Extract(spec, funnel));
  // Size 12 at (72, 700): bottom 700 - 3.6, top 700 + 12.
  EXPECT_NE(csv.find(",72,696.4,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",712,72,712,"), std::string::npos) << csv;
}

TEST(TextShow, TjAdvancesTheTextMatrixByTheWidths) {
  pdf::TPDFTextFunnel funnel;
  funnel.SetSplitWords(true);
  Extract(Text("(Hello) Tj ( ) Tj (o) Tj"), funnel, 4);
  const auto blocks = Blocks(funnel);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(Utf8(blocks[0].Text), "Hello");
  const double hello = (kH + kE + kL + kL + kO) * 12 / 1000;
  EXPECT_DOUBLE_EQ(blocks[0].P2.X, 72 + hello);
  EXPECT_DOUBLE_EQ(blocks[1].P1.X, 72 + hello + kSpace * 12 / 1000);
  EXPECT_DOUBLE_EQ(blocks[0].P4.Y - blocks[0].P1.Y, blocks[0].P3.Y - blocks[0].P2.Y);
  EXPECT_EQ(blocks[0].TextSize, 12);
}

TEST(TextShow, TJNumberMovesThePenAndSplitsTheRun) {
  pdf::TPDFTextFunnel funnel;
  funnel.SetSplitWords(true);
  Extract(Text("[(Hel) -250 (lo)] TJ"), funnel, 4);
  const auto blocks = Blocks(funnel);
  ASSERT_FALSE(blocks.empty());
  // Whether or not the funnel joins the two parts, "lo" starts 250 units after "Hel".
  const auto& last = blocks.back();
  const double lo = 72 + (kH + kE + kL + 250) * 12 / 1000;
  EXPECT_DOUBLE_EQ(last.DXoffsets[last.DXoffsets.size() - 2], lo);
  EXPECT_DOUBLE_EQ(blocks.front().DXoffsets[0], 72);
}

// Horizontal scaling shrinks a TJ number's move once, as it does the widths.
TEST(TextShow, TJNumbersAreScaledOnceUnderHorizontalScaling) {
  pdf::TPDFTextFunnel funnel;
  funnel.SetSplitWords(true);
  Extract(Text("50 Tz [(H) -1000 (H)] TJ (H) Tj"), funnel, 4);
  std::vector<double> starts;
  for (const auto& block : Blocks(funnel))
    for (size_t i = 0; i < block.Text.size(); ++i)
      if (block.Text[i] == u'H') starts.push_back(block.DXoffsets[i]);
  const double h = kH * 12 / 1000 * 0.5;
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_DOUBLE_EQ(starts[1], 72 + h + 6);
  EXPECT_DOUBLE_EQ(starts[2], 72 + 2 * h + 6);
}

TEST(TextShow, CharSpacingAboveOneMakesEveryCharacterARun) {
  pdf::TPDFTextFunnel funnel;
  funnel.SetOutputWidths(true);
  Extract(Text("2 Tc (AB) Tj (A) Tj"), funnel);
  const auto blocks = Blocks(funnel);
  ASSERT_FALSE(blocks.empty());
  // A 2-point spacing at 12 points is wide enough to read as word gaps; the
  // characters' own starts are what counts here.
  std::vector<double> starts;
  for (const auto& b : blocks)
    for (size_t k = 0; k < b.Text.size() && k < b.DXoffsets.size(); ++k)
      if (b.Text[k] != u' ') starts.push_back(b.DXoffsets[k]);
  ASSERT_GE(starts.size(), 3u);
  EXPECT_DOUBLE_EQ(starts[1], 72 + kA * 12 / 1000 + 2);
  // The text matrix moved by both advances including the spacing.
  EXPECT_DOUBLE_EQ(starts[2], 72 + (kA + kB) * 12 / 1000 + 4);
}

// Character spacing as wide as a word space separates words (a typesetter
// writes "of nitrate" as [(lo) -275 (fn)] with 2.75 Tc); narrow spacing does not.
TEST(TextShow, WideCharSpacingReadsAsAWordGap) {
  struct Case {
    const char* Body;
    const char* Text;
  };
  const Case cases[] = {
      {"/F1 10 Tf 2.75 Tc [(lo) 275 (fn)] TJ", "l of n"},
      {"/F1 30 Tf 1.5 Tc (word) Tj", "word"},
  };
  for (const Case& c : cases) {
    pdf::TPDFTextFunnel funnel;
    const std::string csv = Utf8(Extract(Text(c.Body), funnel));
    EXPECT_NE(csv.find(std::string("\"") + c.Text + "\""), std::string::npos) << c.Body << "\n" << csv;
  }
}

TEST(TextShow, SplitWordsSendsWordsAsBlocks) {
  pdf::TPDFTextFunnel funnel;
  funnel.SetSplitWords(true);
  Extract(Text("(a b) Tj"), funnel, 4);
  const auto blocks = Blocks(funnel);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(Utf8(blocks[0].Text), "a");
  EXPECT_EQ(Utf8(blocks[1].Text), "b");
}

// Initials shown in another colour between the rest of a heading's words: every run keeps its own
// block, in the order shown, and no block reaches into the next.
TEST(TextShow, InterleavedRunsComeOutInPageOrder) {
  pdf::TPDFTextFunnel funnel;
  Extract(Text("0 0 1 rg (V) Tj 0 g (A ) Tj 0 0 1 rg (I) Tj 0 g (nformation) Tj"), funnel);
  const auto blocks = Blocks(funnel);
  std::vector<std::string> texts;
  for (const auto& b : blocks) texts.push_back(Utf8(b.Text));
  EXPECT_EQ(texts, (std::vector<std::string>{"V", "A ", "I", "nformation"}));
  for (size_t k = 1; k < blocks.size(); ++k) EXPECT_GE(blocks[k].P1.X, blocks[k - 1].P2.X - 1e-9) << texts[k];
}

TEST(TextShow, TextStateOperators) {
  struct Case {
    const char* Body;
    double X, Y;  // P1 expected, baseline before the descent
  };
  const Case cases[] = {
      {"(x) Tj", 72, 700},
      {"10 20 Td (x) Tj", 82, 720},
      {"14 TL T* (x) Tj", 72, 686},
      {"5 -16 TD T* (x) Tj", 77, 668},
      {"2 0 0 2 100 100 Tm (x) Tj", 100, 100},
      {"3 Ts (x) Tj", 72, 703},
      {"(a) ' ", 72, 700},
      {"16 TL 1 2 (x) \"", 72, 684},
  };
  for (const Case& c : cases) {
    pdf::TPDFTextFunnel funnel;
    funnel.SetIgnoreDescenders(true);
    Extract(Text(c.Body), funnel);
    const auto blocks = Blocks(funnel);
    ASSERT_EQ(blocks.size(), 1u) << c.Body;
    EXPECT_NEAR(blocks[0].P1.X, c.X, 1e-9) << c.Body;
    EXPECT_NEAR(blocks[0].P1.Y, c.Y, 1e-9) << c.Body;
  }
}

TEST(TextShow, HorizontalScalingAndSizeScaleTheRun) {
  pdf::TPDFTextFunnel funnel;
  Extract(Text("50 Tz /F1 24 Tf (H) Tj"), funnel);
  const auto blocks = Blocks(funnel);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_DOUBLE_EQ(blocks[0].P2.X - blocks[0].P1.X, kH * 24 / 1000 * 0.5);
  EXPECT_EQ(blocks[0].TextSize, 24);
}

TEST(TextShow, RotatedCroppedPageKeepsUserSpace) {
  pdf::TPDFTextFunnel funnel;
  PageSpec spec = Text("(x) Tj");
  spec.Content = "BT /F1 12 Tf 150 160 Td (x) Tj ET";
  spec.PageEntries = "/Rotate 90 /CropBox [100 100 300 300]";
  funnel.SetIgnoreDescenders(true);
  Extract(spec, funnel);
  const auto blocks = Blocks(funnel);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_DOUBLE_EQ(blocks[0].P1.X, 150);
  EXPECT_DOUBLE_EQ(blocks[0].P1.Y, 160);
}

TEST(TextShow, FormTextGoesThroughItsMatrix) {
  pdf::TPDFTextFunnel funnel;
  funnel.SetIgnoreDescenders(true);
  PageSpec spec;
  spec.Content = "q 1 0 0 1 100 0 cm /F#20m Do Q BT /F1 10 Tf 1 1 Td (after) Tj ET";
  spec.Resources = "/XObject << /F#20m 10 0 R >>";
  spec.Streams[10] = {"/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [2 0 0 2 10 20]",
                      "BT /F1 10 Tf 5 5 Td (form) Tj ET"};
  Extract(spec, funnel);
  const auto blocks = Blocks(funnel);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(Utf8(blocks[0].Text), "form");
  EXPECT_DOUBLE_EQ(blocks[0].P1.X, 2 * 5 + 10 + 100);
  EXPECT_DOUBLE_EQ(blocks[0].P1.Y, 2 * 5 + 20);
  EXPECT_DOUBLE_EQ(blocks[0].TextSize, 20);
  // The form's matrix and the page's cm are gone after Q.
  EXPECT_DOUBLE_EQ(blocks[1].P1.X, 1);
}

TEST(TextShow, RunColours) {
  struct Case {
    const char* Ops;
    bool CMYK;
    const char* Color;
  };
  const Case cases[] = {
      {"0.5 g", false, "#808080"},
      {"1 0 0 rg", false, "#FF0000"},
      {"0 0 0 1 k", false, "#231F20"},
      {"0 0 0 0 k", false, "#FFFFFF"},
      {"0 1 0.5 0 k", true, "00FF8000"},
      {"1 0 0 rg", true, "#FF0000"},
      {"/DeviceRGB cs 0 0 1 sc", false, "#0000FF"},
      {"/CS0 cs 0 1 0 scn", false, "#00FF00"},
      {"/CS1 cs 0.25 sc", false, "#404040"},
      {"1 0 0 rg /Spot cs 0.5 scn", false, "#FDE17A"},
      {"/Undefined cs 1 1 0 sc", false, "#FFFF00"},
      {"0.5 g 1 0 0 RG", false, "#808080"},
  };
  for (const Case& c : cases) {
    pdf::TPDFTextFunnel funnel;
    funnel.SetOutputCMYK(c.CMYK);
    PageSpec spec;
    spec.Content = std::string(c.Ops) + " BT /F1 12 Tf (x) Tj ET";
    spec.Resources =
        "/ColorSpace << /CS0 [/ICCBased 10 0 R] /CS1 [/CalGray << /WhitePoint [1 1 1] >>] "
        "/Spot [/Separation /Gold /DeviceCMYK 11 0 R] >>";
    spec.Streams[10] = {"/N 3", "profile"};
    spec.Objects[11] = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 1 0] /N 1 >>";
    Extract(spec, funnel);
    const auto blocks = Blocks(funnel);
    ASSERT_EQ(blocks.size(), 1u) << c.Ops;
    EXPECT_EQ(blocks[0].Color, c.Color) << c.Ops;
  }
}

TEST(TextShow, ExtractionOptionsSelectTheOutput) {
  pdf::TPDFTextFunnel funnel;
  const PageSpec spec = Text("(Hi) Tj");
  EXPECT_EQ(Utf8(Extract(spec, funnel, 8)), "Hi\r\n");
  // The options outside 3 to 8 read the page as plain text.
  EXPECT_EQ(Extract(spec, funnel, 2), u"Hi\r\n");
  EXPECT_EQ(Extract(spec, funnel, 9), u"Hi\r\n");
  const std::string lines = Utf8(Extract(spec, funnel, 7));
  EXPECT_NE(lines.find("Hi"), std::string::npos);
}

}  // namespace

namespace {

TEST(TextShow, CompositeFontCodesWidthsAndBlanks) {
  pdf::TPDFTextFunnel funnel;
  funnel.SetIgnoreDescenders(true);
  PageSpec spec;
  spec.Content = "BT /F2 10 Tf 100 100 Td <000100020001> Tj ET";
  spec.Objects[12] =
      "<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H /DescendantFonts [13 0 R] "
      "/ToUnicode 14 0 R >>";
  spec.Objects[13] =
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (Identity) /Supplement 0 >> /DW 1000 /W [1 [500 600]] >>";
  spec.Streams[14] = {
      "",
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <0000> <FFFF> "
      "endcodespacerange 1 beginbfchar <0001> <0041> endbfchar endcmap CMapName currentdict "
      "/CMap defineresource pop end end"};
  // A second /Font entry in the resources takes the place of the fixture's.
  spec.Resources = "/Font << /F2 12 0 R >>";
  Extract(spec, funnel);
  ASSERT_EQ(funnel.BlockCount(), 1);
  const auto block = funnel.GetBlock(0);
  // Code 2 maps to nothing and reads as a blank; the advances come from /W.
  EXPECT_EQ(Utf8(block.Text), "A A");
  EXPECT_DOUBLE_EQ(block.DXoffsets[1], 105);
  EXPECT_DOUBLE_EQ(block.DXoffsets[2], 111);
  EXPECT_DOUBLE_EQ(block.P2.X, 116);
}

}  // namespace

namespace {

// Helvetica as /F1 and a Type 0 font /F2 over an unembedded Adobe-Japan1
// CIDFont.
PageSpec JapaneseFontPage(const std::string& BaseFont, const std::string& CMap, const std::string& W,
                          const std::string& Bytes) {
  PageSpec spec;
  spec.Content = "BT /F2 10 Tf 100 100 Td <" + Bytes + "> Tj ET";
  spec.Resources = "/Font << /F1 5 0 R /F2 12 0 R >>";
  spec.Objects[12] = "<< /Type /Font /Subtype /Type0 /BaseFont /" + BaseFont + " /Encoding /" + CMap +
                     " /DescendantFonts [13 0 R] >>";
  spec.Objects[13] = "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /" + BaseFont +
                     " /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> /DW 1000 /W " + W +
                     " >>";
  return spec;
}

TEST(TextShow, CompositeWidthsAreLookedUpByCID) {
  // The /W arrays give CID 65, the number of the code of "A", a width that
  // only a look-up by code would find.
  const pdf::TPDFCIDWidths builtIn = pdf::LoadBuiltInCIDWidths(pdf::HeiseiKakuGoW5Widths());
  const int32_t katakanaA = builtIn.Width(0xFF71);
  ASSERT_NE(katakanaA, builtIn.Width(0xB1));
  struct Case {
    const char* BaseFont;
    const char* CMap;
    const char* W;
    const char* Bytes;
    const char* Text;
    double Advance;
  };
  const Case cases[] = {
      // Half-width CIDs 231 to 389 (0x41 is CID 264); 0x8145 takes /DW.
      {"Ryumin-Light", "90ms-RKSJ-H", "[65 [900] 231 389 500]", "41814542", "A\u30FBB", 500 + 1000 + 500},
      // The proportional CMap sends 0x41 to CID 34.
      {"Ryumin-Light", "90msp-RKSJ-H", "[34 [610] 65 [900]]", "4141", "AA", 2 * 610},
      {"Ryumin-Light", "Identity-H", "[65 [900]]", "00410042", "", 900 + 1000},
      // The built-in widths are measured per character: 0xB1 is U+FF71.
      {"HeiseiKakuGo-W5", "90ms-RKSJ-H", "[]", "B1B1", "\uFF71\uFF71", 2.0 * katakanaA},
  };
  for (const Case& c : cases) {
    pdf::TPDFTextFunnel funnel;
    Extract(JapaneseFontPage(c.BaseFont, c.CMap, c.W, c.Bytes), funnel);
    ASSERT_EQ(funnel.BlockCount(), 1) << c.CMap;
    const auto block = funnel.GetBlock(0);
    if (*c.Text != '\0') {
      EXPECT_EQ(Utf8(block.Text), c.Text) << c.CMap;
    }
    EXPECT_DOUBLE_EQ(block.P1.X, 100) << c.CMap;
    EXPECT_DOUBLE_EQ(block.P2.X, 100 + c.Advance * 10 / 1000) << c.BaseFont << " " << c.CMap;
  }
}

// Drawn glyphs advance the same way: the I after two half-width A's (96
// units of text space, 192 if CID 65's width were taken) has its stem at x
// 205 to 213.
TEST(TextShow, CompositeGlyphsAdvanceByCIDWidths) {
  PageSpec spec = JapaneseFontPage("Ryumin-Light", "90ms-RKSJ-H", "[65 [900] 231 389 500]", "");
  spec.Content = "0 g BT /F2 96 Tf 100 600 Td <4141> Tj /F1 96 Tf (I) Tj ET";
  rendertest::RenderedPage page(spec, pdf::TPDFRenderDest::rdBitmap, {}, true);
  EXPECT_EQ(page.Drawing.Bitmap().Pixel(209, 162), platform::clBlack);
  EXPECT_EQ(page.Drawing.Bitmap().Pixel(286, 162), platform::clWhite);
}

// Type 3 glyphs on the page bitmap, 100 points to the em: "a" (d0) at (100,
// 500) fills a square in the middle of its em, "b" (d1) at (200, 500) paints
// a stencil over the lower half of its em; each in the fill colour of its
// show.
TEST(TextShow, Type3GlyphsPaintTheirProceduresInTheFillColour) {
  PageSpec spec;
  spec.Resources = "/Font << /F1 5 0 R /T3 10 0 R >>";
  spec.Objects[10] =
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /sq 11 0 R /st 12 0 R >> /Encoding << /Type /Encoding /Differences [97 /sq /st] >> "
      "/FirstChar 97 /LastChar 98 /Widths [1000 1000] /Resources << >> >>";
  spec.Streams[11] = {"", "1000 0 d0 250 250 m 750 250 l 750 750 l 250 750 l h f"};
  spec.Streams[12] = {"", "1000 0 0 0 1000 1000 d1 q 1000 0 0 500 0 0 cm BI /W 1 /H 1 /BPC 1 /IM true ID \x01 EI Q"};
  spec.Content = "1 0 0 rg BT /T3 100 Tf 100 500 Td (a) Tj ET 0 0 1 rg BT /T3 100 Tf 200 500 Td (b) Tj ET";
  rendertest::RenderedPage page(spec, pdf::TPDFRenderDest::rdBitmap, {}, true);
  ASSERT_TRUE(page.Renderer.ErrorDesc().empty()) << page.Renderer.ErrorDesc();
  const auto at = [&](int32_t X, int32_t Y) { return page.Drawing.Bitmap().Pixel(X, Y); };
  // The square: x 125 to 175, device rows 217 to 267.
  EXPECT_EQ(at(150, 242), platform::clRed);
  EXPECT_EQ(at(115, 242), platform::clWhite);
  EXPECT_EQ(at(185, 242), platform::clWhite);
  EXPECT_EQ(at(150, 207), platform::clWhite);
  // The stencil: x 200 to 300, rows 242 to 292.
  EXPECT_EQ(at(250, 267), platform::clBlue);
  EXPECT_EQ(at(250, 222), platform::clWhite);
  EXPECT_EQ(at(310, 267), platform::clWhite);
  // The font's rasterizer was handed the fill colour of the last show.
  page.Fonts.FastGetFontData(10);
  ASSERT_NE(page.Fonts.FoundFontData(), nullptr);
  const auto* type3 = dynamic_cast<const pdf::TPDFType3Rasterizer*>(page.Fonts.FoundFontData()->Rasterizer.get());
  ASSERT_NE(type3, nullptr);
  EXPECT_EQ(type3->FillColor(), platform::clBlue);
}

// A Type 3 font of squares with Em units to the em through FontMatrix: "A"
// fills a square of 0.8 em from its origin, the blank draws nothing. The
// page shows Body at 20 points from (10, 100).
PageSpec Type3SquaresPage(const std::string& Body, const std::string& FontMatrix = "0.001 0 0 0.001 0 0",
                          int Em = 1000) {
  const std::string em = std::to_string(Em), side = std::to_string(Em * 4 / 5);
  std::string widths = em;
  for (int code = 33; code < 65; ++code) widths += " 0";
  widths += " " + em;
  PageSpec spec;
  spec.Resources = "/Font << /F1 5 0 R /T3 10 0 R >>";
  spec.Objects[10] = "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 " + em + " " + em + "] /FontMatrix [" + FontMatrix +
                     "] /CharProcs << /sp 11 0 R /sq 12 0 R >> /Encoding << /Type /Encoding "
                     "/Differences [32 /sp 65 /sq] >> /FirstChar 32 /LastChar 65 /Widths [" +
                     widths + "] /Resources << >> >>";
  spec.Streams[11] = {"", em + " 0 d0"};
  spec.Streams[12] = {"", em + " 0 0 0 " + side + " " + side + " d1 0 0 " + side + " " + side + " re f"};
  spec.Content = "BT /T3 20 Tf 10 100 Td " + Body + " ET";
  return spec;
}

// Where the dark pixels of the row at page height Y begin and end, with the
// page drawn at 72 dpi.
std::vector<std::pair<int32_t, int32_t>> DarkSpans(const PageSpec& Spec, int32_t Y) {
  rendertest::RenderedPage page(Spec, pdf::TPDFRenderDest::rdBitmap, {}, true);
  const platform::Bitmap& bitmap = page.Drawing.Bitmap();
  std::vector<std::pair<int32_t, int32_t>> spans;
  for (int32_t x = 0; x < bitmap.Width(); ++x) {
    if (platform::GetGValue(bitmap.Pixel(x, 792 - Y)) >= 128) continue;
    if (spans.empty() || spans.back().second != x) spans.emplace_back(x, x);
    spans.back().second = x + 1;
  }
  return spans;
}

// Each show in a Type 3 font continues where the one before ended: the text
// position moves by the glyphs' widths through the font matrix, and by the
// spacing and TJ numbers in text space, in the text runs and on the page
// alike: the glyph starts, the far end of the text (the last glyph's width
// without its spacing) and the squares drawn are where they belong.
TEST(TextShow, Type3ShowsContinueWhereThePreviousEnded) {
  struct Point {
    double X, Y;
  };
  struct Case {
    const char* Name;
    PageSpec Spec;
    std::vector<Point> Starts;
    double End;
    // The row that crosses the squares, and the squares it crosses.
    int32_t Row;
    std::vector<std::pair<int32_t, int32_t>> Squares;
  };
  const Case cases[] = {
      {"consecutive Tj",
       Type3SquaresPage("(A) Tj (A) Tj (AA) Tj"),
       {{10, 100}, {30, 100}, {50, 100}, {70, 100}},
       90,
       108,
       {{10, 26}, {30, 46}, {50, 66}, {70, 86}}},
      {"TJ number",
       Type3SquaresPage("[(A) -500 (A)] TJ (A) Tj"),
       {{10, 100}, {40, 100}, {60, 100}},
       80,
       108,
       {{10, 26}, {40, 56}, {60, 76}}},
      {"character and word spacing",
       Type3SquaresPage("5 Tc (A) Tj (A) Tj 0 Tc 10 Tw (A A) Tj (A) Tj"),
       {{10, 100}, {35, 100}, {60, 100}, {110, 100}, {130, 100}},
       150,
       108,
       {{10, 26}, {35, 51}, {60, 76}, {110, 126}, {130, 146}}},
      {"horizontal scaling",
       Type3SquaresPage("50 Tz (A) Tj [(A) -1000 (A)] TJ 10 Tc (A) Tj (A) Tj"),
       {{10, 100}, {20, 100}, {40, 100}, {50, 100}, {65, 100}},
       75,
       108,
       {{10, 18}, {20, 28}, {40, 48}, {50, 58}, {65, 73}}},
      {"100 units to the em",
       Type3SquaresPage("(A) Tj [(A) -500 (A)] TJ 5 Tc (A) Tj", "0.01 0 0 0.01 0 0", 100),
       {{10, 100}, {30, 100}, {60, 100}, {80, 100}},
       100,
       108,
       {{10, 26}, {30, 46}, {60, 76}, {80, 96}}},
      // Glyphs drawn right to left, each show going on leftwards.
      {"mirrored font matrix",
       Type3SquaresPage("190 0 Td (AA) Tj 5 Tc (A) Tj", "-0.001 0 0 0.001 0 0"),
       {{200, 100}, {180, 100}, {160, 100}},
       140,
       108,
       {{144, 160}, {164, 180}, {184, 200}}},
      // The raised square alone crosses the row 20 points up.
      {"text rise", Type3SquaresPage("(A) Tj 10 Ts (A) Tj"), {{10, 100}, {30, 110}}, 50, 120, {{30, 46}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    pdf::TPDFTextFunnel funnel;
    Extract(c.Spec, funnel);
    std::vector<Point> starts;
    std::vector<double> ends;
    for (const auto& block : Blocks(funnel)) {
      for (size_t k = 0; k < block.Text.size(); ++k)
        if (block.Text[k] != u' ') starts.push_back({block.DXoffsets[k], block.P1.Y});
      ends.push_back(block.P2.X);
    }
    ASSERT_EQ(starts.size(), c.Starts.size());
    const double end = *std::max_element(ends.begin(), ends.end(), [&](double A, double B) {
      return std::fabs(A - c.Starts[0].X) < std::fabs(B - c.Starts[0].X);
    });
    for (size_t k = 0; k < starts.size(); ++k) {
      EXPECT_NEAR(starts[k].X, c.Starts[k].X, 1e-9) << k;
      EXPECT_NEAR(starts[k].Y, c.Starts[k].Y, 1e-9) << k;
    }
    EXPECT_NEAR(end, c.End, 1e-9);

    EXPECT_EQ(DarkSpans(c.Spec, c.Row), c.Squares);
  }
}

// A Type 0 font /F2 over an unembedded CIDFont of the collection Ordering,
// with the encoding CMap and, when given, a ToUnicode stream.
PageSpec CJKFontPage(const std::string& CMap, const std::string& Ordering, const std::string& Bytes,
                     const std::string& ToUnicode = "") {
  PageSpec spec;
  spec.Content = "BT /F2 10 Tf 100 100 Td <" + Bytes + "> Tj ET";
  spec.Resources = "/Font << /F2 12 0 R >>";
  spec.Objects[12] = "<< /Type /Font /Subtype /Type0 /BaseFont /CJKFont /Encoding /" + CMap +
                     " /DescendantFonts [13 0 R]" + (ToUnicode.empty() ? "" : " /ToUnicode 14 0 R") + " >>";
  spec.Objects[13] =
      "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /CJKFont /FontDescriptor 16 0 R "
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (" +
      Ordering + ") /Supplement 2 >> /DW 1000 >>";
  spec.Objects[16] = "<< /Type /FontDescriptor /FontName /CJKFont /Flags 4 /Ascent 880 /Descent -120 >>";
  if (!ToUnicode.empty()) spec.Streams[14] = {"", ToUnicode};
  return spec;
}

// Fonts without their programs whose codes only their predefined CMap can
// read: a vertical CMap reads as its horizontal twin, and byte-encoded
// codes reach their text through their CIDs.
TEST(TextShow, PredefinedCMapFontsWithoutToUnicode) {
  struct TCase {
    const char* CMap;
    const char* Ordering;
    const char* Bytes;
    const char* Text;
  };
  const TCase cases[] = {
      {"90ms-RKSJ-V", "Japan1", "82A082A282A4", "\u3042\u3044\u3046"},
      {"90ms-RKSJ-H", "Japan1", "82A082A282A4", "\u3042\u3044\u3046"},
      {"EUC-H", "Japan1", "A4A2A4A4A4A6A4A8A4AA", "\u3042\u3044\u3046\u3048\u304A"},
      {"UniJIS-UCS2-V", "Japan1", "30423044", "\u3042\u3044"},
      {"KSC-EUC-H", "Korea1", "B0A1B0A2", "\uAC00\uAC01"},
      {"B5pc-V", "CNS1", "A4A4A4E5", "\u4E2D\u6587"},
  };
  for (const TCase& c : cases) {
    pdf::TPDFTextFunnel funnel;
    Extract(CJKFontPage(c.CMap, c.Ordering, c.Bytes), funnel);
    // A vertical font's glyphs come one block each, down the column.
    std::u16string text;
    for (const auto& block : Blocks(funnel)) text += block.Text;
    const bool vertical = std::string(c.CMap).ends_with("-V");
    EXPECT_EQ(funnel.BlockCount(), vertical ? static_cast<int>(text.size()) : 1) << c.CMap;
    EXPECT_EQ(Utf8(text), c.Text) << c.CMap;
  }
}

// A ToUnicode map that takes its mappings from a predefined map (usecmap),
// directly or through an embedded map it uses; its own entries win.
TEST(TextShow, ToUnicodeThroughUseCMap) {
  const std::string direct =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /Adobe-Korea1-UCS2 usecmap "
      "1 beginbfchar <0002> <0058> endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
  pdf::TPDFTextFunnel funnel;
  Extract(CJKFontPage("Identity-H", "Korea1", "043E00020441", direct), funnel);
  ASSERT_EQ(funnel.BlockCount(), 1);
  EXPECT_EQ(Utf8(funnel.GetBlock(0).Text), "\uAC00X\uAC07");

  PageSpec chained = CJKFontPage(
      "Identity-H", "Korea1", "043E000200030441",
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange "
      "<0000> <FFFF> endcodespacerange 1 beginbfchar <0002> <0058> endbfchar endcmap end end");
  chained.Streams[14].first = "/UseCMap 15 0 R";
  chained.Streams[15] = {"/UseCMap 14 0 R",
                         "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /Adobe-Korea1-UCS2 usecmap "
                         "2 beginbfchar <0002> <005A> <0003> <0059> endbfchar endcmap end end"};
  pdf::TPDFTextFunnel chainedFunnel;
  Extract(chained, chainedFunnel);
  ASSERT_EQ(chainedFunnel.BlockCount(), 1);
  EXPECT_EQ(Utf8(chainedFunnel.GetBlock(0).Text), "\uAC00XY\uAC07");
}

// A page that shows "habibi" in Helvetica and the Arabic word in two
// TrueType fonts without ToUnicode: a Type 0 font of Identity codes (glyph
// numbers, which read as Greek letters were they characters) and a symbolic
// simple font. Both read as the letters their glyphs are.
TEST(TextShow, ArabicWordFromTrueTypeFontsWithoutToUnicode) {
  // Initial hah, medial beh, medial yeh and final yeh, where a font of
  // Arabic places them, and the space.
  const std::vector<std::pair<uint16_t, char16_t>> glyphs = {
      {0x03F2, 0xFEA3}, {0x0392, 0xFE92}, {0x03F4, 0xFEF4}, {0x02F4, 0xFEF2}, {3, 0x0020}};
  testsupport::TrueTypeBuilder composite;
  composite.Glyphs.assign(0x0400, testsupport::TTGlyph{});
  testsupport::TTCmap unicode{3, 1, 4, {}};
  for (const auto& [glyph, character] : glyphs) {
    composite.Glyphs[glyph] = testsupport::Polygon({{0, 0}, {500, 0}, {0, 700}});
    unicode.Map.emplace_back(character, glyph);
  }
  composite.Cmaps = {unicode};
  testsupport::TrueTypeBuilder symbolic;
  symbolic.Glyphs.assign(4, testsupport::Polygon({{0, 0}, {500, 0}, {0, 700}}));
  symbolic.Cmaps = {testsupport::TTCmap{3, 0, 4, {{0xF041, 1}, {0xF042, 2}, {0xF043, 3}}}};
  symbolic.PostVersion = 0x00020000;
  symbolic.Names = {".notdef", "uni062D", "uni0628", "uni064A"};

  PageSpec spec;
  spec.Content =
      "BT /F1 12 Tf 72 700 Td (habibi) Tj 0 -20 Td /F2 12 Tf <03F2039203F4039202F4> Tj 0 -20 Td /F3 12 Tf "
      "(ABCB) Tj ET";
  spec.Resources = "/Font << /F1 5 0 R /F2 12 0 R /F3 20 0 R >>";
  spec.Objects[12] =
      "<< /Type /Font /Subtype /Type0 /BaseFont /Arabic /Encoding /Identity-H /DescendantFonts [13 0 R] >>";
  spec.Objects[13] =
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arabic /FontDescriptor 14 0 R /CIDToGIDMap /Identity "
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 500 >>";
  spec.Objects[14] =
      "<< /Type /FontDescriptor /FontName /Arabic /Flags 4 /Ascent 800 /Descent -200 /FontFile2 15 0 R >>";
  spec.Streams[15] = {"", composite.Build()};
  spec.Objects[20] =
      "<< /Type /Font /Subtype /TrueType /BaseFont /ArabicSymbol /FirstChar 65 /LastChar 67 /Widths [500 500 500] "
      "/FontDescriptor 21 0 R >>";
  spec.Objects[21] =
      "<< /Type /FontDescriptor /FontName /ArabicSymbol /Flags 4 /Ascent 800 /Descent -200 /FontFile2 22 0 R >>";
  spec.Streams[22] = {"", symbolic.Build()};
  pdf::TPDFTextFunnel funnel;
  Extract(spec, funnel);
  std::vector<std::string> texts;
  for (const auto& block : Blocks(funnel)) texts.push_back(Utf8(block.Text));
  EXPECT_EQ(texts, (std::vector<std::string>{"habibi", "\uFEA3\uFE92\uFEF4\uFE92\uFEF2", "\u062D\u0628\u064A\u0628"}));
}

// The standard dingbats font reads codes beyond the standard encoding as
// their dingbats.
TEST(TextShow, DingbatsTextRuns) {
  PageSpec spec;
  spec.Content = "BT /F2 10 Tf 100 100 Td <21D3AC> Tj ET";
  spec.Resources = "/Font << /F2 12 0 R >>";
  spec.Objects[12] = "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>";
  pdf::TPDFTextFunnel funnel;
  const std::string csv = Utf8(Extract(spec, funnel));
  EXPECT_NE(csv.find("\"\u2701\u2793\u2460\""), std::string::npos) << csv;
}

}  // namespace

namespace {

std::string SingleByteToUnicode(const std::string& Entries) {
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <00> <FF> "
         "endcodespacerange " +
         Entries + " endcmap CMapName currentdict /CMap defineresource pop end end";
}

int ControlsBesideLineEnds(const std::string& Text) {
  int count = 0;
  for (char c : Text) count += static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n';
  return count;
}

// Control characters that a font maps its codes to reach the text runs as
// blanks, whatever the font's kind: raw, they would end up in the RTF.
TEST(TextShow, ControlCharactersReachTextRunsAsBlanks) {
  PageSpec simple;
  simple.Content = "BT /F1 12 Tf 72 700 Td (xAyBz) Tj ET";
  simple.Objects[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 14 0 R >>";
  simple.Streams[14] = {"", SingleByteToUnicode("2 beginbfchar <41> <0001> <42> <0041001F> endbfchar")};

  // Code 1 draws a glyph the glyph list does not name, so its text is the
  // code itself; the ToUnicode map sends code 97 to U+0001.
  PageSpec type3;
  type3.Content = "BT /T3 12 Tf 72 700 Td <62016162> Tj ET";
  type3.Resources = "/Font << /T3 12 0 R >>";
  type3.Objects[12] =
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /g1 13 0 R /a 13 0 R /b 13 0 R >> /Encoding << /Type /Encoding /Differences [1 /g1 97 /a /b] >> "
      "/FirstChar 97 /LastChar 98 /Widths [500 500] /ToUnicode 14 0 R >>";
  type3.Streams[13] = {"", "500 0 d0 0 0 400 400 re f"};
  type3.Streams[14] = {"", SingleByteToUnicode("1 beginbfchar <61> <0001> endbfchar")};

  PageSpec composite;
  composite.Content = "BT /F2 10 Tf 100 100 Td <000200010002> Tj ET";
  composite.Resources = "/Font << /F2 12 0 R >>";
  composite.Objects[12] =
      "<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H "
      "/DescendantFonts [13 0 R] /ToUnicode 14 0 R >>";
  composite.Objects[13] =
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (Identity) /Supplement 0 >> /DW 1000 >>";
  composite.Streams[14] = {"",
                           "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange "
                           "<0000> <FFFF> endcodespacerange 2 beginbfchar <0001> <0007> <0002> <0041> endbfchar "
                           "endcmap end end"};

  const struct {
    const char* Name;
    PageSpec Spec;
    std::string Text;
  } cases[] = {{"simple", simple, "x yA z"}, {"Type 3", type3, "b  b"}, {"composite", composite, "A A"}};
  for (const auto& c : cases) {
    pdf::TPDFTextFunnel funnel;
    const std::string csv = Utf8(Extract(c.Spec, funnel));
    ASSERT_EQ(funnel.BlockCount(), 1) << c.Name << ": " << csv;
    EXPECT_EQ(Utf8(funnel.GetBlock(0).Text), c.Text) << c.Name;
    // Nothing below a blank but the lines' own CR LF, in the text-run lines
    // and in the plain text alike.
    EXPECT_EQ(ControlsBesideLineEnds(csv), 0) << c.Name << ": " << csv;
    EXPECT_EQ(ControlsBesideLineEnds(Utf8(Extract(c.Spec, funnel, 0))), 0) << c.Name;
  }
}

}  // namespace

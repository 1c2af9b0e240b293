// Whole pages drawn on the page bitmap: pixel probes of a filled rectangle,
// text, an image, clips and the page rotation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "pdf/document/document.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/render/page_drawing.h"
#include "pdf/render/renderer.h"
#include "tests/support/pdf_builder.h"

namespace {

// A 612 x 792 page with Helvetica as /F1, a 2 x 2 RGB image /Im1 (red,
// green / blue, white), a form /Fm1 that fills its whole box [0 0 50 50] and
// a tiling pattern /P1 whose 20 x 20 cell holds a red 10 x 10 square.
std::unique_ptr<pdf::TPDFDocument> Page(const std::string& Content, const std::string& PageEntries = "") {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(
      3,
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R " + PageEntries +
          " /Resources << /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R /Fm1 7 0 R >> /Pattern << /P1 8 0 R >> >> >>");
  pdf.SetStream(4, "", Content);
  pdf.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.SetStream(6, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12));
  pdf.SetStream(7, "/Type /XObject /Subtype /Form /BBox [0 0 50 50]", "0 g -1000 -1000 3000 3000 re f");
  pdf.SetStream(8, "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20",
                "1 0 0 rg 0 0 10 10 re f");
  pdf.SetTrailer("/Root 1 0 R");
  auto doc = std::make_unique<pdf::TPDFDocument>();
  EXPECT_EQ(doc->LoadFromString(pdf.Build(), u""), pdf::RADOLoadResult::lrOkay);
  return doc;
}

struct Drawn {
  explicit Drawn(const std::string& Content, const std::string& PageEntries = "")
      : Doc(Page(Content, PageEntries)), Renderer(&Fonts), Drawing(Renderer, pdf::TPDFRenderDest::rdBitmap) {
    Fonts.InstallFonts = true;
    Renderer.SetDPI(72);
    Renderer.SetPageDict(Doc->PageTree()->ThisPage());
    Drawing.Render();
  }
  platform::TColor At(int32_t X, int32_t Y) const { return Drawing.Bitmap().Pixel(X, Y); }
  // Pixels of the box (right and bottom exclusive) darker than mid grey.
  int32_t DarkIn(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) const {
    int32_t dark = 0;
    for (int32_t y = Top; y < Bottom; ++y) {
      for (int32_t x = Left; x < Right; ++x) dark += platform::GetGValue(At(x, y)) < 128 ? 1 : 0;
    }
    return dark;
  }
  std::unique_ptr<pdf::TPDFDocument> Doc;
  pdf::TPDFFontCollection Fonts;
  pdf::TPDFRenderer Renderer;
  pdf::TPDFPageDrawing Drawing;
};

// Channels within a few levels of Expected (edges blend, interiors must not).
::testing::AssertionResult Near(platform::TColor Actual, platform::TColor Expected) {
  const int tolerance = 24;
  const auto close = [&](uint8_t A, uint8_t B) { return std::abs(int(A) - int(B)) <= tolerance; };
  if (close(platform::GetRValue(Actual), platform::GetRValue(Expected)) &&
      close(platform::GetGValue(Actual), platform::GetGValue(Expected)) &&
      close(platform::GetBValue(Actual), platform::GetBValue(Expected))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << std::hex << "colour " << Actual << " instead of " << Expected;
}

TEST(PagePixels, RectangleTextAndImage) {
  Drawn page(
      "1 0 0 rg 100 600 200 100 re f "
      "0 g BT /F1 48 Tf 100 400 Td (HHHH) Tj ET "
      "q 100 0 0 100 350 200 cm /Im1 Do Q");
  ASSERT_TRUE(page.Renderer.ErrorDesc().empty()) << page.Renderer.ErrorDesc();
  ASSERT_EQ(page.Drawing.Bitmap().Width(), 612);
  // The rectangle: device rows 92 to 192.
  EXPECT_TRUE(Near(page.At(200, 142), platform::clRed));
  EXPECT_TRUE(Near(page.At(200, 88), platform::clWhite));
  EXPECT_TRUE(Near(page.At(304, 142), platform::clWhite));
  // The text: four H of cap height about 34 on the baseline at row 392.
  const int32_t ink = page.DarkIn(100, 352, 240, 392);
  EXPECT_GT(ink, 140 * 40 / 5);
  EXPECT_LT(ink, 140 * 40 * 3 / 4);
  EXPECT_EQ(page.DarkIn(100, 300, 300, 350), 0);
  EXPECT_EQ(page.DarkIn(100, 395, 300, 420), 0);
  // The image: rows 492 to 592, its first row on top.
  EXPECT_TRUE(Near(page.At(375, 517), platform::clRed));
  EXPECT_TRUE(Near(page.At(425, 517), platform::clLime));
  EXPECT_TRUE(Near(page.At(375, 567), platform::clBlue));
  EXPECT_TRUE(Near(page.At(425, 567), platform::clWhite));
  EXPECT_TRUE(Near(page.At(460, 540), platform::clWhite));
}

TEST(PagePixels, ClipsOfPathFormAndTextMode) {
  // W n clips the page-wide fill; the form's box clips its own fill; text in
  // mode 7 clips without painting.
  Drawn page(
      "q 10 10 40 40 re W n 0 g 0 0 612 792 re f Q "
      "q 1 0 0 1 200 100 cm /Fm1 Do Q "
      "q BT 7 Tr /F1 96 Tf 300 600 Td (I) Tj ET 0 0 1 rg 0 0 612 792 re f Q");
  EXPECT_TRUE(Near(page.At(30, 762), platform::clBlack));
  EXPECT_TRUE(Near(page.At(60, 762), platform::clWhite));
  EXPECT_TRUE(Near(page.At(30, 730), platform::clWhite));
  EXPECT_TRUE(Near(page.At(225, 667), platform::clBlack));
  EXPECT_TRUE(Near(page.At(260, 667), platform::clWhite));
  EXPECT_TRUE(Near(page.At(225, 630), platform::clWhite));
  // The I's stem (x 309 to 317) is blue; beside it nothing is painted.
  EXPECT_TRUE(Near(page.At(313, 170), platform::clBlue));
  EXPECT_TRUE(Near(page.At(340, 170), platform::clWhite));
  EXPECT_TRUE(Near(page.At(313, 230), platform::clWhite));
}

TEST(PagePixels, ATextObjectClipsToTheGlyphsOfAllItsShows) {
  // Two I's shown apart, stems at x 309 to 317 and 409 to 417 (row 170).
  const std::string first = "1 0 0 1 300 600 Tm (I) Tj ", second = "1 0 0 1 400 600 Tm (I) Tj ";
  const std::string fill = "0 0 1 rg 0 0 612 792 re f Q";
  const struct {
    const char* Name;
    std::string Content;
    platform::TColor First, Second;
  } cases[] = {
      {"two shows of one object join", "q BT 7 Tr /F1 96 Tf " + first + second + "ET " + fill, platform::clBlue,
       platform::clBlue},
      {"a filled show is not clipped by the one before", "q 0 g BT 4 Tr /F1 96 Tf " + first + second + "ET Q",
       platform::clBlack, platform::clBlack},
      {"two objects intersect", "q BT 7 Tr /F1 96 Tf " + first + "ET BT 7 Tr " + second + "ET " + fill,
       platform::clWhite, platform::clWhite},
      {"a show in another mode adds nothing", "q BT /F1 96 Tf 3 Tr " + first + "7 Tr " + second + "ET " + fill,
       platform::clWhite, platform::clBlue},
  };
  for (const auto& c : cases) {
    Drawn page(c.Content);
    EXPECT_TRUE(Near(page.At(313, 170), c.First)) << c.Name;
    EXPECT_TRUE(Near(page.At(413, 170), c.Second)) << c.Name;
    EXPECT_TRUE(Near(page.At(360, 170), platform::clWhite)) << c.Name;
  }
}

TEST(PagePixels, UprightTextSitsOnAPixelRowAndHairlinesShow) {
  // The baseline falls half-way into device row 191; the I's stem (x 309 to
  // 317) then ends on the row above instead of fading out over two. A rule
  // of a tenth of a point is still drawn black.
  Drawn page("0 g BT /F1 96 Tf 300 600.5 Td (I) Tj ET 0.1 w 100 100.5 m 200 100.5 l S");
  EXPECT_EQ(page.At(313, 190), platform::clBlack);
  EXPECT_EQ(page.At(313, 191), platform::clWhite);
  EXPECT_EQ(page.At(313, 150), platform::clBlack);
  EXPECT_EQ(page.At(150, 691), platform::clBlack);
}

TEST(PagePixels, ColouredTilingPattern) {
  Drawn page("/Pattern cs /P1 scn 0 0 200 200 re f");
  ASSERT_TRUE(page.Renderer.ErrorDesc().empty()) << page.Renderer.ErrorDesc();
  // Cells repeat every 20 points from the page's corner (rows 772 to 792).
  EXPECT_TRUE(Near(page.At(5, 787), platform::clRed));
  EXPECT_TRUE(Near(page.At(25, 787), platform::clRed));
  EXPECT_TRUE(Near(page.At(185, 767), platform::clRed));
  EXPECT_TRUE(Near(page.At(15, 787), platform::clWhite));
  EXPECT_TRUE(Near(page.At(5, 777), platform::clWhite));
  EXPECT_TRUE(Near(page.At(205, 787), platform::clWhite));
}

TEST(PagePixels, RotatedPageTurnsItsCorner) {
  // The page's bottom-left corner lands at the device's top-left.
  Drawn page("0 0 1 rg 0 0 50 30 re f", "/Rotate 90");
  ASSERT_EQ(page.Drawing.Bitmap().Width(), 792);
  ASSERT_EQ(page.Drawing.Bitmap().Height(), 612);
  EXPECT_TRUE(Near(page.At(15, 25), platform::clBlue));
  EXPECT_TRUE(Near(page.At(15, 55), platform::clWhite));
  EXPECT_TRUE(Near(page.At(35, 25), platform::clWhite));
  EXPECT_TRUE(Near(page.At(15, 600), platform::clWhite));
}

TEST(PagePixels, FilledTextThroughMasksMatchesTheOutlineFill) {
  // Filled text (mode 0) goes through cached glyph masks, text that also
  // clips (mode 4) fills its outline: glyphs at whole and quarter points, some
  // repeated, coloured and patterned, one cut by a clip, must look the same.
  // Each glyph has its own q Q, which ends the clip of mode 4.
  const auto pageContent = [](const std::string& Mode) {
    std::string content = "q 0 0 300 792 re W n ";
    const auto show = [&](const char* Fill, double X, double Y, const char* Text) {
      content += "q BT /F1 30 Tf " + Mode + " Tr " + Fill + " " + std::to_string(X) + " " + std::to_string(Y) +
                 " Td (" + Text + ") Tj ET Q ";
    };
    const char* red = "0.8 0.1 0 rg";
    const char* pattern = "/Pattern cs /P1 scn";
    show(red, 100.25, 500, "a");
    show(red, 120.75, 500, "g");
    show(red, 141.5, 500, "a");
    show(red, 161.5, 500, "a");
    show(red, 186.75, 500, "W");
    show(red, 290, 500, "H");
    show(pattern, 100, 440, "Ha");
    show(pattern, 161.25, 440, "a");
    return content + "Q";
  };
  Drawn masked(pageContent("0")), outlined(pageContent("4"));
  // The largest channel difference and the ink of both over rows Top to Bottom.
  struct Compared {
    int Largest = 0;
    int64_t MaskedInk = 0, OutlinedInk = 0;
  };
  const auto compare = [&](int32_t Top, int32_t Bottom) {
    Compared c;
    for (int32_t y = Top; y < Bottom; ++y) {
      for (int32_t x = 90; x < 320; ++x) {
        const platform::TColor a = masked.At(x, y), b = outlined.At(x, y);
        for (int shift : {0, 8, 16}) {
          const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
          c.Largest = std::max(c.Largest, std::abs(ca - cb));
          c.MaskedInk += 255 - ca;
          c.OutlinedInk += 255 - cb;
        }
      }
    }
    return c;
  };
  // Solid glyphs: the same to a level of rounding.
  const Compared solid = compare(250, 310);
  EXPECT_LE(solid.Largest, 1);
  EXPECT_GT(solid.OutlinedInk, 255 * 1500);
  // A pattern under an outline is blended by another rasterizer of the
  // drawing library, whose edge pixels differ a little from the mask's.
  const Compared patterned = compare(310, 370);
  EXPECT_LE(patterned.Largest, 32);
  EXPECT_GT(patterned.OutlinedInk, 255 * 150);
  EXPECT_NEAR(double(patterned.MaskedInk), double(patterned.OutlinedInk), patterned.OutlinedInk * 0.02);
  // The H straddles the clip's edge at x 300.
  EXPECT_EQ(masked.DarkIn(300, 250, 320, 300), 0);
  EXPECT_GT(masked.DarkIn(290, 250, 300, 300), 20);
}

}  // namespace

// Whole pages drawn on the page bitmap: pixel probes of a filled rectangle,
// text, an image, clips and the page rotation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "pdf/document/document.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/render/renderer.h"
#include "tests/support/pdf_builder.h"

namespace {

// A 612 x 792 page with Helvetica as /F1, a 2 x 2 RGB image /Im1 (red,
// green / blue, white) and a form /Fm1 that fills its whole box [0 0 50 50].
std::unique_ptr<pdf::TPDFDocument> Page(const std::string& Content, const std::string& PageEntries = "") {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R " + PageEntries +
                       " /Resources << /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R /Fm1 7 0 R >> >> >>");
  pdf.SetStream(4, "", Content);
  pdf.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.SetStream(6, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12));
  pdf.SetStream(7, "/Type /XObject /Subtype /Form /BBox [0 0 50 50]", "0 g -1000 -1000 3000 3000 re f");
  pdf.SetTrailer("/Root 1 0 R");
  auto doc = std::make_unique<pdf::TPDFDocument>();
  EXPECT_EQ(doc->LoadFromString(pdf.Build(), u""), pdf::RADOLoadResult::lrOkay);
  return doc;
}

struct Drawn {
  explicit Drawn(const std::string& Content, const std::string& PageEntries = "")
      : Doc(Page(Content, PageEntries)), Renderer(&Fonts) {
    Fonts.InstallFonts = true;
    Renderer.SetDestination(pdf::TPDFRenderDest::rdBitmap);
    Renderer.SetDPI(72);
    Renderer.SetPageDict(Doc->PageTree()->ThisPage());
    Renderer.Render();
  }
  platform::TColor At(int32_t X, int32_t Y) const { return Renderer.Bitmap().Pixel(X, Y); }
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
  ASSERT_EQ(page.Renderer.Bitmap().Width(), 612);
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

TEST(PagePixels, RotatedPageTurnsItsCorner) {
  // The page's bottom-left corner lands at the device's top-left.
  Drawn page("0 0 1 rg 0 0 50 30 re f", "/Rotate 90");
  ASSERT_EQ(page.Renderer.Bitmap().Width(), 792);
  ASSERT_EQ(page.Renderer.Bitmap().Height(), 612);
  EXPECT_TRUE(Near(page.At(15, 25), platform::clBlue));
  EXPECT_TRUE(Near(page.At(15, 55), platform::clWhite));
  EXPECT_TRUE(Near(page.At(35, 25), platform::clWhite));
  EXPECT_TRUE(Near(page.At(15, 600), platform::clWhite));
}

}  // namespace

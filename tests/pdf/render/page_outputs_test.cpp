// The EPS and GIF page outputs: what each document holds, and the page read
// back by another reader (ghostscript for EPS, our GIF decoder for GIF)
// against the page bitmap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "pdf/document/document.h"
#include "pdf/render/page_render.h"
#include "platform/codecs/bitmap.h"
#include "platform/codecs/gif_codec.h"
#include "tests/support/ghostscript.h"
#include "tests/support/pdf_builder.h"

namespace {

// Builds small one-page PDFs in memory, renders them through RenderPageToStream and checks the
// bytes that come out. OnePage makes the document and Render turns it into the EPS, GIF or BMP
// selected by the Options value. EPS is checked first as text, for its header comments and drawing
// operators. Then both EPS and GIF are decoded to pixels and compared with PageBitmap, the BMP
// rendering of the same page at the same resolution, which serves as the reference.
constexpr int32_t kEPS = 4;
constexpr int32_t kGIF = 6;
constexpr int32_t kBMP = 0;

const char kHelvetica[] = "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

// PageEntries is pasted into the page dictionary, so a case can set boxes, rotation and resources
// there. With no MediaBox given, the renderer's default page size applies.
std::unique_ptr<pdf::TPDFDocument> OnePage(const std::string& PageEntries, const std::string& Content) {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R " + PageEntries + " >>");
  pdf.SetStream(4, "", Content);
  pdf.SetTrailer("/Root 1 0 R");
  auto doc = std::make_unique<pdf::TPDFDocument>();
  EXPECT_EQ(doc->LoadFromString(pdf.Build(), u""), pdf::RADOLoadResult::lrOkay);
  return doc;
}

// The call is expected to return true even for a page the format cannot hold. Callers tell that
// case by the text in Error and an empty result.
std::string Render(pdf::TPDFDocument& Doc, double DPI, int32_t Options, std::string& Error, int32_t CropType = 2) {
  platform::TMemoryStream stream;
  EXPECT_TRUE(pdf::RenderPageToStream(*Doc.PageTree(), DPI, 1, Options, 100, {}, stream, Error, CropType, {}));
  return stream.Data();
}

// Uses Render's default CropType of 2, so it matches an EPS or GIF only if that was rendered with
// the same value.
platform::Bitmap PageBitmap(pdf::TPDFDocument& Doc, double DPI) {
  std::string error;
  platform::Bitmap bitmap;
  EXPECT_TRUE(bitmap.LoadFromBMP(Render(Doc, DPI, kBMP, error), error)) << error;
  return bitmap;
}

struct BoxCase {
  const char* Entries;
  double DPI;
  int32_t CropType;
  // Lower left and upper right corners in points, exactly as printed in the EPS header.
  const char* BoundingBox;
};

TEST(PageOutputs, EPSIsOnePageBoundByThePageBox) {
  // The box is in points whatever the DPI, starts at 0 0 and follows the rotation. CropType 2
  // applies the CropBox, so 10 10 300 400 gives 290 by 390, while CropType 1 keeps the MediaBox. A
  // CropBox wholly outside the MediaBox is ignored, and fractions round up, 0.5 by 0.25 becoming 1
  // by 1.
  const BoxCase cases[] = {
      {"/MediaBox [0 0 100 50]", 72, 2, "0 0 100 50"},
      {"/MediaBox [0 0 100 50]", 300, 2, "0 0 100 50"},
      {"/MediaBox [0 0 100 50] /Rotate 90", 72, 2, "0 0 50 100"},
      {"/MediaBox [0 0 100 50] /Rotate -180", 72, 2, "0 0 100 50"},
      {"/MediaBox [0 0 595 842] /CropBox [10 10 300 400]", 72, 2, "0 0 290 390"},
      {"/MediaBox [0 0 595 842] /CropBox [10 10 300 400]", 72, 1, "0 0 595 842"},
      {"/MediaBox [0 0 595 842] /CropBox [700 700 800 800]", 72, 2, "0 0 595 842"},
      {"", 72, 2, "0 0 612 792"},
      {"/MediaBox [0 0 0.5 0.25]", 72, 2, "0 0 1 1"},
      {"/MediaBox [0 0 30000 100]", 600, 2, "0 0 30000 100"},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(std::string(c.Entries) + " at " + std::to_string(c.DPI));
    auto doc = OnePage(c.Entries, "0 0 1 rg 5 5 20 20 re f");
    std::string error;
    const std::string eps = Render(*doc, c.DPI, kEPS, error, c.CropType);
    EXPECT_EQ(error, "");
    EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u);
    // The line breaks on both sides make the whole line match, so 0 0 100 50 cannot pass as the
    // start of 0 0 100 500.
    EXPECT_NE(eps.find(std::string("\n%%BoundingBox: ") + c.BoundingBox + "\n"), std::string::npos);
    EXPECT_NE(eps.find("\n%%Pages: 1\n"), std::string::npos);
    EXPECT_EQ(eps.substr(eps.size() - 6), "%%EOF\n");
  }
  // Beyond what cairo can address nothing is written, and the error says why.
  auto huge = OnePage("/MediaBox [0 0 5000000 100]", "0 g 0 0 10 10 re f");
  std::string error;
  EXPECT_EQ(Render(*huge, 72, kEPS, error), "");
  EXPECT_EQ(error, "Page size not supported by EPS");
}

TEST(PageOutputs, EPSKeepsPathsAndGlyphsAsShapes) {
  auto doc = OnePage(std::string("/MediaBox [0 0 200 100] ") + kHelvetica,
                     "1 0 0 rg 10 10 50 30 re f 0 g BT /F1 24 Tf 20 60 Td (Shapes) Tj ET");
  std::string error;
  const std::string eps = Render(*doc, 150, kEPS, error);
  EXPECT_EQ(error, "");
  // The rectangle's fill colour appears as an operator, which shows that the path was written as
  // vector drawing.
  EXPECT_NE(eps.find("1 0 0 rg"), std::string::npos);
  // A glyph drawn as a pixel mask would come out as an image.
  EXPECT_EQ(eps.find("/ImageType"), std::string::npos);
}

TEST(PageOutputs, EPSReadByGhostscriptIsThePageBitmap) {
  if (!testsupport::HaveGhostscript()) GTEST_SKIP() << "ghostscript is not installed";
  const std::string shapes =
      "1 0 0 rg 10 10 60 30 re f 0 0 1 RG 4 w 20 5 m 90 45 l S "
      "q 0.5 0 0 0.5 50 0 cm 0 0.6 0 rg 40 40 m 80 40 80 80 40 80 c f Q "
      "0 g BT /F1 14 Tf 10 60 Td (Read back) Tj ET";
  // At 72 DPI a point is a pixel. The pages come out as 120 x 80, then 80 x 120, and last the 95 x
  // 70 crop turned to 70 x 95.
  const char* pages[] = {
      "/MediaBox [0 0 120 80] ",
      "/MediaBox [0 0 120 80] /Rotate 90 ",
      "/MediaBox [0 0 120 80] /Rotate 270 /CropBox [5 5 100 75] ",
  };
  for (const char* entries : pages) {
    SCOPED_TRACE(entries);
    auto doc = OnePage(entries + std::string(kHelvetica), shapes);
    std::string error;
    const std::string eps = Render(*doc, 72, kEPS, error);
    platform::Bitmap read;
    ASSERT_TRUE(testsupport::RenderEPS(eps, 72, read));
    const platform::Bitmap page = PageBitmap(*doc, 72);
    ASSERT_EQ(read.Width(), page.Width());
    ASSERT_EQ(read.Height(), page.Height());
    // Edges are smoothed differently by the two; the shapes must coincide.
    EXPECT_LT(testsupport::MeanGreyDifference(read, page), 4.0);
  }
}

// Content of one 1 x 1 point square per colour, Count squares in rows of Row.
std::string ColourSquares(int Count, int Row) {
  std::string content;
  // The periods 17, 17 and 23 keep 400 squares distinct: red and green first repeat together after
  // 289 squares, and by then blue has changed. Square 20 in rows of 20 has red 3/16, green 1/16
  // and blue 2/22, and sits at x 0, y 1.
  for (int i = 0; i < Count; ++i) {
    const double r = (i % 17) / 16.0, g = (i / 17 % 17) / 16.0, b = (i * 7 % 23) / 22.0;
    content += std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " rg " +
               std::to_string(i % Row) + " " + std::to_string(i / Row) + " 1 1 re f ";
  }
  return content;
}

struct GifCase {
  const char* Name;
  std::string Content;
  // Largest difference per pixel of red, green and blue.
  int Red, Green, Blue;
};

TEST(PageOutputs, GIFDecodesToThePageWithinItsPalette) {
  // Up to 256 colours are kept; beyond, 8 reds, 8 greens and 4 blues.
  const GifCase cases[] = {
      {"few colours", "1 0 0 rg 0 0 10 10 re f 0 0.5 1 rg 12 2 10 6 re f", 0, 0, 0},
      {"more than 256 colours", ColourSquares(400, 20), 18, 18, 43},
  };
  for (const GifCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The 400 squares fill this page at one pixel each, with edges on pixel boundaries, so no
    // smoothing blends their colours.
    auto doc = OnePage("/MediaBox [0 0 20 20]", c.Content);
    std::string error;
    const std::string gif = Render(*doc, 72, kGIF, error);
    EXPECT_EQ(error, "");
    platform::Bitmap read;
    ASSERT_TRUE(platform::DecodeGIF(gif, read, error)) << error;
    const platform::Bitmap page = PageBitmap(*doc, 72);
    // The loop below reads both bitmaps at the page's coordinates, so the sizes must agree before
    // it runs.
    ASSERT_EQ(read.Width(), page.Width());
    ASSERT_EQ(read.Height(), page.Height());
    // Keeps the largest difference of each channel rather than a mean, so a single wrong pixel
    // fails the case.
    int worst[3] = {0, 0, 0};
    for (int32_t y = 0; y < page.Height(); ++y) {
      for (int32_t x = 0; x < page.Width(); ++x) {
        const platform::TColor a = read.Pixel(x, y), b = page.Pixel(x, y);
        worst[0] = std::max(worst[0], std::abs(platform::GetRValue(a) - platform::GetRValue(b)));
        worst[1] = std::max(worst[1], std::abs(platform::GetGValue(a) - platform::GetGValue(b)));
        worst[2] = std::max(worst[2], std::abs(platform::GetBValue(a) - platform::GetBValue(b)));
      }
    }
    EXPECT_LE(worst[0], c.Red);
    EXPECT_LE(worst[1], c.Green);
    EXPECT_LE(worst[2], c.Blue);
  }
}

}  // namespace

// The destination chooses the sink once: text extraction and image listing
// run the whole content (forms, annotations, Type 3 glyph procedures) without
// a raster canvas, and only the bitmap draws on one.
#include <gtest/gtest.h>

#include "pdf/render/renderer.h"
#include "tests/pdf/render/render_fixture.h"

namespace {

// Text, a painted path, a form with text, an image, an inline image, an
// annotation appearance with text, and a form whose Type 3 glyph shows the
// image again through its procedure.
rendertest::PageSpec EverythingPage() {
  rendertest::PageSpec spec;
  spec.Resources = "/XObject << /Fm1 12 0 R /Fm2 16 0 R /Im1 11 0 R >>";
  spec.Objects[10] =
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /a 13 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 "
      "/LastChar 97 /Widths [1000] /Resources << /XObject << /Im1 11 0 R >> >> >>";
  spec.Streams[11] = {"/Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "\x80"};
  spec.Streams[12] = {"/Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >>",
                      "BT /F1 12 Tf 72 600 Td (Form) Tj ET"};
  spec.Streams[13] = {"", "1000 0 d0 q 1000 0 0 1000 0 0 cm /Im1 Do Q"};
  spec.Streams[14] = {"/Subtype /Form /BBox [0 0 100 20] /Resources << /Font << /F1 5 0 R >> >>",
                      "BT /F1 10 Tf 2 5 Td (Note) Tj ET"};
  spec.Objects[15] = "<< /Type /Annot /Subtype /FreeText /Rect [72 500 172 520] /AP << /N 14 0 R >> >>";
  spec.Streams[16] = {"/Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /T3 10 0 R >> >>",
                      "BT /T3 20 Tf 72 400 Td (a) Tj ET"};
  spec.PageEntries = "/Annots [15 0 R]";
  spec.Content =
      "BT /F1 12 Tf 72 700 Td (Hello) Tj ET 0 0 1 rg 72 72 100 50 re f /Fm1 Do "
      "q 50 0 0 50 300 300 cm /Im1 Do Q BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI "
      "/Fm2 Do";
  return spec;
}

// Page 1 of Spec interpreted for Destination with the fonts' programs read,
// as the engine's page services do.
struct Interpreted {
  Interpreted(const rendertest::PageSpec& Spec, pdf::TPDFRenderDest Destination)
      : Doc(rendertest::LoadPage(Spec)), Renderer(&Fonts), Drawing(Renderer, Destination) {
    Fonts.InstallFonts = true;
    Renderer.SetDPI(72);
    Renderer.SetPageDict(Doc->PageTree()->ThisPage());
    rendertest::Interpret(Destination, Renderer, Funnel, List, Drawing);
  }
  std::unique_ptr<pdf::TPDFDocument> Doc;
  pdf::TPDFFontCollection Fonts;
  pdf::TPDFImageList List;
  pdf::TPDFTextFunnel Funnel;
  pdf::TPDFRenderer Renderer;
  pdf::TPDFPageDrawing Drawing;
};

TEST(ContentSink, OnlyTheBitmapDrawsOnARasterCanvas) {
  const rendertest::PageSpec spec = EverythingPage();

  Interpreted text(spec, pdf::TPDFRenderDest::rdTextFunnel);
  EXPECT_EQ(text.Drawing.CanvasCount(), 0);
  const std::string csv = rendertest::Utf8(text.Funnel.GetCSV());
  for (const char* shown : {"Hello", "Form", "Note"}) EXPECT_NE(csv.find(shown), std::string::npos) << shown;

  Interpreted images(spec, pdf::TPDFRenderDest::rdImageList);
  EXPECT_EQ(images.Drawing.CanvasCount(), 0);
  // The page's image, its inline image and the image the Type 3 glyph shows.
  EXPECT_EQ(images.List.ImageCount(), 3);

  Interpreted drawn(spec, pdf::TPDFRenderDest::rdBitmap);
  EXPECT_EQ(drawn.Drawing.CanvasCount(), 1);
  EXPECT_FALSE(drawn.Drawing.Bitmap().Empty());
}

}  // namespace

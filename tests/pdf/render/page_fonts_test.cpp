// Page operations over one document share its analysed fonts: a font is
// analysed on the first page that uses it, whichever the operation, and the
// pages after it give the same output as when each analysed its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/document/document.h"
#include "pdf/fonts/font_store.h"
#include "pdf/render/page_images.h"
#include "pdf/render/page_render.h"
#include "pdf/render/page_text.h"
#include "platform/runtime/stream.h"
#include "tests/support/pdf_builder.h"

namespace {

// Two pages showing text in the same two fonts, in another order on each.
std::unique_ptr<pdf::TPDFDocument> TwoPages() {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  const std::string resources = " /Resources << /Font << /F1 7 0 R /F2 8 0 R >> >> /MediaBox [0 0 200 100] >>";
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R" + resources);
  pdf.SetObject(4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R" + resources);
  pdf.SetStream(5, "", "BT /F1 12 Tf 10 50 Td (Hello) Tj /F2 12 Tf ( world) Tj ET");
  pdf.SetStream(6, "", "BT /F2 12 Tf 10 50 Td (Second) Tj /F1 12 Tf ( page) Tj ET");
  pdf.SetObject(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.SetObject(8, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold /Encoding /WinAnsiEncoding >>");
  pdf.SetTrailer("/Root 1 0 R");
  auto doc = std::make_unique<pdf::TPDFDocument>();
  EXPECT_EQ(doc->LoadFromString(pdf.Build(), u""), pdf::RADOLoadResult::lrOkay);
  return doc;
}

std::u16string PageText(pdf::TPDFDocument& Doc, int32_t Page, pdf::TPDFFontStore* Store) {
  pdf::TPDFPageTree& tree = *Doc.PageTree();
  tree.SetPage(Page);
  pdf::TPDFTextFunnel funnel;
  return pdf::ExtractText(tree, 3, &funnel, nullptr, {}, Store);
}

std::string PageBitmap(pdf::TPDFDocument& Doc, int32_t Page, pdf::TPDFFontStore* Store) {
  platform::TMemoryStream stream;
  std::string error;
  pdf::RenderPageToStream(*Doc.PageTree(), 72, Page, 0, 100, {}, stream, error, 2, {}, nullptr, Store);
  return stream.Data();
}

TEST(PageFonts, OperationsShareTheDocumentsAnalysedFonts) {
  auto own = TwoPages();
  auto shared = TwoPages();
  pdf::TPDFFontStore store;
  for (int32_t page : {1, 2}) {
    SCOPED_TRACE(page);
    const std::u16string text = PageText(*shared, page, &store);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text, PageText(*own, page, nullptr));
    EXPECT_EQ(store.Count(), 2u);
  }
  const size_t bytes = store.Bytes();
  for (int32_t page : {1, 2}) {
    SCOPED_TRACE(page);
    EXPECT_EQ(PageBitmap(*shared, page, &store), PageBitmap(*own, page, nullptr));
    shared->PageTree()->SetPage(page);
    EXPECT_NE(pdf::GetImageList(*shared->PageTree(), {}, nullptr, &store), nullptr);
  }
  // Rendering and the image list used the records kept: nothing was added.
  EXPECT_EQ(store.Count(), 2u);
  EXPECT_EQ(store.Bytes(), bytes);
}

TEST(PageFonts, GlyphMasksServeTheDocumentsLaterRenderings) {
  auto own = TwoPages();
  auto shared = TwoPages();
  pdf::TPDFFontStore store;
  const std::string first = PageBitmap(*shared, 1, &store);
  EXPECT_EQ(first, PageBitmap(*own, 1, nullptr));
  const size_t masks = store.GlyphMasks().Count();
  EXPECT_GT(masks, 0u);
  // Drawn again, the page takes every glyph from the masks kept.
  EXPECT_EQ(PageBitmap(*shared, 1, &store), first);
  EXPECT_EQ(store.GlyphMasks().Count(), masks);
  // The next page adds the glyphs it draws that the first did not.
  EXPECT_EQ(PageBitmap(*shared, 2, &store), PageBitmap(*own, 2, nullptr));
  EXPECT_GT(store.GlyphMasks().Count(), masks);
}

}  // namespace

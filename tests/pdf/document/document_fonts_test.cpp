/*
 * Exercises a document's font list and the search for font resources among its pages. One test
 * fills a TPDFFontList by hand; the rest build a small PDF in memory, overwrite objects by number,
 * load it and query the result. FindFonts appends to the list, so the order of calls decides the
 * indexes checked.
 */
#include "pdf/document/document_fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/pdf/document/catalog_fixture.h"

using namespace pdf;
using catalogtest::FlatPages;
using catalogtest::Load;
using catalogtest::PageObj;

namespace {

TEST(DocumentFonts, StandardFonts) {
  TPDFFontList fonts;
  TPDFFont* helvetica = fonts.NewStdFont(TPDFStdFont::sfHelvetica);
  ASSERT_NE(helvetica, nullptr);
  EXPECT_EQ(helvetica->BaseFont(), "Helvetica");
  EXPECT_EQ(helvetica->StandardFont(), 5);
  EXPECT_EQ(helvetica->Name().substr(0, 9), "ZadevOREF");
  // Nine fixed characters plus eight more that tell the fonts apart.
  EXPECT_EQ(helvetica->Name().size(), 17u);
  TPDFFont* dingbats = fonts.NewStdFont(TPDFStdFont::sfZapfDingbats);
  EXPECT_EQ(dingbats->BaseFont(), "ZapfDingbats");
  EXPECT_EQ(dingbats->StandardFont(), 14);
  EXPECT_NE(dingbats->Name(), helvetica->Name());
  // 14 is refused as an enum value although StandardFont() reports 14 for ZapfDingbats, so the two
  // numberings differ. The refused request leaves both counts at 2.
  EXPECT_EQ(fonts.NewStdFont(static_cast<TPDFStdFont>(14)), nullptr);
  EXPECT_EQ(fonts.FontCount(), 2);
  EXPECT_EQ(fonts.IndexCount, 2);
  EXPECT_TRUE(fonts.IsFont(dingbats));
  EXPECT_EQ(fonts.Font(1), dingbats);
  EXPECT_EQ(fonts.Font(2), nullptr);
  TPDFFont stranger("other");
  EXPECT_FALSE(fonts.IsFont(&stranger));
  EXPECT_FALSE(fonts.IsFont(nullptr));
}

TEST(DocumentFonts, FindFontsListsEachFontDictionaryOnce) {
  testsupport::PdfBuilder pdf = FlatPages(1, "");
  pdf.SetObject(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
  pdf.SetObject(21, "<< /Type /FontDescriptor /FontName /Times-Roman >>");
  pdf.SetObject(22, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial >>");
  auto doc = Load(pdf);
  TPDFFontList& fonts = doc->Fonts();
  fonts.NewStdFont(TPDFStdFont::sfCourier);
  // The result counts newly added fonts: objects 20 and 22 first, then none. Courier is already at
  // index 0, so they take 1 and 2.
  EXPECT_EQ(fonts.FindFonts(*doc), 2);
  EXPECT_EQ(fonts.FindFonts(*doc), 0);
  ASSERT_EQ(fonts.FontCount(), 3);
  EXPECT_EQ(fonts.Font(1)->BaseFont(), "Times-Roman");
  EXPECT_EQ(fonts.Font(1)->FontRef()->ObjNum, 20);
  EXPECT_EQ(fonts.Font(2)->BaseFont(), "Arial");
  EXPECT_TRUE(fonts.FontExists(22, 0));
  EXPECT_FALSE(fonts.FontExists(21, 0));
  EXPECT_EQ(fonts.IndexCount, 3);
  // Loading again forgets the fonts of the old content.
  ASSERT_EQ(doc->LoadFromString(pdf.Build(), u""), RADOLoadResult::lrOkay);
  EXPECT_EQ(doc->Fonts().FontCount(), 0);
}

TEST(DocumentFonts, FontResourcesOfPages) {
  struct Case {
    std::string Page2;
    std::string Root;
    bool Expected;
  };
  // Page2 goes into the second page, Root into the Pages node above it. An empty /Font dictionary
  // inherited from that node is enough; a /Font leading to an array, object 31, is not.
  const Case cases[] = {
      {"/Resources << /Font << /F1 20 0 R >> >>", "", true},
      {"/Resources 30 0 R", "", true},
      {"", "/Resources << /Font << >> >>", true},
      {"/Resources << /XObject << >> >>", "", false},
      {"/Resources << /Font 31 0 R >>", "", false},
  };
  for (const Case& c : cases) {
    testsupport::PdfBuilder pdf = FlatPages(2, "");
    pdf.SetObject(2, "<< /Type /Pages /Count 2 /Kids [100 0 R 101 0 R] " + c.Root + " >>");
    pdf.SetObject(PageObj(2), "<< /Type /Page /Parent 2 0 R " + c.Page2 + " >>");
    pdf.SetObject(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.SetObject(30, "<< /Font << /F1 20 0 R >> >>");
    pdf.SetObject(31, "[]");
    auto doc = Load(pdf);
    EXPECT_EQ(HasFontResources(*doc), c.Expected) << c.Page2 << c.Root;
  }
}

TEST(DocumentFonts, LyingPageCountEndsWithTheObjects) {
  testsupport::PdfBuilder pdf = FlatPages(1, "");
  // /Kids names a single page, so the search must stop when pages run out rather than loop two
  // billion times.
  pdf.SetObject(2, "<< /Type /Pages /Count 2000000000 /Kids [100 0 R] >>");
  auto doc = Load(pdf);
  EXPECT_FALSE(HasFontResources(*doc));
}

}  // namespace

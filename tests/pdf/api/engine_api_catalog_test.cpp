// The API object over the catalog services and the document's fonts: IDs of
// outline items, destinations and fonts belong to their document.
#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

#include "pdf/api/engine_api.h"
#include "tests/support/pdf_builder.h"

using namespace pdf;

namespace {

// Three pages labelled i, ii, 1; outline items A (to page 2, with child A1
// going through a GoTo action to page 3) and B (a named destination to page 1);
// a Title in UTF-16BE; a font dictionary in the resources of page 1.
std::string CatalogPdf() {
  testsupport::PdfBuilder pdf;
  pdf.SetHeader("%PDF-1.6\n");
  pdf.SetObject(1,
                "<< /Type /Catalog /Pages 2 0 R /Outlines 10 0 R /Dests << /home [3 0 R /Fit] >>"
                " /PageLabels << /Nums [0 << /S /r >> 2 << /S /D >> ] >> >>");
  pdf.SetObject(2, "<< /Type /Pages /Count 3 /Kids [3 0 R 4 0 R 5 0 R] /MediaBox [0 0 612 792] >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 6 0 R >> >> >>");
  pdf.SetObject(4, "<< /Type /Page /Parent 2 0 R >>");
  pdf.SetObject(5, "<< /Type /Page /Parent 2 0 R >>");
  pdf.SetObject(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
  pdf.SetObject(7, "<< /Title <FEFF00C9007400E9> /Author (Ann) /Producer (Test) >>");
  pdf.SetObject(10, "<< /Type /Outlines /First 11 0 R /Last 13 0 R /Count 3 >>");
  pdf.SetObject(11, "<< /Title (A) /Parent 10 0 R /First 12 0 R /Last 12 0 R /Next 13 0 R /Dest [4 0 R /Fit] >>");
  pdf.SetObject(12, "<< /Title (A1) /Parent 11 0 R /A << /S /GoTo /D [2 /Fit] >> >>");
  pdf.SetObject(13, "<< /Title (B) /Parent 10 0 R /Prev 11 0 R /Dest /home >>");
  pdf.SetTrailer("/Root 1 0 R /Info 7 0 R");
  return pdf.Build();
}

TEST(EngineApiCatalog, InformationEntries) {
  TZadevORE api;
  ASSERT_EQ(api.LoadFromString(CatalogPdf(), u""), 1);
  EXPECT_EQ(api.LoadFromString("junk", u""), 0);
  EXPECT_EQ(api.GetInformation(0), u"1.6");
  EXPECT_EQ(api.LastErrorCode(), 0);
  EXPECT_EQ(api.GetInformation(1), u"Ann");
  EXPECT_EQ(api.GetInformation(2), u"\u00C9t\u00E9");
  EXPECT_EQ(api.GetInformation(6), u"Test");
  EXPECT_EQ(api.GetInformation(8), u"");
  EXPECT_EQ(api.GetInformation(9), u"");
  EXPECT_EQ(api.GetInformation(-1), u"");

  // Blank documents carry the engine's banner and their dates.
  api.NewDocument();
  EXPECT_EQ(api.GetInformation(0), u"1.4");
  EXPECT_EQ(api.GetInformation(6), u"Docovia PDF engine 9.12");
  EXPECT_EQ(api.GetInformation(5), api.GetInformation(6));
  EXPECT_EQ(api.GetInformation(7).substr(0, 2), u"D:");
  EXPECT_EQ(api.GetInformation(8).substr(0, 2), u"D:");
}

TEST(EngineApiCatalog, OutlinesDestinationsAndLabels) {
  TZadevORE api;
  ASSERT_EQ(api.LoadFromString(CatalogPdf(), u""), 1);
  ASSERT_EQ(api.OutlineCount(), 3);
  EXPECT_EQ(api.GetOutlineID(0), 0);
  EXPECT_EQ(api.GetOutlineID(4), 0);
  const struct {
    const char16_t* Title;
    int32_t Page;
  } items[] = {{u"A", 2}, {u"A1", 3}, {u"B", 1}};
  for (int32_t i = 1; i <= 3; ++i) {
    const int32_t id = api.GetOutlineID(i);
    ASSERT_NE(id, 0);
    EXPECT_EQ(api.GetOutlineID(i), id) << "the same item keeps its ID";
    EXPECT_EQ(api.OutlineTitle(id), items[i - 1].Title);
    EXPECT_EQ(api.GetOutlinePage(id), items[i - 1].Page);
  }
  // All the IDs from one walk are those asked for one by one; the run's stop
  // request ends the walks.
  EXPECT_EQ(api.GetOutlineIDs(10),
            (std::vector<int32_t>{api.GetOutlineID(1), api.GetOutlineID(2), api.GetOutlineID(3)}));
  EXPECT_EQ(api.GetOutlineIDs(2), (std::vector<int32_t>{api.GetOutlineID(1), api.GetOutlineID(2)}));
  EXPECT_TRUE(api.GetOutlineIDs(0).empty());
  EXPECT_TRUE(api.GetOutlineIDs(-1).empty());
  std::stop_source stop;
  stop.request_stop();
  api.SetStop(stop.get_token());
  EXPECT_EQ(api.OutlineCount(), 0);
  EXPECT_TRUE(api.GetOutlineIDs(10).empty());
  api.SetStop({});
  // IDs of other kinds are no outline items or destinations.
  const int32_t doc = api.SelectedDocument();
  EXPECT_EQ(api.OutlineTitle(doc), u"");
  EXPECT_EQ(api.GetOutlinePage(doc), 0);
  EXPECT_EQ(api.GetDestPage(doc), 0);
  EXPECT_EQ(api.GetActionDest(doc), 0);
  EXPECT_EQ(api.GetActionDest(api.GetOutlineID(1)), 0);

  const struct {
    int32_t Page;
    const char16_t* Label;
  } labels[] = {{1, u"i"}, {2, u"ii"}, {3, u"1"}};
  for (const auto& l : labels) EXPECT_EQ(api.GetPageLabel(l.Page), l.Label);
}

TEST(EngineApiCatalog, ObjectIdsBelongToTheirDocument) {
  TZadevORE api;
  ASSERT_EQ(api.LoadFromString(CatalogPdf(), u""), 1);
  const int32_t loaded = api.SelectedDocument();
  const int32_t item = api.GetOutlineID(1);
  ASSERT_EQ(api.OutlineTitle(item), u"A");
  ASSERT_EQ(api.FindFonts(), 1);
  const int32_t font = api.GetFontID(1);
  ASSERT_NE(font, 0);

  // With another document selected they stand for nothing.
  ASSERT_EQ(api.SelectDocument(api.GetDocumentID(1)), 1);
  EXPECT_EQ(api.OutlineTitle(item), u"");
  EXPECT_EQ(api.GetOutlinePage(item), 0);
  EXPECT_EQ(api.SelectFont(font), 0);
  EXPECT_EQ(api.SelectedFont(), 0);

  ASSERT_EQ(api.SelectDocument(loaded), 1);
  EXPECT_EQ(api.OutlineTitle(item), u"A");
  EXPECT_EQ(api.SelectedFont(), font);
  ASSERT_EQ(api.RemoveDocument(loaded), 1);
  // A new load of the same file neither revives the old IDs nor reuses them.
  ASSERT_EQ(api.LoadFromString(CatalogPdf(), u""), 1);
  ASSERT_EQ(api.FindFonts(), 1);
  EXPECT_EQ(api.OutlineTitle(item), u"");
  EXPECT_EQ(api.SelectFont(font), 0);
  EXPECT_NE(api.GetOutlineID(1), item);
  EXPECT_NE(api.GetFontID(1), font);
}

TEST(EngineApiCatalog, FontsOfTheDocument) {
  TZadevORE api;
  ASSERT_EQ(api.LoadFromString(CatalogPdf(), u""), 1);
  EXPECT_EQ(api.HasFontResources(), 1);
  EXPECT_EQ(api.FontCount(), 0);
  EXPECT_EQ(api.FindFonts(), 1);
  EXPECT_EQ(api.FindFonts(), 0);
  EXPECT_EQ(api.FontCount(), 1);
  EXPECT_EQ(api.GetFontID(0), 0);
  EXPECT_EQ(api.GetFontID(2), 0);
  // Reselecting the document selects its first font.
  ASSERT_EQ(api.SelectDocument(api.SelectedDocument()), 1);
  EXPECT_EQ(api.SelectedFont(), api.GetFontID(1));
  // A font of the file goes into a page's resources as a reference to its dictionary.
  ASSERT_EQ(api.SelectPage(3), 1);
  ASSERT_EQ(api.SelectFont(api.GetFontID(1)), 1);
  TPDFDocument& doc = *api.DocumentFromID(api.SelectedDocument());
  const std::string name = api.FontFromID(api.GetFontID(1))->Name();
  auto* fonts = static_cast<TPDFDictionary*>(doc.PageTree()->Resources()->FindValueByKeyName("Font", true));
  ASSERT_NE(fonts, nullptr);
  auto* ref = fonts->FindValueByKeyName(name, false);
  ASSERT_NE(ref, nullptr);
  ASSERT_EQ(ref->SpyType(), 'I');
  EXPECT_EQ(static_cast<TPDFIndRef*>(ref)->ObjNum, 6);

  api.NewDocument();
  EXPECT_EQ(api.HasFontResources(), 0);
  EXPECT_EQ(api.FontCount(), 0);
}

TEST(EngineApiCatalog, FontSelectionFollowsThePage) {
  TZadevORE api;
  ASSERT_EQ(api.LoadFromString(CatalogPdf(), u""), 1);
  EXPECT_EQ(api.SelectedFont(), 0);
  EXPECT_EQ(api.GetTextSize(), 0);
  EXPECT_EQ(api.AddStandardFont(14), 0);
  EXPECT_EQ(api.AddStandardFont(-1), 0);
  EXPECT_EQ(api.SelectFont(0), 0);

  // Text needs a font: Helvetica is added and selected.
  EXPECT_EQ(api.SetTextSize(10), 1);
  EXPECT_EQ(api.FontCount(), 1);
  EXPECT_EQ(api.SelectedFont(), api.GetFontID(1));
  EXPECT_EQ(api.GetTextSize(), 10);
  TPDFFont* helvetica = api.FontFromID(api.SelectedFont());
  ASSERT_NE(helvetica, nullptr);
  EXPECT_EQ(helvetica->BaseFont(), "Helvetica");

  // Another page: the painter starts afresh and the font comes back at 12.
  ASSERT_EQ(api.SelectPage(2), 1);
  EXPECT_EQ(api.GetTextSize(), 12);
  TPDFDocument& doc = *api.DocumentFromID(api.SelectedDocument());
  auto* fonts = static_cast<TPDFDictionary*>(doc.PageTree()->Resources()->FindValueByKeyName("Font", true));
  ASSERT_NE(fonts, nullptr);
  EXPECT_NE(fonts->FindValueByKeyName(helvetica->Name(), true), nullptr);

  const int32_t courier = api.AddStandardFont(0);
  ASSERT_NE(courier, 0);
  EXPECT_EQ(api.SelectedFont(), courier);
  EXPECT_EQ(api.FontFromID(courier)->BaseFont(), "Courier");
  EXPECT_EQ(api.SetTextSize(20), 1);
  EXPECT_EQ(api.SelectedFont(), courier);
}

}  // namespace

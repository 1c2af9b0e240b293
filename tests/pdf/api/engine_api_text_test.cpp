#include <gtest/gtest.h>

#include <string>

#include "pdf/api/engine_api.h"
#include "pdf/document/document.h"
#include "platform/file.h"
#include "tests/support/pdf_builder.h"

namespace pdf {
namespace {

std::string TextPdf() {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
                   "/Contents 4 0 R >>");
  pdf.SetStream(4, "", "BT /F1 12 Tf 72 700 Td (Hello world) Tj ET");
  pdf.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

TEST(EngineApiText, GetPageTextByOption) {
  TZadevORE api;
  ASSERT_EQ(api.LoadFromString(TextPdf(), u""), 1);
  const std::string csv = platform::Utf16ToUtf8(api.GetPageText(3));
  EXPECT_NE(csv.find(",#000000,12,72,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\"Hello world\"\r\n"), std::string::npos) << csv;
  // Split words: two lines.
  const std::string words = platform::Utf16ToUtf8(api.GetPageText(4));
  EXPECT_NE(words.find("\"world\"\r\n"), std::string::npos) << words;
  EXPECT_EQ(platform::Utf16ToUtf8(api.GetPageText(8)), "Hello world\r\n");
  // Options 0 to 2 have no extractor behind them: empty text, and no error.
  for (int32_t option : {-1, 0, 1, 2, 9}) EXPECT_EQ(api.GetPageText(option), u"") << option;
  EXPECT_EQ(api.LastErrorCode(), 0);
  // The top-left origin and inches reach the lines through the funnel.
  api.SetMeasurementUnits(2);
  api.SetOrigin(1);
  const std::string inches = platform::Utf16ToUtf8(api.GetPageText(3));
  EXPECT_NE(inches.find(",1,"), std::string::npos) << inches;
}

TEST(EngineApiText, ExtractionSettings) {
  TZadevORE api;
  ASSERT_EQ(api.LoadFromString(TextPdf(), u""), 1);
  TPDFDocument& doc = *api.DocumentFromID(api.SelectedDocument());
  EXPECT_EQ(api.SetTextExtractionOptions(1, 2), 0);
  EXPECT_EQ(api.SetTextExtractionOptions(9, 1), 0);
  EXPECT_EQ(api.SetTextExtractionOptions(4, 1), 1);
  EXPECT_TRUE(doc.TextExtractOptions.OutputCMYK);
  EXPECT_EQ(api.SetTextExtractionOptions(1, 0), 1);
  api.GetPageText(7);
  EXPECT_FALSE(doc.TextExtractOptions.IgnoreFont);
  EXPECT_EQ(api.SetTextExtractionArea(0, 0, 0, 10), 2);
  EXPECT_FALSE(doc.TextExtractOptions.HasArea);
  EXPECT_EQ(api.SetTextExtractionArea(10, 800, 100, 200), 1);
  EXPECT_TRUE(doc.TextExtractOptions.HasArea);
  EXPECT_EQ(api.SetTextExtractionScaling(0, 0.5, 8), 0);
  EXPECT_EQ(doc.TextExtractOptions.HorzScaleFactor, 5.0);
  EXPECT_EQ(api.SetTextExtractionScaling(0, 2, 3), 1);
  EXPECT_EQ(doc.TextExtractOptions.VertScaleFactor, 3.0);
  EXPECT_EQ(api.SetTextExtractionWordGap(1.5), 1);
  EXPECT_EQ(doc.TextExtractOptions.WordGap, 1.5);
}

// Text on a layer the document's default view hides stays out of the page
// text, as it stays out of the rendered page; a layer that is on shows.
TEST(EngineApiText, HiddenLayersAreNotExtracted) {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R 7 0 R] /D << /OFF [6 0 R] >> >> >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> "
                   "/Properties << /Off 6 0 R /On 7 0 R >> >> /Contents 4 0 R >>");
  pdf.SetStream(4, "",
                "/OC /Off BDC BT /F1 12 Tf 72 700 Td (Hidden) Tj ET EMC "
                "/OC /On BDC BT /F1 12 Tf 72 600 Td (Shown) Tj ET EMC BT /F1 12 Tf 72 500 Td (Plain) Tj ET");
  pdf.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.SetObject(6, "<< /Type /OCG /Name (Off) >>");
  pdf.SetObject(7, "<< /Type /OCG /Name (On) >>");
  pdf.SetTrailer("/Root 1 0 R");
  TZadevORE api;
  ASSERT_EQ(api.LoadFromString(pdf.Build(), u""), 1);
  const std::string text = platform::Utf16ToUtf8(api.GetPageText(8));
  EXPECT_EQ(text.find("Hidden"), std::string::npos) << text;
  EXPECT_NE(text.find("Shown"), std::string::npos) << text;
  EXPECT_NE(text.find("Plain"), std::string::npos) << text;
}

}  // namespace
}  // namespace pdf

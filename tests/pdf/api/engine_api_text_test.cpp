/*
 * Loads small PDFs built in memory and compares the text the API object reads from their pages.
 * GetPageText takes an option that chooses between plain text and lines of comma-separated fields,
 * one for each run of text, and the document's units, origin and extraction settings shape the
 * result. PlainPageText and RunTexts wrap building or loading and reading, so most layout cases
 * are just page content and the expected text. The settings test also looks into the document
 * behind the API object to see what was stored.
 */
#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

#include "pdf/api/engine_api.h"
#include "pdf/document/document.h"
#include "pdf/text/text_run_line.h"
#include "platform/runtime/file.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/sample_pdfs.h"

namespace pdf {
namespace {

std::string TextPdf() {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
                "/Contents 4 0 R >>");
  // The text starts 72 points from the left, one inch, which the tests look for as 72 and, after
  // the change of units, as 1.
  pdf.SetStream(4, "", "BT /F1 12 Tf 72 700 Td (Hello world) Tj ET");
  pdf.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

TEST(EngineApiText, GetPageTextByOption) {
  TZadevORE api;
  ASSERT_EQ(api.LoadFromString(TextPdf(), u""), 1);
  const std::string csv = platform::Utf16ToUtf8(api.GetPageText(3));
  // Black, size 12 and the left edge at 72 points stand next to each other in the line.
  EXPECT_NE(csv.find(",#000000,12,72,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\"Hello world\"\r\n"), std::string::npos) << csv;
  // Split words: two lines.
  const std::string words = platform::Utf16ToUtf8(api.GetPageText(4));
  EXPECT_NE(words.find("\"world\"\r\n"), std::string::npos) << words;
  // Option 8 returns the text alone, with no fields or quotes.
  EXPECT_EQ(platform::Utf16ToUtf8(api.GetPageText(8)), "Hello world\r\n");
  // Options 0 to 2 give plain text; options outside 0 to 8 nothing, and no error.
  for (int32_t option : {0, 1, 2}) EXPECT_EQ(api.GetPageText(option), u"Hello world\r\n") << option;
  for (int32_t option : {-1, 9}) EXPECT_EQ(api.GetPageText(option), u"") << option;
  EXPECT_EQ(api.LastErrorCode(), 0);
  // The top-left origin and inches reach the lines through the funnel.
  api.SetMeasurementUnits(2);
  api.SetOrigin(1);
  const std::string inches = platform::Utf16ToUtf8(api.GetPageText(3));
  // The same left edge, 72 points, now in inches.
  EXPECT_NE(inches.find(",1,"), std::string::npos) << inches;
}

TEST(EngineApiText, AStopRequestEndsThePagesReadFromThenOn) {
  TZadevORE api;
  ASSERT_EQ(api.LoadFromString(TextPdf(), u""), 1);
  std::stop_source stop;
  // A token without a request changes nothing, which the first read shows before the stop is asked
  // for.
  api.SetStop(stop.get_token());
  EXPECT_EQ(api.GetPageText(8), u"Hello world\r\n");
  // The run is being interrupted: the page's content is no longer read.
  stop.request_stop();
  // A stopped read gives empty text and does not fail, so the caller has to look at its own stop
  // source to tell this from an empty page.
  EXPECT_EQ(api.GetPageText(8), u"");
  EXPECT_EQ(api.GetPageText(3), u"");
}

TEST(EngineApiText, ExtractionSettings) {
  TZadevORE api;
  ASSERT_EQ(api.LoadFromString(TextPdf(), u""), 1);
  // The document belongs to the API object; the reference holds as long as the document stays in
  // its list.
  TPDFDocument& doc = *api.DocumentFromID(api.SelectedDocument());
  // Both the value and the option number are checked: 2 is refused for option 1, and option 9 is
  // refused with a value that option 4 accepts.
  EXPECT_EQ(api.SetTextExtractionOptions(1, 2), 0);
  EXPECT_EQ(api.SetTextExtractionOptions(9, 1), 0);
  EXPECT_EQ(api.SetTextExtractionOptions(4, 1), 1);
  EXPECT_TRUE(doc.TextExtractOptions.OutputCMYK);
  EXPECT_EQ(api.SetTextExtractionOptions(1, 0), 1);
  api.GetPageText(7);
  // Reading with option 7 must not leave this flag set on the document, where it would change
  // later reads.
  EXPECT_FALSE(doc.TextExtractOptions.IgnoreFont);
  // An area with a zero extent returns 2, not 0, and no area is stored.
  EXPECT_EQ(api.SetTextExtractionArea(0, 0, 0, 10), 2);
  EXPECT_FALSE(doc.TextExtractOptions.HasArea);
  EXPECT_EQ(api.SetTextExtractionArea(10, 800, 100, 200), 1);
  EXPECT_TRUE(doc.TextExtractOptions.HasArea);
  EXPECT_EQ(api.SetTextExtractionScaling(0, 0.5, 8), 0);
  // The refused call stored nothing, so the factor is still the 5.0 it had before.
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
  // Only object 6 is listed as off. Object 7 is not named in the default view, and a layer is on
  // unless something turns it off.
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R 7 0 R] /D << /OFF [6 0 R] >> >> >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> "
                "/Properties << /Off 6 0 R /On 7 0 R >> >> /Contents 4 0 R >>");
  // Three pieces of text: one marked with the hidden layer, one with the visible layer and one
  // with none, so leaving out all marked text would fail too.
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

// The plain text of one page whose content is Content, with the font /F1
// (Helvetica in WinAnsiEncoding), the vertical font /V (codes 1, 2 and 3 for
// the CJK numerals one, two and three), the form /X1 (content Form, moved
// 100 points down by its matrix) and the form /X2, which draws itself.
std::string PlainPageText(const std::string& Content, const std::string& Form) {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R "
                "/V 8 0 R >> /XObject << /X1 6 0 R /X2 7 0 R >> >> /Contents 4 0 R >>");
  pdf.SetStream(4, "", Content);
  pdf.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  // The form has no resources of its own, so its /F1 is found in those of the page that draws it.
  pdf.SetStream(6, "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Matrix [1 0 0 1 0 -100]", Form);
  // The resources name the form itself, so a reader that followed every /X2 Do would never come to
  // an end.
  pdf.SetStream(7,
                "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> "
                "/XObject << /X2 7 0 R >> >>",
                "BT /F1 12 Tf 72 700 Td (loop) Tj ET /X2 Do");
  // Identity-V makes the codes two bytes wide and the writing vertical. The font carries no font
  // file, so the characters come from the ToUnicode map.
  pdf.SetObject(8,
                "<< /Type /Font /Subtype /Type0 /BaseFont /Vert /Encoding /Identity-V /ToUnicode 9 0 R "
                "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Vert /CIDSystemInfo "
                "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>] >>");
  pdf.SetStream(9, "",
                "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /V def "
                "1 begincodespacerange <0000> <FFFF> endcodespacerange 3 beginbfchar <0001> <4E00> "
                "<0002> <4E8C> <0003> <4E09> endbfchar endcmap CMapName currentdict /CMap defineresource pop end end");
  pdf.SetTrailer("/Root 1 0 R");
  TZadevORE api;
  // No case expects this text, so a page that fails to load shows up as a mismatch.
  if (api.LoadFromString(pdf.Build(), u"") != 1) return "not loaded";
  return platform::Utf16ToUtf8(api.GetPageText(0));
}

// Plain text comes in reading order whatever order the content shows it
// in: lines from the top down, words from left to right, a blank wherever
// the gap between glyphs is as wide as one.
TEST(EngineApiText, PlainTextInReadingOrder) {
  // The content order often runs against the expected order. The right word is drawn first at 300,
  // the left one at 300 - 228 = 72. In the kerning case, at size 12, an adjustment of 80 pulls the
  // glyphs 0.96 points together and joins them, while -400 opens 4.8 points, more than a Helvetica
  // blank of about 3.3. The vertical column at 280 + 20 = 300 is read before the one at 280, and
  // the form's line moves from 700 to 600, below the page's own.
  const struct {
    const char* Name;
    std::string Content;
    std::string Form;
    std::string Expected;
  } cases[] = {
      {"lines from the top down", "BT /F1 12 Tf 72 600 Td (second line) Tj 0 100 Td (first line) Tj ET", "",
       "first line\r\nsecond line\r\n"},
      {"words from left to right", "BT /F1 12 Tf 300 700 Td (right) Tj -228 0 Td (left) Tj ET", "", "left right\r\n"},
      {"kerning joins, a wide adjustment parts", "BT /F1 12 Tf 72 700 Td [(Wo) 80 (rd) -400 (two)] TJ ET", "",
       "Word two\r\n"},
      {"character spacing as wide as a blank parts",
       "BT /F1 12 Tf 72 700 Td 0.5 Tc (tight) Tj 3 Tc 0 -20 Td (ab) Tj ET", "", "tight\r\na b\r\n"},
      {"codes above 127", "BT /F1 12 Tf 72 700 Td (\\351t\\351) Tj ET", "", "\xC3\xA9t\xC3\xA9\r\n"},
      {"raised text stays in its line", "BT /F1 12 Tf 72 700 Td (x) Tj 4 Ts (2) Tj 0 Ts ( end) Tj ET", "",
       "x2 end\r\n"},
      {"leading and the next-line operators", "BT /F1 12 Tf 14 TL 72 700 Td (one) Tj T* (two) Tj (three) ' ET", "",
       "one\r\ntwo\r\nthree\r\n"},
      {"a quarter turn reads along the baseline", "q 0 1 -1 0 300 100 cm BT /F1 12 Tf (up) Tj 0 -20 Td (next) Tj ET Q",
       "", "up\r\nnext\r\n"},
      {"vertical writing reads down the columns from the right",
       "BT /V 12 Tf 280 700 Td <0003> Tj 20 0 Td <00010002> Tj ET", "", "\xE4\xB8\x80\xE4\xBA\x8C\r\n\xE4\xB8\x89\r\n"},
      {"a form's text through its matrix", "/X1 Do BT /F1 12 Tf 72 700 Td (page) Tj ET",
       "BT /F1 12 Tf 72 700 Td (form) Tj ET", "page\r\nform\r\n"},
      {"a form that draws itself is read once", "/X2 Do", "", "loop\r\n"},
      {"overprinted bold reads once, doubled letters stay",
       "BT /F1 12 Tf 72 700 Td (ball) Tj ET BT /F1 12 Tf 72.4 700.2 Td (ball) Tj ET", "", "ball\r\n"},
      {"zero size and a flat matrix show nothing",
       "BT /F1 0 Tf 72 700 Td (zero) Tj ET q 0 0 0 0 0 0 cm BT /F1 12 Tf (flat) Tj ET Q "
       "BT /F1 12 Tf 72 600 Td (kept) Tj ET",
       "", "kept\r\n"},
      {"inline image data is read over", "BI /W 4 /H 1 /CS /G /BPC 8 ID (Tj) EI BT /F1 12 Tf 72 700 Td (after) Tj ET",
       "", "after\r\n"},
      {"unbalanced restores and no font", "Q Q BT (nofont) Tj /F9 12 Tf (none) Tj ET BT /F1 12 Tf (end) Tj ET", "",
       "end\r\n"},
  };
  // Each case is a document of its own, so one failing leaves the others to run, and its name
  // tells which it was.
  for (const auto& c : cases) EXPECT_EQ(PlainPageText(c.Content, c.Form), c.Expected) << c.Name;
}

// The texts of the text-run lines of a document's first page.
std::vector<std::string> RunTexts(const std::string& Pdf) {
  // Reads the lines with option 3 and keeps only the text field of each. A load that fails gives a
  // single odd entry, which the callers' checks on the number of lines catch.
  TZadevORE api;
  if (api.LoadFromString(Pdf, u"") != 1) return {"not loaded"};
  std::vector<std::string> texts;
  for (const std::u16string& line : SplitTextRunLines(api.GetPageText(3)))
    texts.push_back(platform::Utf16ToUtf8(ReadTextRunLine(line).Text));
  return texts;
}

// Columns an em or a little more apart: each line's last word ends in a blank, which brings the
// next column within a word gap of it.
TEST(EngineApiText, LinesOfTwoCloseColumnsStayApart) {
  for (const double gap : {10.0, 12.0}) {
    const std::vector<std::string> texts = RunTexts(testsupport::BuildTwoColumnPdf(gap, 8));
    // Two columns of eight lines each. This stops the test before the loop indexes lines that are
    // not there.
    ASSERT_EQ(texts.size(), 16u) << gap;
    for (size_t i = 0; i < texts.size(); ++i) {
      const std::string mark = (i < 8 ? "left" : "right") + std::to_string(i % 8) + " ";
      EXPECT_EQ(texts[i].rfind(mark, 0), 0u) << gap << ": " << texts[i];
      // A line joined across the gap would start correctly and still contain the other column's
      // word.
      EXPECT_EQ(texts[i].find(i < 8 ? "right" : "left"), std::string::npos) << gap << ": " << texts[i];
    }
  }
}

// The opposite of the case above: the gaps stand under one another like the space between columns,
// yet the lines must not be cut there.
TEST(EngineApiText, JustifiedLinesWithWideSpacesStayWhole) {
  // Six lines whose spaces are an em wide and all line up.
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3,
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> "
                "/Contents 4 0 R >>");
  std::string content;
  // An adjustment of -700 at size 10 adds 7 points to the blank's own 2.8, about one em. All lines
  // hold the same words, which is why their gaps line up, 12 points below one another.
  for (int k = 0; k < 6; ++k)
    content += "BT /F1 10 Tf 72 " + std::to_string(700 - 12 * k) +
               " Td [(justified )-700(line )-700(with )-700(wide )-700(spaces)] TJ ET\n";
  pdf.SetStream(4, "", content);
  pdf.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.SetTrailer("/Root 1 0 R");
  const std::vector<std::string> texts = RunTexts(pdf.Build());
  // A cut at any of the gaps would give more than six texts.
  ASSERT_EQ(texts.size(), 6u);
  for (const std::string& text : texts) {
    EXPECT_EQ(text.rfind("justified ", 0), 0u) << text;
    // The last word with the blank before it is seven characters, so this also shows that the wide
    // gap is read as a blank.
    EXPECT_EQ(text.substr(text.size() - 7), " spaces") << text;
  }
}

}  // namespace
}  // namespace pdf

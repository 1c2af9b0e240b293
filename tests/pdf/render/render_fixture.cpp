/*
 * Turns a PageSpec into a one-page PDF in memory and runs the renderer or the text extractor over
 * it. BuildPage writes the file, LoadPage parses it, and then either Extract returns the page's
 * text or RenderedPage interprets the page once, through Interpret, for its destination.
 * RenderedPage keeps the document, fonts and results together, so a test can look at them after
 * the run. The remaining functions turn results into strings that tests can compare.
 */
#include "tests/pdf/render/render_fixture.h"

#include <gtest/gtest.h>

#include <utility>

#include "pdf/render/page_images.h"
#include "pdf/render/page_text.h"
#include "platform/runtime/file.h"

namespace rendertest {

void Interpret(pdf::TPDFRenderDest Destination, pdf::TPDFRenderer& Renderer, pdf::TPDFTextFunnel& Funnel,
               pdf::TPDFImageList& List, pdf::TPDFPageDrawing& Drawing) {
  switch (Destination) {
    case pdf::TPDFRenderDest::rdTextFunnel: pdf::ReadPageText(Renderer, Funnel, &List); return;
    case pdf::TPDFRenderDest::rdImageList: pdf::ListPageImages(Renderer, &List); return;
    // Any destination other than the funnel and the image list is drawn, by the drawing that was
    // constructed for it.
    default: Drawing.Render(); return;
  }
}

RenderedPage::RenderedPage(const PageSpec& Spec, pdf::TPDFRenderDest Destination, std::stop_token Stop,
                           bool InstallFonts)
    : Doc(LoadPage(Spec)), Renderer(&Fonts), Drawing(Renderer, Destination) {
  // Font, stop, resolution and page settings must all be in place before Interpret, which runs the
  // page at once. At 72 dpi one point is one pixel, so tests can find pixels by page coordinates.
  Fonts.InstallFonts = InstallFonts;
  Renderer.SetStop(std::move(Stop));
  Renderer.SetDPI(72);
  Renderer.SetPageDict(Doc->PageTree()->ThisPage());
  Interpret(Destination, Renderer, Funnel, List, Drawing);
}

std::string BuildPage(const PageSpec& Spec) {
  testsupport::PdfBuilder pdf;
  // Numbers 1 to 5 are taken by the page's own skeleton, which is why a spec numbers its objects
  // from 10.
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> " +
                       Spec.Resources + " >> /Contents 4 0 R " + Spec.PageEntries + " >>");
  pdf.SetStream(4, "", Spec.Content);
  pdf.SetObject(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (const auto& [number, body] : Spec.Objects) pdf.SetObject(number, body);
  for (const auto& [number, stream] : Spec.Streams) pdf.SetStream(number, stream.first, stream.second);
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

std::unique_ptr<pdf::TPDFDocument> LoadPage(const PageSpec& Spec) {
  auto doc = std::make_unique<pdf::TPDFDocument>();
  // A failed load is recorded without stopping, since a fatal assertion cannot be used in a
  // function that returns a value. The document is returned either way.
  EXPECT_EQ(doc->LoadFromString(BuildPage(Spec), u""), pdf::RADOLoadResult::lrOkay);
  return doc;
}

std::u16string Extract(const PageSpec& Spec, pdf::TPDFTextFunnel& Funnel, int Option) {
  auto doc = LoadPage(Spec);
  return pdf::ExtractText(*doc->PageTree(), Option, &Funnel);
}

std::string Utf8(const std::u16string& Text) { return platform::Utf16ToUtf8(Text); }

std::string FunnelText(RenderedPage& Page) { return Utf8(Page.Funnel.GetCSV()); }

std::vector<std::string> ContentCuts(const pdf::TPDFDocument& Doc) {
  std::vector<std::string> cuts;
  for (const pdf::TPDFWarning& w : Doc.Warnings().Items()) {
    if (w.Kind != pdf::TPDFWarningKind::wkContentCut) continue;
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    // The prefix stays in the returned message.
    EXPECT_EQ(w.Message.rfind("Content cut: ", 0), 0u) << w.Message;
    cuts.push_back(w.Message);
  }
  return cuts;
}

}  // namespace rendertest

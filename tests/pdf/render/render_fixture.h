// One-page documents built in code for the interpreter's tests: the page
// shows a content stream with the font /F1 (Helvetica) and the given extra
// resources, page entries and objects.
#pragma once

#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "pdf/document/document.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/render/image_list.h"
#include "pdf/render/page_drawing.h"
#include "pdf/render/renderer.h"
#include "pdf/text/text_funnel.h"
#include "tests/support/pdf_builder.h"

namespace rendertest {

struct PageSpec {
  std::string Content;
  // Entries added to the page's /Resources dictionary (besides /Font).
  std::string Resources;
  // Entries added to the page dictionary.
  std::string PageEntries;
  // Further objects, from number 10 up.
  std::map<int, std::string> Objects;
  // Further stream objects: number -> (dictionary entries, data).
  std::map<int, std::pair<std::string, std::string>> Streams;
};

std::string BuildPage(const PageSpec& Spec);
std::unique_ptr<pdf::TPDFDocument> LoadPage(const PageSpec& Spec);

// The blocks of page 1 after a text extraction with Option through Funnel.
std::u16string Extract(const PageSpec& Spec, pdf::TPDFTextFunnel& Funnel, int Option = 3);

std::string Utf8(const std::u16string& Text);

// Renderer's page interpreted for Destination: its text read into Funnel
// with its images into List, its images listed into List, or the page drawn
// by Drawing (whose destination it is).
void Interpret(pdf::TPDFRenderDest Destination, pdf::TPDFRenderer& Renderer, pdf::TPDFTextFunnel& Funnel,
               pdf::TPDFImageList& List, pdf::TPDFPageDrawing& Drawing);

// Page 1 of Spec interpreted once at 72 dpi for Destination: drawn on the
// drawing's bitmap, or listed into List; Stop as the run's stop request.
// With InstallFonts, fonts are read as the page services read them, with
// their rasterizers.
struct RenderedPage {
  RenderedPage(const PageSpec& Spec, pdf::TPDFRenderDest Destination, std::stop_token Stop = {},
               bool InstallFonts = false);
  std::unique_ptr<pdf::TPDFDocument> Doc;
  pdf::TPDFFontCollection Fonts;
  pdf::TPDFImageList List;
  pdf::TPDFTextFunnel Funnel;
  pdf::TPDFRenderer Renderer;
  pdf::TPDFPageDrawing Drawing;
};

// The text the page's funnel holds, as UTF-8 lines.
std::string FunnelText(RenderedPage& Page);

// The messages of Doc's "Content cut: " warnings.
std::vector<std::string> ContentCuts(const pdf::TPDFDocument& Doc);

}  // namespace rendertest

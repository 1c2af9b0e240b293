// The page-text operation of the page tree: one interpretation of the
// selected page with the text funnel as destination.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>

#include "pdf/document/extraction_options.h"
#include "pdf/document/optional_content.h"
#include "pdf/document/page_tree.h"
#include "pdf/fonts/font_store.h"
#include "pdf/fonts/installed_font_cache.h"
#include "pdf/render/image_list.h"
#include "pdf/text/text_funnel.h"

namespace pdf {

class TPDFRenderer;

// Copies the extraction settings into Funnel for ExtractOptions (3 to 8):
// option 7 joins runs whatever their font, colour, block and descenders;
// 4 and 6 split words, 5 and 6 give character widths.
void ApplyExtractionOptions(TPDFTextFunnel& Funnel, const RADOExtractionOptions& Options, int32_t ExtractOptions);

// What a reading of a page's text tells of the images it listed.
struct TPDFPageTextReading {
  // False when images were left out of the list (those of Type 3 glyphs):
  // list them alone then.
  bool ImageListComplete = true;
  // Images shown before the page's first text were passed over undecoded.
  bool ImagesPassedOver = false;
};

// Interprets Renderer's page into Funnel, cleared first, at 72 dpi: every
// run arrives in the page's default user space. With List the page's images
// go to List in the same interpretation; with ImagesAfterTextOnly too,
// images shown before the first text are passed over undecoded, for a
// caller that needs no list of a page without text.
TPDFPageTextReading ReadPageText(TPDFRenderer& Renderer, TPDFTextFunnel& Funnel, TPDFImageList* List = nullptr,
                                 bool ImagesAfterTextOnly = false);

// The text of Tree's selected page. Options 3 to 6 give the funnel's text-run
// lines, 7 the character layout, 8 the raw text; Funnel (may be null: one
// of the call's own is used) carries the caller's settings and stays the
// caller's. The other options give the plain text of the page's
// layers in reading order, Funnel and OCGStateList unused: it reads the
// content and the resources alone, hidden layers too. A tree without a
// selected page gives empty text. Installed fonts come from InstalledFonts
// when given (it may serve many pages). OCGStateList says which
// optional-content groups are shown, as for rendering, so that text on a
// layer the viewer hides is not extracted. Fonts analysed before come from
// Fonts when given (the store of Tree's document), and the fonts analysed
// here are kept there.
std::u16string ExtractText(TPDFPageTree& Tree, int32_t ExtractOptions, TPDFTextFunnel* Funnel,
                           TPDFInstalledFontCache* InstalledFonts = nullptr, const TPDFOCGStateList& OCGStateList = {},
                           TPDFFontStore* Fonts = nullptr);

// The text of the page dictionary Page, read by a renderer whose indirect
// references resolve through FindObject (null: each reference's own lookup):
// what ExtractText gives with options 3 to 8 for a page tree's page, for a
// page that no page tree holds (other options give empty text: the plain
// extractor reads the content its caller joins). Funnel and InstalledFonts
// as for ExtractText; Stop ends the interpretation early.
std::u16string ExtractPageDictText(TPDFDictionary* Page, int32_t ExtractOptions, TPDFTextFunnel* Funnel,
                                   const TPDFFindObjectEvent& FindObject,
                                   TPDFInstalledFontCache* InstalledFonts = nullptr,
                                   const TPDFOCGStateList& OCGStateList = {}, TPDFFontStore* Fonts = nullptr,
                                   std::stop_token Stop = {});

// The text and image list of one page, and how often its content was read for them.
struct TPDFPageTextAndImages {
  std::u16string Text;
  // Null when no list is made.
  TPDFImageList* List = nullptr;
  int32_t Interpretations = 0;
  // Images decoded into lists by all readings, the lists dropped included.
  int32_t ListedImages = 0;
};

// ExtractText and GetImageList of the same page from one interpretation where
// that gives the same results: the text as ExtractText gives it, and a new
// image list of the page as GetImageList makes it. A page whose
// interpretation reports an error, or whose glyph procedures show text or
// set the reading apart from that of the text alone (see
// TPDFRenderer::GlyphProceduresSwayedText), is read once for each instead.
// With ListOnlyWithText a page whose text is empty gets no list and none of
// its images is decoded (a caller that draws such a page whole needs none);
// images shown before the page's first text are then listed by a second
// reading, only when the text is not empty.
TPDFPageTextAndImages ExtractTextAndImages(TPDFPageTree& Tree, int32_t ExtractOptions, TPDFTextFunnel* Funnel,
                                           TPDFInstalledFontCache* InstalledFonts = nullptr,
                                           const TPDFOCGStateList& OCGStateList = {}, TPDFFontStore* Fonts = nullptr,
                                           bool ListOnlyWithText = false);

}  // namespace pdf

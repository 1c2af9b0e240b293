#include "pdf/render/page_text.h"

#include "pdf/fonts/font_collection.h"
#include "pdf/render/page_images.h"
#include "pdf/render/renderer.h"

namespace pdf {

namespace {

// What the funnel filled by an interpretation gives for ExtractOptions (3 to 8).
std::u16string FunnelText(TPDFTextFunnel& Funnel, int32_t ExtractOptions) {
  if (ExtractOptions <= 6) return Funnel.GetCSV();
  if (ExtractOptions == 7) {
    Funnel.SetTokenAdjacency();
    return Funnel.CreateTextLines();
  }
  return Funnel.GetRawText();
}

}  // namespace

std::u16string ExtractText(TPDFPageTree& Tree, int32_t ExtractOptions, TPDFTextFunnel* Funnel,
                           TPDFInstalledFontCache* InstalledFonts, const TPDFOCGStateList& OCGStateList,
                           TPDFFontStore* Fonts) {
  if (ExtractOptions < 3 || ExtractOptions > 8 || Tree.ThisPage() == nullptr) return {};
  TPDFFontCollection fonts;
  fonts.UseDocumentFonts(InstalledFonts, Fonts);
  TPDFRenderer renderer(&fonts);
  renderer.SetDestination(TPDFRenderDest::rdTextFunnel);
  renderer.SetPageDict(Tree.ThisPage());
  renderer.SetOCGStateList(OCGStateList);
  renderer.SetTextFunnel(Funnel);
  renderer.Render();
  return FunnelText(renderer.TextFunnel(), ExtractOptions);
}

TPDFPageTextAndImages ExtractTextAndImages(TPDFPageTree& Tree, int32_t ExtractOptions, TPDFTextFunnel* Funnel,
                                           TPDFInstalledFontCache* InstalledFonts,
                                           const TPDFOCGStateList& OCGStateList, TPDFFontStore* Fonts) {
  TPDFPageTextAndImages result;
  if (ExtractOptions >= 3 && ExtractOptions <= 8 && Tree.ThisPage() != nullptr && Tree.ImageLists() != nullptr) {
    auto* list = static_cast<TPDFImageList*>(Tree.ImageLists()->Add(std::make_unique<TPDFImageList>()));
    TPDFFontCollection fonts;
    fonts.UseDocumentFonts(InstalledFonts, Fonts);
    TPDFRenderer renderer(&fonts);
    renderer.SetDestination(TPDFRenderDest::rdTextFunnel);
    renderer.SetImageList(list);
    renderer.SetPageDict(Tree.ThisPage());
    renderer.SetOCGStateList(OCGStateList);
    renderer.SetTextFunnel(Funnel);
    renderer.Render();
    result.Interpretations = 1;
    // An error ends the interpretation where it arises and leaves the page's
    // annotations undrawn; decoding images adds errors that the text alone
    // never meets, so such a page is read again for each result.
    if (renderer.ErrorDesc().empty() && renderer.ImageListComplete()) {
      result.Text = FunnelText(renderer.TextFunnel(), ExtractOptions);
      result.List = list;
      return result;
    }
    Tree.ImageLists()->Remove(list);
  }
  result.Text = ExtractText(Tree, ExtractOptions, Funnel, InstalledFonts, OCGStateList, Fonts);
  result.List = GetImageList(Tree, OCGStateList, InstalledFonts, Fonts);
  const bool textRead = ExtractOptions >= 3 && ExtractOptions <= 8 && Tree.ThisPage() != nullptr;
  result.Interpretations += (textRead ? 1 : 0) + (result.List != nullptr ? 1 : 0);
  return result;
}

}  // namespace pdf

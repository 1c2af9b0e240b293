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
                           TPDFInstalledFontCache* InstalledFonts, const TPDFOCGStateList& OCGStateList) {
  if (ExtractOptions < 3 || ExtractOptions > 8 || Tree.ThisPage() == nullptr) return {};
  TPDFFontCollection fonts;
  fonts.InstallFonts = true;
  fonts.InstalledFonts = InstalledFonts;
  TPDFRenderer renderer(&fonts);
  renderer.SetDestination(TPDFRenderDest::rdTextFunnel);
  renderer.SetPageDict(Tree.ThisPage());
  renderer.SetOCGStateList(OCGStateList);
  renderer.SetTextFunnel(Funnel);
  renderer.Render();
  return FunnelText(renderer.TextFunnel(), ExtractOptions);
}

std::u16string ExtractTextAndImages(TPDFPageTree& Tree, int32_t ExtractOptions, TPDFTextFunnel* Funnel,
                                    TPDFImageList*& List, TPDFInstalledFontCache* InstalledFonts,
                                    const TPDFOCGStateList& OCGStateList) {
  List = nullptr;
  if (ExtractOptions >= 3 && ExtractOptions <= 8 && Tree.ThisPage() != nullptr && Tree.ImageLists() != nullptr) {
    auto* list = static_cast<TPDFImageList*>(Tree.ImageLists()->Add(std::make_unique<TPDFImageList>()));
    TPDFFontCollection fonts;
    fonts.InstallFonts = true;
    fonts.InstalledFonts = InstalledFonts;
    TPDFRenderer renderer(&fonts);
    renderer.SetDestination(TPDFRenderDest::rdTextFunnel);
    renderer.SetImageList(list);
    renderer.SetPageDict(Tree.ThisPage());
    renderer.SetOCGStateList(OCGStateList);
    renderer.SetTextFunnel(Funnel);
    renderer.Render();
    // An error ends the interpretation where it arises and leaves the page's
    // annotations undrawn; decoding images adds errors that the text alone
    // never meets, so such a page is read again for each result.
    if (renderer.ErrorDesc().empty() && renderer.ImageListComplete()) {
      List = list;
      return FunnelText(renderer.TextFunnel(), ExtractOptions);
    }
    Tree.ImageLists()->Remove(list);
  }
  std::u16string text = ExtractText(Tree, ExtractOptions, Funnel, InstalledFonts, OCGStateList);
  List = GetImageList(Tree, OCGStateList);
  return text;
}

}  // namespace pdf

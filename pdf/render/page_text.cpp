#include "pdf/render/page_text.h"

#include "pdf/fonts/font_collection.h"
#include "pdf/render/renderer.h"

namespace pdf {

std::u16string ExtractText(TPDFPageTree& Tree, int32_t ExtractOptions, TPDFTextFunnel* Funnel,
                           TPDFInstalledFontCache* InstalledFonts, const TPDFOCGStateList& OCGStateList,
                           TPDFFontStore* Fonts) {
  if (ExtractOptions < 3 || ExtractOptions > 8 || Tree.ThisPage() == nullptr) return {};
  TPDFFontCollection fonts;
  fonts.InstallFonts = true;
  fonts.InstalledFonts = InstalledFonts;
  fonts.Store = Fonts;
  TPDFRenderer renderer(&fonts);
  renderer.SetDestination(TPDFRenderDest::rdTextFunnel);
  renderer.SetPageDict(Tree.ThisPage());
  renderer.SetOCGStateList(OCGStateList);
  renderer.SetTextFunnel(Funnel);
  renderer.Render();
  TPDFTextFunnel& funnel = renderer.TextFunnel();
  if (ExtractOptions <= 6) return funnel.GetCSV();
  if (ExtractOptions == 7) {
    funnel.SetTokenAdjacency();
    return funnel.CreateTextLines();
  }
  return funnel.GetRawText();
}

}  // namespace pdf

#include "pdf/render/page_images.h"

#include "pdf/fonts/font_collection.h"
#include "pdf/render/renderer.h"

namespace pdf {

TPDFImageList* GetImageList(TPDFPageTree& Tree, const TPDFOCGStateList& OCGStateList,
                            TPDFInstalledFontCache* InstalledFonts, TPDFFontStore* Fonts) {
  if (Tree.ThisPage() == nullptr || Tree.ImageLists() == nullptr) return nullptr;
  auto* list = static_cast<TPDFImageList*>(Tree.ImageLists()->Add(std::make_unique<TPDFImageList>()));
  TPDFFontCollection fonts;
  fonts.UseDocumentFonts(InstalledFonts, Fonts);
  TPDFRenderer renderer(&fonts);
  renderer.SetStop(Tree.Stop());
  renderer.SetDPI(72);
  renderer.SetDestination(TPDFRenderDest::rdImageList);
  renderer.SetImageList(list);
  renderer.SetPageDict(Tree.ThisPage());
  renderer.SetOCGStateList(OCGStateList);
  renderer.Render();
  return list;
}

}  // namespace pdf

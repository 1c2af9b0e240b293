/*
 * Lists a page's images by interpreting its content into a sink that fills the list; GetImageList
 * prepares a renderer for the tree's page and leaves the interpretation to ListPageImages.
 */
#include "pdf/render/page_images.h"

#include "pdf/fonts/font_collection.h"
#include "pdf/render/image_list_sink.h"
#include "pdf/render/renderer.h"

namespace pdf {

void ListPageImages(TPDFRenderer& Renderer, TPDFImageList* List) {
  Renderer.StartPage(false);
  // Image corners stay in the page's own user space: neither the page box
  // nor /Rotate moves them.
  const TPDFRenderer::TPageBox box = Renderer.RenderBox();
  TPDFImageListSink sink(List, box.Left, box.Bottom, box.Right, box.Top, Renderer.PageTurn());
  Renderer.InterpretFrom(sink, IdentityXForm, Renderer.PageDict());
}

TPDFImageList* GetImageList(TPDFPageTree& Tree, const TPDFOCGStateList& OCGStateList,
                            TPDFInstalledFontCache* InstalledFonts, TPDFFontStore* Fonts) {
  if (Tree.ThisPage() == nullptr || Tree.ImageLists() == nullptr) return nullptr;
  // Added before the page is read, so the tree's list already owns it if interpretation ends
  // early.
  auto* list = static_cast<TPDFImageList*>(Tree.ImageLists()->Add(std::make_unique<TPDFImageList>()));
  // Declared before the renderer, which takes its address, so it is destroyed after it.
  TPDFFontCollection fonts;
  fonts.UseDocumentFonts(InstalledFonts, Fonts);
  TPDFRenderer renderer(&fonts);
  renderer.SetStop(Tree.Stop());
  renderer.SetDPI(72);
  renderer.SetPageDict(Tree.ThisPage());
  renderer.SetOCGStateList(OCGStateList);
  ListPageImages(renderer, list);
  return list;
}

}  // namespace pdf

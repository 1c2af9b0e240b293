// The image-list operation of the page tree: one interpretation of the
// selected page with the image list as destination.
#pragma once

#include "pdf/document/optional_content.h"
#include "pdf/document/page_tree.h"
#include "pdf/fonts/font_store.h"
#include "pdf/fonts/installed_font_cache.h"
#include "pdf/render/image_list.h"

namespace pdf {

class TPDFRenderer;

// Interprets Renderer's page into List (not owned; may be null: the images
// are then decoded and dropped), every image with its corners in the page's
// default user space.
void ListPageImages(TPDFRenderer& Renderer, TPDFImageList* List);

// A new image list of Tree's selected page, kept in the tree's list of image
// lists (which owns it). The images found before an interpretation error are
// kept. Null when the tree has no selected page or no list to keep it in.
// Installed fonts come from InstalledFonts and fonts analysed before from
// Fonts when given (both may serve many pages).
TPDFImageList* GetImageList(TPDFPageTree& Tree, const TPDFOCGStateList& OCGStateList = {},
                            TPDFInstalledFontCache* InstalledFonts = nullptr, TPDFFontStore* Fonts = nullptr);

}  // namespace pdf

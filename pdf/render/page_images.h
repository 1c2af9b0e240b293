// The image-list operation of the page tree: one interpretation of the
// selected page with the image list as destination.
#pragma once

#include "pdf/document/page_tree.h"
#include "pdf/render/image_list.h"

namespace pdf {

// A new image list of Tree's selected page, kept in the tree's list of image
// lists (which owns it). The images found before an interpretation error are
// kept. Null when the tree has no selected page or no list to keep it in.
TPDFImageList* GetImageList(TPDFPageTree& Tree);

}  // namespace pdf

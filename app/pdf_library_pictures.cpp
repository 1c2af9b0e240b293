// The wrapper's picture services: the page's image list and page rendering.
#include "app/pdf_library.h"

namespace app {

// The engine does not list a page's pictures yet: every page answers with no
// image list, so pages keep their text and pages without text stay empty.
int32_t TPDFLibrary::GetPageImageList(int32_t /*Options*/) { return 0; }
int32_t TPDFLibrary::GetImageListCount(int32_t /*ImageListID*/) { return 0; }

double TPDFLibrary::GetImageListItemDblProperty(int32_t /*ImageListID*/, int32_t /*ImageIndex*/,
                                                TPDFImageCoordinateMode /*PropertyID*/) {
  return 0.0;
}

int32_t TPDFLibrary::SaveImageListItemDataToFile(int32_t /*ImageListID*/, int32_t /*ImageIndex*/,
                                                 int32_t /*Options*/, const std::u16string& /*ImageFileName*/) {
  return 0;
}

// The engine does not render pages yet.
int32_t TPDFLibrary::SetJPEGQuality(int32_t /*Quality*/) { return 1; }
int32_t TPDFLibrary::SetRenderScale(double /*NewScale*/) { return 1; }

int32_t TPDFLibrary::RenderPageToStream(int32_t /*DPI*/, int32_t /*Page*/, int32_t /*Options*/,
                                        platform::TStream& /*Target*/) {
  return 0;
}

}  // namespace app

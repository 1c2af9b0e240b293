// Rendering services of the API object.
#include <algorithm>

#include "pdf/api/engine_api.h"
#include "pdf/core/wide_string.h"
#include "pdf/document/optional_content.h"
#include "pdf/render/page_render.h"

namespace pdf {

int32_t TZadevORE::RenderPageToStream(double DPI, int32_t Page, int32_t Options, platform::TStream& Target) {
  FLastRenderError.clear();
  const int32_t selected = SelectedPage();
  struct TReselect {
    TZadevORE& Api;
    int32_t Page;
    ~TReselect() { Api.SelectPage(Page); }
  } reselect{*this, selected};
  TPDFPageTree& tree = SelPageTree();
  const int32_t page = std::clamp(Page, 1, std::max(1, tree.PageCount()));
  const bool done = pdf::RenderPageToStream(tree, DPI * FRenderScale, page, Options, FJPEGQuality, FGDIPlusSettings,
                                            Target, FLastRenderError, FRenderCropType, GetViewOCGList(*FSelDoc),
                                            &FInstalledFonts, &FontStore());
  return done ? 1 : 0;
}

int32_t TZadevORE::SetRenderScale(double NewScale) {
  FRenderScale = NewScale;
  return 1;
}

int32_t TZadevORE::SetJPEGQuality(int32_t Quality) {
  FJPEGQuality = std::clamp(Quality, 1, 100);
  return 1;
}

int32_t TZadevORE::SetRenderCropType(int32_t NewCropType) {
  if (NewCropType < 1 || NewCropType > 5) return 0;
  FRenderCropType = NewCropType;
  return 1;
}

std::u16string TZadevORE::LastRenderError() const { return ByteStrToStr(FLastRenderError); }

}  // namespace pdf

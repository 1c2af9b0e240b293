// Rendering services of the API object.
#include <algorithm>

#include "pdf/api/engine_api.h"
#include "pdf/core/wide_string.h"
#include "pdf/document/optional_content.h"
#include "pdf/render/page_render.h"

namespace pdf {

namespace {

// Rendering a page leaves the selected page as it was.
class TKeepSelection {
 public:
  explicit TKeepSelection(TZadevORE& Api) : FApi(Api), FPage(Api.SelectedPage()) {}
  // Restoring in the destructor covers every way out of a render, exceptions included.
  ~TKeepSelection() { FApi.SelectPage(FPage); }
  TKeepSelection(const TKeepSelection&) = delete;
  TKeepSelection& operator=(const TKeepSelection&) = delete;

 private:
  TZadevORE& FApi;
  int32_t FPage;
};

}  // namespace

int32_t TZadevORE::RenderPageToStream(double DPI, int32_t Page, int32_t Options, platform::TStream& Target) {
  FLastRenderError.clear();
  // Must be a named object created before rendering: an unnamed temporary would restore the
  // selection at once rather than at the end of the function.
  const TKeepSelection keep(*this);
  TPDFPageTree& tree = SelPageTree();
  // Out-of-range pages are pulled to the nearest one: with 10 pages, 0 becomes 1 and 15 becomes
  // 10. The inner max keeps the upper bound at 1 for an empty tree, since clamp is undefined when
  // its bounds cross.
  const int32_t page = std::clamp(Page, 1, std::max(1, tree.PageCount()));
  // The render scale multiplies the resolution: 96 DPI at scale 1.5 renders at 144.
  const bool done = pdf::RenderPageToStream(tree, DPI * FRenderScale, page, Options, FJPEGQuality, FGDIPlusSettings,
                                            Target, FLastRenderError, FRenderCropType, GetViewOCGList(*FSelDoc),
                                            &FInstalledFonts, &FontStore());
  return done ? 1 : 0;
}

// Returns no status; the error text, cleared on entry, is read through LastRenderError.
void TZadevORE::RenderPageToBitmap(double DPI, int32_t Page, const TPictureFit& Fit, platform::Bitmap& Target) {
  FLastRenderError.clear();
  const TKeepSelection keep(*this);
  TPDFPageTree& tree = SelPageTree();
  const int32_t page = std::clamp(Page, 1, std::max(1, tree.PageCount()));
  pdf::RenderPageToBitmap(tree, DPI * FRenderScale, page, Fit, FGDIPlusSettings, &FPageBuffer, Target, FLastRenderError,
                          FRenderCropType, GetViewOCGList(*FSelDoc), &FInstalledFonts, &FontStore());
}

int32_t TZadevORE::SetRenderScale(double NewScale) {
  FRenderScale = NewScale;
  return 1;
}

int32_t TZadevORE::SetJPEGQuality(int32_t Quality) {
  // Out-of-range quality is clamped and accepted, whereas SetRenderCropType rejects a bad value
  // and keeps the old one.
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

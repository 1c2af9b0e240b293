#include "pdf/render/text_image_sink.h"

namespace pdf {

TPDFSinkNeeds TPDFTextImageSink::Needs() const {
  TPDFSinkNeeds needs = FImages.Needs();
  if (FWaitForText) needs.ImageXObjects = needs.InlineImages = false;
  return needs;
}

double TPDFTextImageSink::ShowGlyphRun(const TPDFGlyphRun& Run) {
  FWaitForText = false;
  if (Run.Type3 != nullptr) FImageListComplete = false;
  // The text position follows the funnel's measure, as when the text is extracted alone.
  return FText.ShowGlyphRun(Run);
}

}  // namespace pdf

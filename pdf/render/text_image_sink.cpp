#include "pdf/render/text_image_sink.h"

namespace pdf {

TPDFSinkNeeds TPDFTextImageSink::Needs() const {
  TPDFSinkNeeds needs = FImages.Needs();
  if (FWaitForText) needs.ImageXObjects = needs.InlineImages = false;
  // The text position follows the funnel's measure, as when the text is extracted alone.
  needs.Measure = FText.Needs().Measure;
  return needs;
}

void TPDFTextImageSink::ShowGlyphRun(const TPDFGlyphRun& Run) {
  FWaitForText = false;
  if (Run.Type3) FImageListComplete = false;
  FText.ShowGlyphRun(Run);
}

}  // namespace pdf

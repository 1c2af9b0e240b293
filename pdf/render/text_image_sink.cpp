#include "pdf/render/text_image_sink.h"

#include "pdf/core/nesting.h"

namespace pdf {

TPDFSinkNeeds TPDFTextImageSink::Needs() const {
  TPDFSinkNeeds needs = FImages.Needs();
  if (FWaitForText) needs.ImageXObjects = needs.InlineImages = false;
  // The text position follows the funnel's measure, as when the text is extracted alone.
  needs.Measure = FText.Needs().Measure;
  needs.DrawnType3Runs = true;
  return needs;
}

void TPDFTextImageSink::ShowGlyphRun(const TPDFGlyphRun& Run) {
  FWaitForText = false;
  if (FGlyphDepth > 0) {
    FImageListComplete = false;
    return;
  }
  FText.ShowGlyphRun(Run);
}

void TPDFTextImageSink::ShowDrawnType3Run(const TPDFGlyphRun& Run) {
  const TNesting inGlyph(FGlyphDepth);
  FImages.ShowGlyphRun(Run);
}

}  // namespace pdf

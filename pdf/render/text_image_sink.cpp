#include "pdf/render/text_image_sink.h"

namespace pdf {

double TPDFTextImageSink::ShowGlyphRun(const TPDFGlyphRun& Run) {
  if (Run.Type3 != nullptr) FImageListComplete = false;
  // The text position follows the funnel's measure, as when the text is extracted alone.
  return FText.ShowGlyphRun(Run);
}

}  // namespace pdf

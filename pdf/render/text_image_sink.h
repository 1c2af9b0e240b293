// Text runs and the image list from one interpretation: shown text goes to
// the text funnel's sink, images to the image list's sink, so a conversion
// that needs both reads the page once.
#pragma once

#include "pdf/render/image_list_sink.h"
#include "pdf/render/text_funnel_sink.h"

namespace pdf {

class TPDFTextImageSink : public TPDFContentSink {
 public:
  TPDFTextImageSink(TPDFTextFunnel& Funnel, TPDFImageList* List, double Left, double Bottom, double Right, double Top,
                    int32_t Turn)
      : FText(Funnel), FImages(List, Left, Bottom, Right, Top, Turn) {}

  TPDFSinkNeeds Needs() const override { return FImages.Needs(); }
  double ShowGlyphRun(const TPDFGlyphRun& Run) override;
  void DrawImage(const TPDFImageDecoder& Decoder, const TPDFXForm& Matrix, uint32_t Fill) override {
    FImages.DrawImage(Decoder, Matrix, Fill);
  }

  // False once a Type 3 font was shown: its glyph procedures, which may show
  // images, are not run here (their content must not reach the funnel, and
  // the image list places them by advances of its own), so the list lacks them.
  bool ImageListComplete() const { return FImageListComplete; }

 private:
  TPDFTextFunnelSink FText;
  TPDFImageListSink FImages;
  bool FImageListComplete = true;
};

}  // namespace pdf

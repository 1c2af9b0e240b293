// Text runs and the image list from one interpretation: shown text goes to
// the text funnel's sink, images to the image list's sink, so a conversion
// that needs both reads the page once.
#pragma once

#include "pdf/render/image_list_sink.h"
#include "pdf/render/text_funnel_sink.h"

namespace pdf {

class TPDFTextImageSink : public TPDFContentSink {
 public:
  // With ImagesAfterTextOnly, images shown before the first text are passed
  // over undecoded: a page that shows no text may need no list at all.
  TPDFTextImageSink(TPDFTextFunnel& Funnel, TPDFImageList* List, double Left, double Bottom, double Right, double Top,
                    int32_t Turn, bool ImagesAfterTextOnly = false)
      : FText(Funnel), FImages(List, Left, Bottom, Right, Top, Turn), FWaitForText(ImagesAfterTextOnly) {}

  TPDFSinkNeeds Needs() const override;
  // Paths and clips matter to the image list only.
  TPDFSinkClip CurrentClip() override { return FImages.CurrentClip(); }
  void RestoreClip(TPDFSinkClip Clip) override { FImages.RestoreClip(Clip); }
  void BeginPath() override { FImages.BeginPath(); }
  void MoveTo(double X, double Y) override { FImages.MoveTo(X, Y); }
  void LineTo(double X, double Y) override { FImages.LineTo(X, Y); }
  void CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) override {
    FImages.CurveTo(X1, Y1, X2, Y2, X3, Y3);
  }
  void ClosePath() override { FImages.ClosePath(); }
  void PaintPath(const TPDFGraphicsState& State, const TPDFXForm& CTM, TPDFPathPaint Paint) override {
    FImages.PaintPath(State, CTM, Paint);
  }
  void ClipPath(TPDFFillMode Mode) override { FImages.ClipPath(Mode); }
  void EndPath() override { FImages.EndPath(); }
  void ShowGlyphRun(const TPDFGlyphRun& Run) override;
  void DrawImage(const TPDFImageDecoder& Decoder, const TPDFXForm& Matrix, uint32_t Fill) override {
    FImages.DrawImage(Decoder, Matrix, Fill);
  }
  void PassImageOver() override { FImagesPassedOver = true; }
  void ImageShownSize(const TPDFXForm& Matrix, double& Width, double& Height) const override {
    FImages.ImageShownSize(Matrix, Width, Height);
  }

  // False once a Type 3 font was shown: its glyph procedures, which may show
  // images, are not run here (their content must not reach the funnel, and
  // the image list places them by advances of its own), so the list lacks them.
  bool ImageListComplete() const { return FImageListComplete; }
  // Images were shown before any text and left out of the list.
  bool ImagesPassedOver() const { return FImagesPassedOver; }

 private:
  TPDFTextFunnelSink FText;
  TPDFImageListSink FImages;
  bool FImageListComplete = true;
  // Images wait to be decoded until text has been shown.
  bool FWaitForText;
  bool FImagesPassedOver = false;
};

}  // namespace pdf

// Text runs and the image list from one interpretation: shown text goes to
// the text funnel's sink, images to the image list's sink, so a conversion
// that needs both reads the page once. Each gets what it would get alone:
// the funnel reads the runs, and the list runs the procedures of Type 3
// glyphs where drawing places them, as the interpreter hands them over a
// second time.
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
  void ShowDrawnType3Run(const TPDFGlyphRun& Run) override;
  void DrawImage(const TPDFImageDecoder& Decoder, const TPDFXForm& Matrix, uint32_t Fill) override {
    FImages.DrawImage(Decoder, Matrix, Fill);
  }
  // The inline images of glyph procedures are passed over by the list alone too.
  void PassImageOver() override {
    if (FWaitForText) FImagesPassedOver = true;
  }
  void ImageShownSize(const TPDFXForm& Matrix, double& Width, double& Height) const override {
    FImages.ImageShownSize(Matrix, Width, Height);
  }

  // False once a glyph procedure showed text: that text is the glyph's and
  // reaches no funnel, and the list alone would lay it out in fonts read for
  // drawing, so the page is read apart for each.
  bool ImageListComplete() const { return FImageListComplete; }
  // Images were shown before any text and left out of the list.
  bool ImagesPassedOver() const { return FImagesPassedOver; }

 private:
  TPDFTextFunnelSink FText;
  TPDFImageListSink FImages;
  bool FImageListComplete = true;
  // Nesting of the glyph procedures being run for the list.
  int32_t FGlyphDepth = 0;
  // Images wait to be decoded until text has been shown.
  bool FWaitForText;
  bool FImagesPassedOver = false;
};

}  // namespace pdf

// The sink that reads a tiling pattern's cell for the image list: it keeps
// the cell's image when that image is all the cell paints. A cell that also
// paints paths, text or shadings, or shows several images, has no image of
// its own to repeat, and the image list leaves it out.
#pragma once

#include <cstdint>

#include "pdf/graphics/pattern.h"
#include "pdf/render/content_sink.h"

namespace pdf {

class TPDFCellImageSink : public TPDFContentSink {
 public:
  // Scale: points on the page per unit of pattern space, which bounds the
  // pixels kept of a large image to what the image list can use of it.
  explicit TPDFCellImageSink(double Scale) : FScale(Scale) {}

  TPDFSinkNeeds Needs() const override;
  void PaintPath(const TPDFGraphicsState& State, const TPDFXForm& CTM, TPDFPathPaint Paint) override;
  void FillClip(const TPDFGraphicsState& /*State*/, const TPDFXForm& /*CTM*/) override { FOtherMarks = true; }
  void StrokeBorder(uint32_t /*Color*/, double /*Width*/, const TGPDashArray& /*Dashes*/) override {
    FOtherMarks = true;
  }
  double ShowGlyphRun(const TPDFGlyphRun& Run) override;
  void DrawImage(const TPDFImageDecoder& Decoder, const TPDFXForm& Matrix, uint32_t Fill) override;

  // The cell's one image; false when the cell is not one image alone.
  bool TakeImage(TPDFCellImage& Out);

 private:
  double FScale;
  int32_t FImageCount = 0;
  bool FOtherMarks = false;
  TPDFCellImage FImage;
};

}  // namespace pdf

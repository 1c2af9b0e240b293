// The sink that reads a tiling pattern's cell for the image list: it keeps
// the cell's image when that image is all the cell paints. A cell that also
// paints paths, text or shadings, shows several images, or clips within the
// part of the cell that each tile shows, has no image of its own to repeat,
// and the image list leaves it out.
#pragma once

#include <cstdint>

#include "pdf/graphics/pattern.h"
#include "pdf/render/content_sink.h"
#include "pdf/render/listed_picture.h"
#include "pdf/render/path_box.h"

namespace pdf {

class TPDFCellImageSink : public TPDFContentSink {
 public:
  // Scale: points on the page per unit of pattern space, which bounds the
  // pixels kept of a large image to what the image list can use of it.
  // Tile: the part of the cell that each tile shows, in pattern space.
  TPDFCellImageSink(double Scale, const TPDFPageArea& Tile) : FScale(Scale), FTile(Tile) {}

  TPDFSinkNeeds Needs() const override;
  void BeginPath() override { FPath.Clear(); }
  void MoveTo(double X, double Y) override { FPath.MoveTo(X, Y); }
  void LineTo(double X, double Y) override { FPath.LineTo(X, Y); }
  void CurveTo(double, double, double, double, double, double) override { FPath.CurveTo(); }
  void PaintPath(const TPDFGraphicsState& State, const TPDFXForm& CTM, TPDFPathPaint Paint) override;
  void ClipPath(TPDFFillMode /*Mode*/) override { FClipPending = true; }
  void EndPath() override;
  void FillClip(const TPDFGraphicsState& /*State*/, const TPDFXForm& /*CTM*/) override { FOtherMarks = true; }
  void StrokeBorder(uint32_t /*Color*/, double /*Width*/, const TGPDashArray& /*Dashes*/) override {
    FOtherMarks = true;
  }
  void ShowGlyphRun(const TPDFGlyphRun& Run) override;
  void DrawImage(const TPDFImageDecoder& Decoder, const TPDFXForm& Matrix, uint32_t Fill) override;
  void ImageShownSize(const TPDFXForm& Matrix, double& Width, double& Height) const override;

  // The cell's one image; false when the cell is not one image alone.
  bool TakeImage(TPDFCellImage& Out);

 private:
  double FScale;
  TPDFPageArea FTile;
  TPDFPathBox FPath;
  bool FClipPending = false;
  int32_t FImageCount = 0;
  bool FOtherMarks = false;
  TPDFCellImage FImage;
};

}  // namespace pdf

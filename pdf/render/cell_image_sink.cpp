#include "pdf/render/cell_image_sink.h"

#include <algorithm>
#include <cmath>

#include "pdf/images/image_decoder.h"
#include "pdf/render/tiled_picture.h"

namespace pdf {

namespace {

// Device pixels an image side of Length pattern units may use in the image
// list's picture, within the largest side kept.
double UsablePixels(double Length, double Scale) {
  const double pixels = Length * Scale * kMaxTiledPixelsPerPoint;
  return std::isfinite(pixels) ? std::clamp(pixels, 1.0, double(kMaxCellImageSide)) : 1.0;
}

}  // namespace

TPDFSinkNeeds TPDFCellImageSink::Needs() const {
  TPDFSinkNeeds needs;
  needs.ImageXObjects = true;
  needs.InlineImages = true;
  return needs;
}

void TPDFCellImageSink::PaintPath(const TPDFGraphicsState& /*State*/, const TPDFXForm& /*CTM*/, TPDFPathPaint Paint) {
  if (Paint.Fill || Paint.Stroke) FOtherMarks = true;
  EndPath();
}

void TPDFCellImageSink::EndPath() {
  // A clip around the whole tile, the cell's box as producers often set it,
  // cuts nothing; any other clip may hide part of the image, which is then
  // not repeated as a whole.
  TPDFPageArea clip;
  if (FClipPending && !(FPath.Box(clip) && clip.Left <= FTile.Left && clip.Bottom <= FTile.Bottom &&
                        clip.Right >= FTile.Right && clip.Top >= FTile.Top)) {
    FOtherMarks = true;
  }
  FClipPending = false;
  FPath.Clear();
}

void TPDFCellImageSink::ShowGlyphRun(const TPDFGlyphRun& Run) {
  // Invisible text (mode 3) and clipping-only text (mode 7) leave no mark.
  const int32_t mode = Run.State.TextRenderingMode;
  if (Run.Visible && !Run.Glyphs.empty() && mode != 3 && mode != 7) FOtherMarks = true;
}

void TPDFCellImageSink::ImageShownSize(const TPDFXForm& Matrix, double& Width, double& Height) const {
  Width = UsablePixels(std::hypot(Matrix.eM11, Matrix.eM12), FScale);
  Height = UsablePixels(std::hypot(Matrix.eM21, Matrix.eM22), FScale);
}

void TPDFCellImageSink::DrawImage(const TPDFImageDecoder& Decoder, const TPDFXForm& Matrix, uint32_t Fill) {
  if (++FImageCount > 1 || !Decoder.ValidImage()) return;
  double width = 0, height = 0;
  ImageShownSize(Matrix, width, height);
  if (!Decoder.DrawableBitmap(Fill, FImage.Pixels, width, height)) FImage.Pixels = {};
  FImage.Placement = Matrix;
}

bool TPDFCellImageSink::TakeImage(TPDFCellImage& Out) {
  if (FImageCount != 1 || FOtherMarks || FImage.Pixels.Empty()) return false;
  if (int64_t{FImage.Pixels.Width()} * FImage.Pixels.Height() > kMaxCellImagePixels) return false;
  Out = std::move(FImage);
  return true;
}

}  // namespace pdf

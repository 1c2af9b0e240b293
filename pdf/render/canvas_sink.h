// The raster canvas's sink: paths are painted and clipped with the fill and
// stroke state, glyph outlines drawn (upright filled glyphs through cached
// coverage masks), images drawn in their corners. The canvas draws on the
// page bitmap, or writes the HTML5 page, as its model says.
#pragma once

#include <string>

#include "pdf/graphics/glyph_mask_cache.h"
#include "pdf/graphics/picasso.h"
#include "pdf/render/band_images.h"
#include "pdf/render/content_sink.h"

namespace pdf {

class TPDFCanvasSink : public TPDFContentSink {
 public:
  // Glyph masks go to GlyphMasks, the document's, when given; else to the
  // sink's own. With BandImages the canvas is one band of a page, and images
  // are drawn through it.
  explicit TPDFCanvasSink(TPDFPicasso& Canvas, TPDFGlyphMaskCache* GlyphMasks = nullptr,
                          TPDFBandImages* BandImages = nullptr)
      : FCanvas(Canvas), FGlyphMasks(GlyphMasks != nullptr ? *GlyphMasks : FOwnGlyphMasks), FBandImages(BandImages) {}

  TPDFSinkNeeds Needs() const override;
  TPDFSinkClip CurrentClip() override { return ClipToken(FCanvas.GetCurrentClipRegion()); }
  void RestoreClip(TPDFSinkClip Clip) override { FCanvas.SetClippingRegion(ClipOf<platform::GdiPlusRegion>(Clip)); }
  void SaveState() override { FCanvas.SaveState(); }
  void RestoreState() override { FCanvas.RestoreState(); }
  void BeginPath() override { FCanvas.BeginPath(); }
  void MoveTo(double X, double Y) override { FCanvas.MoveTo(X, Y); }
  void LineTo(double X, double Y) override { FCanvas.AddLineToPath(X, Y); }
  void CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) override {
    FCanvas.AddBezierToPath(X1, Y1, X2, Y2, X3, Y3);
  }
  void ClosePath() override { FCanvas.ClosePath(); }
  void PaintPath(const TPDFGraphicsState& State, const TPDFXForm& CTM, TPDFPathPaint Paint) override;
  void ClipPath(TPDFFillMode Mode) override { FCanvas.SetClippingPath(Mode); }
  void EndPath() override { FCanvas.NullPath(); }
  void FillClip(const TPDFGraphicsState& State, const TPDFXForm& CTM) override;
  void StrokeBorder(uint32_t Color, double Width, const TGPDashArray& Dashes) override;
  void SetBlendMode(TPDFBlendMode Mode) override { FCanvas.SetBlendMode(Mode); }
  void ShowGlyphRun(const TPDFGlyphRun& Run) override;
  void EndText() override { FCanvas.EndTextClip(); }
  void DrawImage(const TPDFImageDecoder& Decoder, const TPDFXForm& Matrix, uint32_t Fill) override;
  void ImageShownSize(const TPDFXForm& Matrix, double& Width, double& Height) const override;

 private:
  void ApplyFillState(const TPDFGraphicsState& State, const TPDFXForm& CTM, TPDFFillMode Mode);
  void ApplyStrokeState(const TPDFGraphicsState& State, const TPDFXForm& CTM);
  // Adds the outline of glyph Name at (X, Y) of glyph space to the path, or
  // paints it at once through its mask.
  void DrawGlyph(const TPDFGlyphRun& Run, double X, double Y, const std::string& Name);
  // Paints a filled upright glyph of a font program at once through its
  // cached coverage mask; false when it must join the show's path instead.
  bool FillGlyphByMask(const TPDFGlyphRun& Run, double X, double Y, const TPDFXForm& M, const std::string& Name);
  // Draws the rows of Photo, a photograph decoded by rows, that the band
  // being drawn shows.
  void DrawPhotoRows(const TPDFImageDecoder& Decoder, const TPDFImageCorners& Corners, TPDFPhotoWindow& Photo);
  // Paints the glyph path of one show by the text rendering mode.
  void PaintText(const TPDFGraphicsState& State, const TPDFXForm& CTM);

  TPDFPicasso& FCanvas;
  // Coverage masks of the glyphs painted so far, for the page and its forms
  // and Type 3 glyphs, and with the document's for its earlier pages.
  TPDFGlyphMaskCache FOwnGlyphMasks;
  TPDFGlyphMaskCache& FGlyphMasks;
  TPDFBandImages* FBandImages = nullptr;
};

}  // namespace pdf

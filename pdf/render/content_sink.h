// What the content-stream interpreter hands to the consumer of a page's
// content. The interpreter keeps the operators, the graphics-state stack and
// the resources; a sink receives device-space paths to paint or clip, the
// glyph runs of the show operators and the decoded images with their
// placement. One sink stands for each destination: the raster canvas, the
// text funnel and the image list.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "pdf/graphics/matrix.h"
#include "pdf/graphics/picasso.h"
#include "pdf/render/graphics_state.h"

namespace pdf {

class TPDFFontCollection;
struct TPDFFontCollectionData;
class TPDFImageDecoder;
class TPDFType3Rasterizer;

// Work of the interpreter that only some consumers need; the rest is skipped.
struct TPDFSinkNeeds {
  // Image XObjects decoded and handed over (otherwise passed over undecoded).
  bool ImageXObjects = false;
  // Inline images decoded and handed over.
  bool InlineImages = false;
  // Images decoded to their native data instead of to a drawable bitmap.
  bool NativeImages = false;
  // Coloured tiling patterns rendered into tile images for their brush.
  bool TileImages = false;
  // The cells of coloured tiling patterns read for the one image they show.
  bool CellImages = false;
};

// How a path is painted.
struct TPDFPathPaint {
  bool Fill = false;
  bool Stroke = false;
  // The path is closed before it is painted.
  bool Close = false;
  TPDFFillMode Mode = TPDFFillMode::pfWinding;
};

// One item of a show: a character code of the current font, or an adjustment
// of TJ that moves the next glyph back by thousandths of text space.
struct TPDFShownItem {
  uint16_t Code = 0;
  bool IsCode = false;
  double Adjustment = 0;
};

// The glyphs of one show operator (Tj, TJ, ' or ").
struct TPDFGlyphRun {
  // The state at the show: text state, colours, line state for stroked text.
  const TPDFGraphicsState& State;
  // User space to device, for the fill and stroke state.
  const TPDFXForm& CTM;
  // Glyph space to device: the text matrix and the text size applied, for
  // Type 3 fonts their font matrix too.
  const TPDFXForm& Matrix;
  // The current font, and the collection that maps its codes to Unicode and,
  // for composite fonts, to glyph widths (simple fonts carry their Widths).
  const TPDFFontCollection& Fonts;
  const TPDFFontCollectionData& Font;
  // The font's glyph procedures when it is a Type 3 font, else null.
  TPDFType3Rasterizer* Type3 = nullptr;
  // The rasterizer's font-matrix scaling (1 without a rasterizer).
  double FMS = 1.0;
  // The codes and adjustments shown, in order.
  std::span<const TPDFShownItem> Shown;
  // False in hidden optional content: the run moves the text position only.
  bool Visible = true;
  // Runs the procedure of the Type 3 glyph Name at (X, Y) of glyph space.
  std::function<void(double X, double Y, const std::string& Name)> RunGlyphProcedure;
};

class TPDFContentSink {
 public:
  virtual ~TPDFContentSink() = default;

  virtual TPDFSinkNeeds Needs() const = 0;

  // The clip as it stands, saved with the graphics state, and put back with it.
  virtual TPDFSinkClip CurrentClip() { return nullptr; }
  virtual void RestoreClip(TPDFSinkClip /*Clip*/) {}

  // The current path, in device space.
  virtual void BeginPath() {}
  virtual void MoveTo(double /*X*/, double /*Y*/) {}
  virtual void LineTo(double /*X*/, double /*Y*/) {}
  virtual void CurveTo(double /*X1*/, double /*Y1*/, double /*X2*/, double /*Y2*/, double /*X3*/, double /*Y3*/) {}
  virtual void ClosePath() {}
  // Paints the path with the fill and stroke state of State under CTM, then forgets it.
  virtual void PaintPath(const TPDFGraphicsState& /*State*/, const TPDFXForm& /*CTM*/, TPDFPathPaint /*Paint*/) {}
  // Makes the path the clip once it is ended (painted or discarded).
  virtual void ClipPath(TPDFFillMode /*Mode*/) {}
  // Ends the path without painting it.
  virtual void EndPath() {}
  // Fills the whole clip with the fill state (the sh operator).
  virtual void FillClip(const TPDFGraphicsState& /*State*/, const TPDFXForm& /*CTM*/) {}
  // Strokes the path with a width and dashes in device units, without pattern or transparency.
  virtual void StrokeBorder(uint32_t /*Color*/, double /*Width*/, const TGPDashArray& /*Dashes*/) {}
  // The blend mode for what is painted next.
  virtual void SetBlendMode(TPDFBlendMode /*Mode*/) {}

  // Shows the glyph run; the answer is how far it moves the text position
  // along its line, in text space: along x, or along y when the font writes
  // vertically (negative down the column).
  virtual double ShowGlyphRun(const TPDFGlyphRun& Run) = 0;

  // An image placed by Matrix (its unit square to device); Fill colours a stencil mask.
  virtual void DrawImage(const TPDFImageDecoder& /*Decoder*/, const TPDFXForm& /*Matrix*/, uint32_t /*Fill*/) {}
  // An image was shown that Needs() asked not to be decoded: it was passed over.
  virtual void PassImageOver() {}
  // The pixels the sides of an image placed by Matrix are shown at, so that
  // the image is decoded no finer; 0 x 0 (the default) keeps the full size.
  virtual void ImageShownSize(const TPDFXForm& /*Matrix*/, double& Width, double& Height) const { Width = Height = 0; }

  // Whether an annotation with the flags /F is shown: on screen, unless NoView.
  virtual bool ShowsAnnotation(int32_t Flags) const { return (Flags & 32) == 0; }
};

}  // namespace pdf

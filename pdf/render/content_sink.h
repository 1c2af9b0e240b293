// What the content-stream interpreter hands to the consumer of a page's
// content. The interpreter keeps the operators, the graphics-state stack and
// the resources; a sink receives device-space paths to paint or clip, the
// glyph runs of the show operators and the decoded images with their
// placement. One sink stands for each destination: the raster canvas, the
// text funnel and the image list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "pdf/graphics/matrix.h"
#include "pdf/graphics/paint_style.h"
#include "pdf/render/glyph_layout.h"
#include "pdf/render/graphics_state.h"

namespace pdf {

class TPDFGenericCanvas;
class TPDFImageDecoder;

// Work of the interpreter that only some consumers need; the rest is skipped.
struct TPDFSinkNeeds {
  // Image XObjects decoded and handed over (otherwise passed over undecoded).
  bool ImageXObjects = false;
  // Inline images decoded and handed over.
  bool InlineImages = false;
  // Images decoded to their native data instead of to a drawable bitmap.
  bool NativeImages = false;
  // JPEG photographs decoded in the form the drawing shares with the
  // decoder (TPDFImageDecodeOptions::OpaqueFourBytes).
  bool SharedOpaqueImages = false;
  // Large photographs left for the drawing to decode by rows, band by band
  // (TPDFImageDecodeOptions::PhotoRows).
  bool PhotoRows = false;
  // Coloured tiling patterns rendered into tile images for their brush.
  bool TileImages = false;
  // The cells of coloured tiling patterns read for the one image they show.
  bool CellImages = false;
  // Only what places text is followed (the text operators, q, Q, cm and
  // forms, shown or hidden): paths, colours, graphics-state dictionaries,
  // marked content and images are read over, and damage anywhere ends the
  // whole reading, the text found before it kept.
  bool TextOnly = false;
  // The measure the glyphs are laid out with, and the text position moves by.
  TPDFGlyphMeasure Measure = TPDFGlyphMeasure::gmDrawn;
  // Type 3 runs handed over a second time as drawing lays them out
  // (ShowDrawnType3Run), from a text position that the drawn measure moves:
  // for a sink that reads text by another measure and runs the glyph
  // procedures where drawing puts them.
  bool DrawnType3Runs = false;
};

// How a path is painted.
struct TPDFPathPaint {
  bool Fill = false;
  bool Stroke = false;
  // The path is closed before it is painted.
  bool Close = false;
  TPDFFillMode Mode = TPDFFillMode::pfWinding;
};

// The glyphs of one show operator (Tj, TJ, ' or "), laid out by the
// interpreter with the sink's measure; the interpreter moves the text
// position by the same layout.
struct TPDFGlyphRun {
  // The state at the show: text state, colours, line state for stroked text.
  const TPDFGraphicsState& State;
  // User space to device, for the fill and stroke state.
  const TPDFXForm& CTM;
  // Glyph space to device: the text matrix and the text size applied, for
  // Type 3 fonts their font matrix too.
  const TPDFXForm& Matrix;
  // The glyphs and TJ numbers shown, in order, where they stand in glyph space.
  std::span<const TPDFLaidGlyph> Glyphs;
  // What the glyphs read as, one after the other (reading measure).
  std::u16string_view Text;
  // Glyph-space units per unit of text space: 1 for Type 3 fonts, else 1000.
  double Units = 1000;
  // The font: its name, its ascent and descent and its box's top and bottom
  // (glyph space of 1000 units), and how it writes.
  const std::string& FontName;
  // A simple font's glyph names by code; null for a composite font.
  const std::string* GlyphNames = nullptr;
  double Ascent = 0;
  double Descent = 0;
  double BoxTop = 0;
  double BoxBottom = 0;
  // The text rise in glyph space.
  double Rise = 0;
  bool Vertical = false;
  bool Composite = false;
  bool Type3 = false;
  // The font has glyphs to draw (a program or glyph procedures).
  bool Drawable = false;
  // The font as the key of its cached glyph masks, and its owner, whose end ends them.
  const void* FontKey = nullptr;
  std::weak_ptr<const void> FontOwner{};
  // False in hidden optional content: the run moves the text position only.
  bool Visible = true;
  // Adds the outline of the font program's glyph Name at (X, Y) of glyph space, through M, to Target.
  std::function<void(double X, double Y, TPDFGenericCanvas& Target, const TPDFXForm& M, const std::string& Name)>
      DrawOutline{};
  // Runs the procedure of the Type 3 glyph Name at (X, Y) of glyph space.
  std::function<void(double X, double Y, const std::string& Name)> RunGlyphProcedure{};
};

class TPDFContentSink {
 public:
  virtual ~TPDFContentSink() = default;

  virtual TPDFSinkNeeds Needs() const = 0;

  // The clip as it stands, saved with the graphics state, and put back with it.
  virtual TPDFSinkClip CurrentClip() { return {}; }
  virtual void RestoreClip(TPDFSinkClip /*Clip*/) {}
  // A q level opened and closed, for a consumer that keeps its drawing state
  // as a stack of its own: every RestoreState closes the last SaveState
  // still open, and each content closes the levels it opened.
  virtual void SaveState() {}
  virtual void RestoreState() {}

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

  // Shows the glyph run.
  virtual void ShowGlyphRun(const TPDFGlyphRun& Run) = 0;
  // The text object ends: the glyphs its shows gave as a clip (text
  // rendering modes 4 to 7) clip from now on, all of them as one path.
  virtual void EndText() {}
  // A Type 3 run laid out by the drawn measure from the drawn text position,
  // after its ShowGlyphRun, when Needs() asked for DrawnType3Runs; it carries
  // no text.
  virtual void ShowDrawnType3Run(const TPDFGlyphRun& /*Run*/) {}

  // An image placed by Matrix (its unit square to device); Fill colours a stencil mask.
  virtual void DrawImage(const TPDFImageDecoder& /*Decoder*/, const TPDFXForm& /*Matrix*/, uint32_t /*Fill*/) {}
  // An image was shown that Needs() asked not to be decoded: it was passed over.
  virtual void PassImageOver() {}
  // The pixels the sides of an image placed by Matrix are shown at, so that
  // the image is decoded no finer; 0 x 0 (the default) keeps the full size.
  virtual void ImageShownSize(const TPDFXForm& /*Matrix*/, double& Width, double& Height) const { Width = Height = 0; }

  // Whether an annotation with the flags /F is shown: on screen, unless NoView.
  virtual bool ShowsAnnotation(int32_t Flags) const { return (Flags & 32) == 0; }

 protected:
  // The token of the clip the sink keeps at Clip, and the clip of a token
  // this sink handed out.
  static TPDFSinkClip ClipToken(void* Clip) { return TPDFSinkClip(Clip); }
  template <typename TClip>
  static TClip* ClipOf(TPDFSinkClip Token) {
    return static_cast<TClip*>(Token.FHandle);
  }
};

}  // namespace pdf

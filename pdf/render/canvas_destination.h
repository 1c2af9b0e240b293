// The raster canvas set up for what it draws on: the pixels of a surface, a
// Windows or enhanced metafile, an EMF+ file, a device context, a vector
// target such as an EPS page, or an HTML5 script; with the sink that draws
// on it. The interpreter hands the sink its content in device space; how
// the canvas meets its destination is decided here, not by the interpreter.
#pragma once

#include <cstdint>
#include <optional>

#include "pdf/graphics/glyph_mask_cache.h"
#include "pdf/graphics/picasso.h"
#include "pdf/render/band_images.h"
#include "pdf/render/canvas_sink.h"
#include "platform/drawing/gdi.h"
#include "platform/drawing/metafile.h"
#include "platform/runtime/stream.h"

namespace pdf {

enum class TPDFCanvasKind { ckSurface, ckMetafile, ckEMFPlus, ckDeviceContext, ckVectorTarget, ckHTML5 };

// What a canvas draws on, none of it owned.
struct TPDFCanvasTarget {
  TPDFCanvasKind Kind = TPDFCanvasKind::ckSurface;
  TGDIPlusSettings Settings;
  // A surface or a device context drawn by the cairo model (the cairo
  // destinations), whatever the settings' model.
  bool CairoModel = false;
  // The device's size in device units, and the page's height in points.
  int32_t Width = 0;
  int32_t Height = 0;
  double PageHeight = 0;
  // The surface's pixels (ckSurface).
  cairo_surface_t* Surface = nullptr;
  // The metafile recorded afresh (ckMetafile), enhanced or not, on a white page.
  platform::TMetafile* Metafile = nullptr;
  bool Enhanced = false;
  // Where the EMF+ file or the HTML5 script is written.
  platform::TStream* Stream = nullptr;
  // The device context (ckDeviceContext) or vector target (ckVectorTarget).
  platform::DeviceContext* Context = nullptr;
  // The page of a device context or vector target is painted white first,
  // its top-left corner at (Left, Top) device units: that also gives a
  // document its bounding box.
  bool ErasePage = false;
  int32_t Left = 0;
  int32_t Top = 0;
};

class TPDFCanvasDestination {
 public:
  // Glyph masks go to GlyphMasks when given; with BandImages the canvas
  // draws one band of a page.
  TPDFCanvasDestination(const TPDFCanvasTarget& Target, TPDFGlyphMaskCache* GlyphMasks, TPDFBandImages* BandImages);
  TPDFCanvasDestination(const TPDFCanvasDestination&) = delete;
  TPDFCanvasDestination& operator=(const TPDFCanvasDestination&) = delete;

  TPDFContentSink& Sink() { return FSink; }
  // Completes what was drawn once the content is interpreted: an HTML5
  // script gets its canvas element. The rest completes when this goes.
  void Finish();

 private:
  // The model the target or its settings choose, drawing on Surface (null:
  // the canvas's own target).
  void UseModel(platform::TCanvas* Surface);
  // Paints the page white on the vector target.
  void ErasePage();

  TPDFCanvasTarget FTarget;
  // The canvases the raster canvas draws through outlive it; a metafile
  // canvas completes its file when it goes.
  std::optional<platform::TCanvas> FSurface;
  std::optional<platform::TMetafileCanvas> FMetafile;
  TPDFPicasso FCanvas;
  TPDFCanvasSink FSink;
};

}  // namespace pdf

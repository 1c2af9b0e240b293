// The inside of a device context, shared by the plain drawing functions and
// the graphics objects that draw on a canvas's pixels.
#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/codecs/cairo_pixels.h"
#include "platform/drawing/gdi.h"

namespace platform {

class TMetafileRecorder;
struct PathData;

class DeviceContext : public std::enable_shared_from_this<DeviceContext> {
 public:
  enum class OpKind { Move, Line, Curve, Close };
  struct Op {
    OpKind Kind;
    TPoint P[3];
  };

  // Null for a memory context and after the canvas is gone.
  TCanvas* Owner = nullptr;
  // The working pixels; null for a memory context. A document page (an EPS
  // page) has a vector surface instead, with no pixels and no owner.
  SurfacePtr Surface;
  // Device units of a vector surface, which clips that cairo cannot hold
  // are rasterised to; 0 for pixel surfaces.
  int32_t VectorWidth = 0;
  int32_t VectorHeight = 0;
  // A cairo context that a caller holds (TCairoTarget): graphics objects draw
  // through it, onto its current target, which Surface then is.
  ContextPtr Cairo;
  // A metafile canvas's context records its drawing here and has no pixels.
  std::shared_ptr<TMetafileRecorder> Recorder;

  // Polygons of the shape calls fill every area their outline winds round
  // instead of alternate areas.
  bool WindingFill = false;

  bool Building = false;  // between BeginPath and EndPath
  bool Ended = false;     // an ended path waits to be painted
  std::vector<Op> Path;
  TPoint Current;

  // The working pixels may differ from the owner's bitmap while a graphics
  // object lives on them or once something was painted since the last flush.
  int32_t LiveGraphics = 0;
  bool Dirty = false;

  // Writes the working pixels into the owner's bitmap when they may differ.
  void Flush();
};

// Records Path as a metafile context paints it: filled with the canvas's
// brush by the winding or the alternate rule, outlined with its pen.
void RecordPaint(const DeviceContext& DC, const PathData& Path, bool Fill, bool Stroke, bool Winding);

}  // namespace platform

// The inside of a device context, shared by the plain drawing functions and
// the graphics objects that draw on a canvas's pixels.
#pragma once

#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/cairo_pixels.h"
#include "platform/gdi.h"

namespace platform {

class DeviceContext : public std::enable_shared_from_this<DeviceContext> {
 public:
  enum class OpKind { Move, Line, Curve, Close };
  struct Op {
    OpKind Kind;
    TPoint P[3];
  };

  // Null for a memory context and after the canvas is gone.
  TCanvas* Owner = nullptr;
  // The working pixels; null for a memory context.
  SurfacePtr Surface;

  bool Building = false;  // between BeginPath and EndPath
  bool Ended = false;     // an ended path waits to be painted
  std::vector<Op> Path;
  TPoint Current;

  // Writes the working pixels into the owner's bitmap.
  void Flush();
};

}  // namespace platform

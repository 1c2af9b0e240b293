// A device context over a cairo context that the caller holds: a page is
// drawn through the caller's own context onto whatever it draws on (an
// image in memory, a window, a document page), in that context's device
// units.
#pragma once

#include <cairo.h>

#include <memory>

#include "platform/drawing/gdi.h"

namespace platform {

class TCairoTarget {
 public:
  // Context is referenced, not copied, and must not be drawn on by the
  // caller while a graphics object made on Handle() lives. Null gives a
  // context on which every drawing fails.
  explicit TCairoTarget(cairo_t* Context);
  ~TCairoTarget();
  TCairoTarget(const TCairoTarget&) = delete;
  TCairoTarget& operator=(const TCairoTarget&) = delete;

  // The device context for the drawing functions and GdipCreateFromHDC. A
  // graphics object made on it draws in the device space of the context's
  // target: the context's own transformation and clip are not applied, and
  // its state is as the caller left it once the graphics object is deleted.
  // A target that is not an image is a vector target (shapes stay shapes)
  // whose extent is what the context's clip lets it draw on.
  DeviceContext* Handle() const { return FContext.get(); }

 private:
  std::shared_ptr<DeviceContext> FContext;
};

}  // namespace platform

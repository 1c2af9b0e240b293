#include "platform/drawing/cairo_target.h"

#include <algorithm>
#include <cmath>

#include "platform/codecs/cairo_pixels.h"
#include "platform/drawing/device_context.h"

namespace platform {

namespace {

// A device extent within what a surface can address.
int32_t ExtentSide(double Far) {
  if (!std::isfinite(Far)) return kMaxSurfaceSide;
  return static_cast<int32_t>(std::clamp(std::ceil(Far), 1.0, static_cast<double>(kMaxSurfaceSide)));
}

}  // namespace

TCairoTarget::TCairoTarget(cairo_t* Context) : FContext(std::make_shared<DeviceContext>()) {
  if (Context == nullptr) return;
  FContext->Cairo.reset(cairo_reference(Context));
  cairo_surface_t* target = cairo_get_group_target(Context);
  FContext->Surface.reset(cairo_surface_reference(target));
  if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) return;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  cairo_save(Context);
  cairo_identity_matrix(Context);
  cairo_clip_extents(Context, &x0, &y0, &x1, &y1);
  cairo_restore(Context);
  // Clips kept as masks cover the extent: an unbounded target gets one
  // within a bitmap's bounds.
  FContext->VectorWidth = ExtentSide(x1);
  FContext->VectorHeight = std::min(
      ExtentSide(y1), static_cast<int32_t>(kMaxBitmapPixels / static_cast<uint64_t>(FContext->VectorWidth)));
}

TCairoTarget::~TCairoTarget() = default;

}  // namespace platform

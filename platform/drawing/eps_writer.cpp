/*
 * Produces an EPS document by letting cairo's PostScript surface stream into FPending while
 * callers draw through a DeviceContext. StartDocument sets up the surface, and FinishDocument
 * moves the collected bytes to FDocument if cairo reports success. Drop ends any open document, on
 * restart and destruction too.
 */
#include "platform/drawing/eps_writer.h"

#include <cairo-ps.h>

#include <cmath>

#include "platform/codecs/bitmap.h"
#include "platform/codecs/cairo_pixels.h"
#include "platform/drawing/device_context.h"

namespace platform {

namespace {

// Cairo calls this repeatedly as output is produced, so it appends.
cairo_status_t AppendBytes(void* Closure, const unsigned char* Data, unsigned int Length) {
  static_cast<std::string*>(Closure)->append(reinterpret_cast<const char*>(Data), Length);
  return CAIRO_STATUS_SUCCESS;
}

bool SideFits(double Points) { return std::isfinite(Points) && Points > 0 && Points <= kMaxEPSSide; }

}  // namespace

EPSWriter::EPSWriter() = default;

EPSWriter::~EPSWriter() { Drop(); }

void EPSWriter::Drop() {
  // Finishing flushes into FPending, which must still be alive then.
  if (FContext && FContext->Surface) cairo_surface_finish(FContext->Surface.get());
  // The context is shared and may outlive this reset; the finished surface no longer writes to
  // FPending.
  FContext.reset();
  FPending.clear();
}

bool EPSWriter::StartDocument(double Width, double Height, double UnitsPerPoint, std::string& Error) {
  Drop();
  FDocument.clear();
  // Partial units round up: 10.25 points at 10 units per point give 103.
  const double deviceW = std::ceil(Width * UnitsPerPoint), deviceH = std::ceil(Height * UnitsPerPoint);
  if (!SideFits(Width) || !SideFits(Height) || !std::isfinite(UnitsPerPoint) || UnitsPerPoint <= 0 ||
      deviceW > kMaxSurfaceSide || deviceH > kMaxSurfaceSide ||
      deviceW * deviceH > static_cast<double>(kMaxBitmapPixels)) {
    Error = "Page size not supported by EPS";
    return false;
  }
  SurfacePtr surface(cairo_ps_surface_create_for_stream(AppendBytes, &FPending, Width, Height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    Error = "Cannot start the EPS writer";
    return false;
  }
  cairo_ps_surface_set_eps(surface.get(), 1);
  // Drawing happens in device units: at 20 per point the scale is 0.05, and the fallback
  // resolution is 1440 per inch.
  cairo_surface_set_device_scale(surface.get(), 1 / UnitsPerPoint, 1 / UnitsPerPoint);
  // What must be rasterised is rasterised at the drawing's own resolution.
  cairo_surface_set_fallback_resolution(surface.get(), 72 * UnitsPerPoint, 72 * UnitsPerPoint);
  FContext = std::make_shared<DeviceContext>();
  FContext->Surface = std::move(surface);
  FContext->VectorWidth = static_cast<int32_t>(deviceW);
  FContext->VectorHeight = static_cast<int32_t>(deviceH);
  return true;
}

bool EPSWriter::FinishDocument(std::string& Error) {
  if (!FContext) {
    Error = "No EPS document was started";
    return false;
  }
  cairo_surface_t* surface = FContext->Surface.get();
  // The last output arrives only on finishing, so status and bytes are checked afterwards.
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && !FPending.empty();
  // Must precede Drop, which clears FPending.
  if (ok) FDocument = std::move(FPending);
  Drop();
  if (!ok) Error = "EPS writing failed";
  return ok;
}

}  // namespace platform

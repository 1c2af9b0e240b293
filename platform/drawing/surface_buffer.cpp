#include "platform/drawing/surface_buffer.h"

#include <cstdlib>

#include "platform/runtime/huge_pages.h"

namespace platform {

void TSurfaceBuffer::TFree::operator()(unsigned char* Pixels) const { std::free(Pixels); }

SurfacePtr TSurfaceBuffer::Overwritable(int32_t Width, int32_t Height) {
  SurfacePtr probe;
  if (Width < 1 || Height < 1 || Width > kMaxSurfaceSide || Height > kMaxSurfaceSide ||
      static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height) > kMaxBitmapPixels)
    return probe;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, Width);
  if (stride <= 0) return probe;
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(Height);
  if (bytes > FBytes) {
    FPixels.reset();
    FBytes = 0;
    FPixels.reset(static_cast<unsigned char*>(std::malloc(bytes)));
    if (!FPixels) return probe;
    FBytes = bytes;
    AdviseHugePages(FPixels.get(), bytes);
  }
  SurfacePtr surface(cairo_image_surface_create_for_data(FPixels.get(), CAIRO_FORMAT_ARGB32, Width, Height, stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) surface.reset();
  return surface;
}

}  // namespace platform

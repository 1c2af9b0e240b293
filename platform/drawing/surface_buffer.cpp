#include "platform/drawing/surface_buffer.h"

#include <cstdlib>

#include "platform/runtime/huge_pages.h"

namespace platform {

void TSurfaceBuffer::TFree::operator()(unsigned char* Pixels) const { std::free(Pixels); }

SurfacePtr TSurfaceBuffer::Overwritable(int32_t Width, int32_t Height) {
  SurfacePtr Probe;
  if (Width < 1 || Height < 1 || Width > kMaxSurfaceSide || Height > kMaxSurfaceSide ||
      static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height) > kMaxBitmapPixels)
    return Probe;
  const int Stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, Width);
  if (Stride <= 0) return Probe;
  const size_t Bytes = static_cast<size_t>(Stride) * static_cast<size_t>(Height);
  if (Bytes > FBytes) {
    FPixels.reset();
    FBytes = 0;
    FPixels.reset(static_cast<unsigned char*>(std::malloc(Bytes)));
    if (!FPixels) return Probe;
    FBytes = Bytes;
    AdviseHugePages(FPixels.get(), Bytes);
  }
  SurfacePtr Surface(cairo_image_surface_create_for_data(FPixels.get(), CAIRO_FORMAT_ARGB32, Width, Height, Stride));
  if (cairo_surface_status(Surface.get()) != CAIRO_STATUS_SUCCESS) Surface.reset();
  return Surface;
}

}  // namespace platform

/*
 * Lends out cairo surfaces over one mapped block that grows when a request exceeds it and is never
 * shrunk by a smaller one.
 */
#include "platform/drawing/surface_buffer.h"

#include "platform/runtime/huge_pages.h"

namespace platform {

bool TSurfaceBuffer::TBlock::Reset(size_t Bytes) {
  // The old block goes before the new one is mapped, so the two never take memory together and the
  // old pixels are lost.
  UnmapBlock(FPixels, FBytes);
  FPixels = Bytes > 0 ? static_cast<unsigned char*>(MapBlock(Bytes)) : nullptr;
  // A failed mapping records 0 bytes, so the next request tries again.
  FBytes = FPixels != nullptr ? Bytes : 0;
  return FPixels != nullptr || Bytes == 0;
}

SurfacePtr TSurfaceBuffer::Overwritable(int32_t Width, int32_t Height) {
  SurfacePtr probe;
  if (Width < 1 || Height < 1 || Width > kMaxSurfaceSide || Height > kMaxSurfaceSide ||
      static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height) > kMaxBitmapPixels)
    return probe;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, Width);
  if (stride <= 0) return probe;
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(Height);
  // On huge pages from the first band on: a band is written whole at once.
  if (bytes > FBlock.Bytes() && !FBlock.Reset(bytes)) return probe;
  // The surface only borrows the block, which a later, larger request unmaps.
  SurfacePtr surface(cairo_image_surface_create_for_data(FBlock.Pixels(), CAIRO_FORMAT_ARGB32, Width, Height, stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) surface.reset();
  return surface;
}

}  // namespace platform

/*
 * Keeps one drawing's pixels, first as a cairo surface, then as a bitmap. Reset must precede each
 * drawing, since Make leaves an earlier bitmap in place; Bitmap releases the surface.
 */
#include "pdf/render/page_surface.h"

namespace pdf {

void TPDFPageSurface::Reset(platform::TPixelFormat Format) {
  FSurface.reset();
  FBitmap = platform::Bitmap();
  FBitmapMade = false;
  FFormat = Format;
}

bool TPDFPageSurface::Make(int32_t W, int32_t H, bool White, std::string& Error) {
  FSurface.reset();
  if (!platform::CheckBitmapSize(W, H, Error)) return false;
  // Buffer memory may hold old pixels, so only a white surface, filled below, uses it.
  if (White && FBuffer != nullptr) FSurface = FBuffer->Overwritable(W, H);
  if (FSurface == nullptr) FSurface = White ? platform::NewSurfaceToOverwrite(W, H) : platform::NewSurface(W, H);
  if (FSurface == nullptr) {
    Error = "Out of memory";
    return false;
  }
  // Opaque white, premultiplied.
  if (White) platform::FillSurface(FSurface.get(), 0xFFFFFFFFu);
  return true;
}

void TPDFPageSurface::StartAtRow(int32_t Top) {
  // With Top 256, page row 256 lands on surface row 0.
  cairo_surface_set_device_offset(FSurface.get(), 0, -static_cast<double>(Top));
}

const platform::Bitmap& TPDFPageSurface::Bitmap() {
  if (FBitmapMade) return FBitmap;
  // Set before converting, so a failed attempt is not repeated: later calls return the same
  // bitmap.
  FBitmapMade = true;
  std::string error;
  if (FSurface != nullptr && FBitmap.SetSize(cairo_image_surface_get_width(FSurface.get()),
                                             cairo_image_surface_get_height(FSurface.get()), FFormat, error))
    platform::SurfaceToBitmap(FSurface.get(), FBitmap);
  FSurface.reset();
  return FBitmap;
}

}  // namespace pdf

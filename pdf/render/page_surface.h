// The pixels of the bitmap destination: the one surface a page (opaque
// white) or a content source (transparent) is drawn on from the first fill,
// and the bitmap made from it once the drawing is done.
#pragma once

#include <cstdint>
#include <string>

#include "platform/codecs/bitmap.h"
#include "platform/codecs/cairo_pixels.h"
#include "platform/drawing/surface_buffer.h"

namespace pdf {

class TPDFPageSurface {
 public:
  // Memory the page's surface is drawn in, kept by the caller for the next
  // page (not owned); without it, every page gets memory of its own.
  void SetBuffer(platform::TSurfaceBuffer* Buffer) { FBuffer = Buffer; }
  // Forgets the last drawing's pixels; the next are read back in Format.
  void Reset(platform::TPixelFormat Format);
  // A surface of W x H pixels, cleared or, with White, opaque white (in the
  // buffer's memory then); false, with Error set, when none can be made.
  bool Make(int32_t W, int32_t H, bool White, std::string& Error);
  // The surface's first row is row Top of the page it is a band of.
  void StartAtRow(int32_t Top);
  // Null when nothing was drawn, and once Bitmap() took the pixels.
  cairo_surface_t* Surface() const { return FSurface.get(); }
  // The pixels as a bitmap in the format of the last Reset, made at the
  // first call; the surface is let go then, so that a page's pixels are
  // never held twice for longer than the copy.
  const platform::Bitmap& Bitmap();

 private:
  platform::SurfacePtr FSurface;
  platform::TSurfaceBuffer* FBuffer = nullptr;
  platform::TPixelFormat FFormat = platform::TPixelFormat::pf24bit;
  platform::Bitmap FBitmap;
  bool FBitmapMade = false;
};

}  // namespace pdf

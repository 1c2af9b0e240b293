// Pixel memory kept from one page's surface to the next: pages drawn one
// after another at a high resolution reuse memory that is already mapped,
// where a fresh block per page would fault in every one of its pages again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/codecs/cairo_pixels.h"

namespace platform {

class TSurfaceBuffer {
 public:
  // An ARGB32 surface of Width x Height over the buffer, grown when too
  // small, its pixels as the last surface left them (the caller writes every
  // one before it reads any). It must be destroyed before the next call and
  // before the buffer. Null on the sizes NewSurface refuses or without memory.
  SurfacePtr Overwritable(int32_t Width, int32_t Height);

 private:
  struct TFree {
    void operator()(unsigned char* Pixels) const;
  };
  std::unique_ptr<unsigned char, TFree> FPixels;
  size_t FBytes = 0;
};

}  // namespace platform

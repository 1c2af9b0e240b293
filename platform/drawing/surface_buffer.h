// Pixel memory kept from one page's surface to the next: pages drawn one
// after another at a high resolution reuse memory that is already mapped,
// where a fresh block per page would fault in every one of its pages again.
#pragma once

#include <cstddef>
#include <cstdint>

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
  // A block of MapBlock's, FBytes long.
  class TBlock {
   public:
    TBlock() = default;
    TBlock(const TBlock&) = delete;
    TBlock& operator=(const TBlock&) = delete;
    ~TBlock() { Reset(); }
    // Replaces the block by one of Bytes (none on 0); false without memory.
    bool Reset(size_t Bytes = 0);
    unsigned char* Pixels() const { return FPixels; }
    size_t Bytes() const { return FBytes; }

   private:
    unsigned char* FPixels = nullptr;
    size_t FBytes = 0;
  };
  TBlock FBlock;
};

}  // namespace platform

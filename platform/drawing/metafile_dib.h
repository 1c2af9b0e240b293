// Pictures of the metafile recorders as device-independent bitmaps.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace platform {

struct TDibPixels {
  int32_t Width = 0;
  int32_t Height = 0;
  // 32 bits with premultiplied alpha when any pixel is less than opaque,
  // else 24 bits.
  bool Alpha = false;
  std::string Info;  // the 40-byte info header
  std::string Bits;  // bottom-up rows, each a multiple of four bytes
};

// False for a surface that is not ARGB32, is empty, or holds more than
// kMaxRecordedPixels pixels.
bool MakeDib(cairo_surface_t* Pixels, TDibPixels& Dib);

// Turns a 32-bit picture into the 24-bit one it shows on white.
void LayOnWhite(TDibPixels& Dib);

// The picture as a PNG file with its alpha; false as MakeDib is.
bool PngPixels(cairo_surface_t* Pixels, std::string& Png);

}  // namespace platform

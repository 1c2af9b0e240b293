// Cairo image surfaces of the drawing layer: size bounds, coordinate bounds,
// and the conversion between bitmaps and premultiplied 32-bit surfaces.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/codecs/bitmap.h"

namespace platform {

class PackedPicture;

// Cairo cannot address a surface side above this.
inline constexpr int32_t kMaxSurfaceSide = 32767;
// Cairo keeps coordinates in 24.8 fixed point; points are pulled inside this
// range before cairo sees them.
inline constexpr double kMaxCoordinate = 4194304.0;

struct SurfaceDeleter {
  void operator()(cairo_surface_t* Surface) const { cairo_surface_destroy(Surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct PatternDeleter {
  void operator()(cairo_pattern_t* Pattern) const { cairo_pattern_destroy(Pattern); }
};
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

struct ContextDeleter {
  void operator()(cairo_t* Context) const { cairo_destroy(Context); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// A cleared (transparent) ARGB32 surface; null when a side is not within 1 ..
// kMaxSurfaceSide, the pixel count is above kMaxBitmapPixels or cairo fails.
SurfacePtr NewSurface(int32_t Width, int32_t Height);
// The same, for a caller that writes every pixel before it reads any: a large
// surface's pixels are left as the memory holds them.
SurfacePtr NewSurfaceToOverwrite(int32_t Width, int32_t Height);
// The same in Format (of one byte a pixel, say).
SurfacePtr NewSurfaceToOverwrite(cairo_format_t Format, int32_t Width, int32_t Height);
// A copy of the surface (its own pixels).
SurfacePtr CopySurface(cairo_surface_t* Source);
// The bitmap's pixels, premultiplied; 24-bit and indexed bitmaps are opaque.
SurfacePtr SurfaceFromBitmap(const Bitmap& Source);
// The same surface over a 32-bit bitmap's own memory, its pixels
// premultiplied in place: a large picture is not held twice. The surface
// keeps the bitmap. Null for other bitmaps, which are left untouched, and
// without memory. Opaque, when given, tells whether every pixel was opaque.
SurfacePtr SurfaceTakingBitmap(Bitmap&& Source, bool* Opaque = nullptr);
// The pixels of a packed 24-bit picture (see PackedPicture), opaque, as
// SurfaceFromBitmap makes them of its bitmap, unpacked straight into the
// surface: the picture is never held whole at 24 bits beside it. Null for
// a kept bitmap, a size too large or without memory.
SurfacePtr SurfaceFromPacked(const PackedPicture& Source);
// A surface reading the memory of Source, a 32-bit bitmap whose every alpha
// is 255 (so its bytes are already premultiplied values), kept alive by the
// surface: a picture its decoder keeps is then drawn without a copy. The
// surface is only ever a source, so the pixels are never written. Null for
// other bitmaps and without memory.
SurfacePtr SurfaceSharingOpaqueBitmap(std::shared_ptr<const Bitmap> Source);
// A surface drawing into the memory of Pixels, a 32-bit bitmap, which must
// outlive it: a picture drawn for a bitmap is then not held twice. Its
// pixels are the surface's premultiplied values until SurfaceRowsToBitmap.
// Null for any other bitmap.
SurfacePtr SurfaceOnBitmap(Bitmap& Pixels);
// Turns the premultiplied values a surface of SurfaceOnBitmap left in Pixels
// into the bytes SurfaceToBitmap writes into a bitmap of Format (24 or 32
// bits), in place. False, nothing changed, for any other format.
bool SurfaceRowsToBitmap(Bitmap& Pixels, TPixelFormat Format);
// The pixels of a 24-bit BMP file whose Layout was read, straight from the
// file, as SurfaceFromBitmap would make them after Bitmap::LoadFromBMP; null
// for another depth or a size too large.
SurfacePtr SurfaceFromBMP24(std::string_view Data, const BMPLayout& Layout);
// Writes the surface into Target, which must already have the surface's size:
// 32 bits get straight alpha, 24 bits the colour alone; other formats are left.
void SurfaceToBitmap(cairo_surface_t* Source, Bitmap& Target);
// The BMP file that SurfaceToBitmap into a 24-bit bitmap and Bitmap::SaveToBMP
// make of the surface, written from its rows with no bitmap in between.
std::string SurfaceToBMP24(cairo_surface_t* Source, int32_t XPelsPerMeter, int32_t YPelsPerMeter);
// True when any pixel is less than opaque.
bool SurfaceHasAlpha(cairo_surface_t* Surface);
// True when any pixel is more than fully transparent.
bool SurfaceHasPaint(cairo_surface_t* Surface);
// Sets every pixel to the premultiplied value Value.
void FillSurface(cairo_surface_t* Surface, uint32_t Value);
// Row Y of the surface as straight R, G, B bytes (three per pixel, alpha
// left out) into Out, which holds the surface's width times three bytes.
void SurfaceRowToRGB(cairo_surface_t* Source, int32_t Y, uint8_t* Out);

// NaN becomes 0; values are pulled into +-kMaxCoordinate.
double ClampCoordinate(double Value);

// Reads and writes one pixel of an ARGB32 surface as straight colour values.
struct StraightPixel {
  uint8_t R = 0, G = 0, B = 0, A = 0;
};
// Inline: the pixel loops of the drawing layer call them once per pixel.
inline StraightPixel ReadStraight(uint32_t Premultiplied) {
  StraightPixel p;
  p.A = static_cast<uint8_t>(Premultiplied >> 24);
  if (p.A == 0) return p;
  auto un = [&](int Shift) {
    const uint32_t c = (Premultiplied >> Shift) & 0xFF;
    if (p.A == 255) return static_cast<uint8_t>(c);
    const uint32_t v = (c * 255 + p.A / 2) / p.A;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
  };
  p.R = un(16);
  p.G = un(8);
  p.B = un(0);
  return p;
}

inline uint32_t WritePremultiplied(StraightPixel P) {
  auto pre = [&](uint8_t C) { return static_cast<uint32_t>((C * P.A + 127) / 255); };
  return (static_cast<uint32_t>(P.A) << 24) | (pre(P.R) << 16) | (pre(P.G) << 8) | pre(P.B);
}

}  // namespace platform

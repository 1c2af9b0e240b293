/*
 * Moves pixels between bitmaps, whose colours are straight, and 32-bit cairo image surfaces, whose
 * colours are premultiplied by alpha. New surfaces come from one bounded allocator, and a null
 * result from it is passed on by the copy and the bitmap conversion. Pixels are reached directly
 * in the surface's memory, so cairo is flushed before an access and told of the change after a
 * write. The two pixel converters at the end do the colour arithmetic for both directions.
 */
#include "platform/cairo_pixels.h"

#include <cmath>
#include <cstring>

namespace platform {

namespace {

uint32_t* Row(cairo_surface_t* Surface, int32_t Y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(Surface) +
                                     static_cast<size_t>(Y) * static_cast<size_t>(cairo_image_surface_get_stride(Surface)));
}

// Adding 127 before the division rounds to the nearest value: 200 at alpha 128 gives 25727 / 255 =
// 100.
uint8_t Premultiply(uint8_t C, uint8_t A) { return static_cast<uint8_t>((C * A + 127) / 255); }

}  // namespace

SurfacePtr NewSurface(int32_t Width, int32_t Height) {
  if (Width < 1 || Height < 1 || Width > kMaxSurfaceSide || Height > kMaxSurfaceSide) return nullptr;
  // Multiplied in 64 bits, so the product cannot wrap before it is compared.
  if (static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height) > kMaxBitmapPixels) return nullptr;
  SurfacePtr Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height));
  // Cairo reports a failed creation through the surface's status, not by a null pointer.
  if (cairo_surface_status(Surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return Surface;
}

SurfacePtr CopySurface(cairo_surface_t* Source) {
  const int32_t W = cairo_image_surface_get_width(Source);
  const int32_t H = cairo_image_surface_get_height(Source);
  SurfacePtr Copy = NewSurface(W, H);
  if (!Copy) return nullptr;
  cairo_surface_flush(Source);
  cairo_surface_flush(Copy.get());
  // Copied row by row, since each surface has its own stride; Source must hold 4 bytes a pixel.
  for (int32_t Y = 0; Y < H; ++Y) std::memcpy(Row(Copy.get(), Y), Row(Source, Y), static_cast<size_t>(W) * 4);
  cairo_surface_mark_dirty(Copy.get());
  return Copy;
}

SurfacePtr SurfaceFromBitmap(const Bitmap& Source) {
  SurfacePtr Surface = NewSurface(Source.Width(), Source.Height());
  if (!Surface) return nullptr;
  cairo_surface_flush(Surface.get());
  const int Bits = Source.BitsPerPixel();
  for (int32_t Y = 0; Y < Source.Height(); ++Y) {
    uint32_t* Out = Row(Surface.get(), Y);
    const uint8_t* In = Source.ScanLine(Y);
    for (int32_t X = 0; X < Source.Width(); ++X) {
      StraightPixel P{0, 0, 0, 255};
      // From 24 bits up the bytes lie blue, green, red and, at 32 bits, straight alpha; lower
      // depths go through the colour lookup and come out opaque.
      if (Bits >= 24) {
        const uint8_t* Q = In + static_cast<size_t>(X) * static_cast<size_t>(Bits / 8);
        P = {Q[2], Q[1], Q[0], Bits == 32 ? Q[3] : uint8_t{255}};
      } else {
        const TColor C = Source.Pixel(X, Y);
        P = {GetRValue(C), GetGValue(C), GetBValue(C), 255};
      }
      Out[X] = WritePremultiplied(P);
    }
  }
  cairo_surface_mark_dirty(Surface.get());
  return Surface;
}

// Target must already have the surface's size and at least 24 bits, otherwise it stays as it was.
// A 24-bit target loses the alpha without blending: red 128 at alpha 128 becomes full red 255.
void SurfaceToBitmap(cairo_surface_t* Source, Bitmap& Target) {
  const int Bits = Target.BitsPerPixel();
  if (Bits < 24 || cairo_image_surface_get_width(Source) != Target.Width() ||
      cairo_image_surface_get_height(Source) != Target.Height())
    return;
  cairo_surface_flush(Source);
  for (int32_t Y = 0; Y < Target.Height(); ++Y) {
    const uint32_t* In = Row(Source, Y);
    uint8_t* Out = Target.ScanLine(Y);
    for (int32_t X = 0; X < Target.Width(); ++X) {
      const StraightPixel P = ReadStraight(In[X]);
      uint8_t* Q = Out + static_cast<size_t>(X) * static_cast<size_t>(Bits / 8);
      Q[0] = P.B;
      Q[1] = P.G;
      Q[2] = P.R;
      if (Bits == 32) Q[3] = P.A;
    }
  }
}

bool SurfaceHasAlpha(cairo_surface_t* Surface) {
  cairo_surface_flush(Surface);
  const int32_t W = cairo_image_surface_get_width(Surface);
  for (int32_t Y = 0; Y < cairo_image_surface_get_height(Surface); ++Y) {
    const uint32_t* In = Row(Surface, Y);
    for (int32_t X = 0; X < W; ++X)
      if ((In[X] >> 24) != 0xFF) return true;
  }
  return false;
}

double ClampCoordinate(double Value) {
  // Tested first because NaN fails both comparisons below and would pass through; infinities end
  // at the bounds.
  if (std::isnan(Value)) return 0;
  if (Value > kMaxCoordinate) return kMaxCoordinate;
  if (Value < -kMaxCoordinate) return -kMaxCoordinate;
  return Value;
}

StraightPixel ReadStraight(uint32_t Premultiplied) {
  StraightPixel P;
  P.A = static_cast<uint8_t>(Premultiplied >> 24);
  // Nothing to divide by at alpha 0.
  if (P.A == 0) return P;
  auto Un = [&](int Shift) {
    const uint32_t C = (Premultiplied >> Shift) & 0xFF;
    // Rounded to nearest, yet low alpha loses precision: 200 stored as 100 at alpha 128 reads back
    // as 199.
    const uint32_t V = (C * 255 + P.A / 2) / P.A;
    // A colour byte above its alpha would give more than 255 and wrap in the cast.
    return static_cast<uint8_t>(V > 255 ? 255 : V);
  };
  P.R = Un(16);
  P.G = Un(8);
  P.B = Un(0);
  return P;
}

uint32_t WritePremultiplied(StraightPixel P) {
  return (static_cast<uint32_t>(P.A) << 24) | (static_cast<uint32_t>(Premultiply(P.R, P.A)) << 16) |
         (static_cast<uint32_t>(Premultiply(P.G, P.A)) << 8) | Premultiply(P.B, P.A);
}

}  // namespace platform

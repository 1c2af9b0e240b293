#include "platform/drawing/metafile_dib.h"

#include <algorithm>
#include <cstring>

#include "platform/codecs/cairo_pixels.h"
#include "platform/codecs/png_codec.h"
#include "platform/drawing/metafile_recorder.h"
#include "platform/drawing/record_bytes.h"

namespace platform {

namespace {

bool Usable(cairo_surface_t* Pixels) {
  if (Pixels == nullptr || cairo_surface_get_type(Pixels) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(Pixels) != CAIRO_FORMAT_ARGB32)
    return false;
  const int64_t W = cairo_image_surface_get_width(Pixels), H = cairo_image_surface_get_height(Pixels);
  return W > 0 && H > 0 && static_cast<uint64_t>(W * H) <= kMaxRecordedPixels;
}

uint32_t PixelAt(cairo_surface_t* Pixels, int32_t X, int32_t Y) {
  const uint8_t* Row = cairo_image_surface_get_data(Pixels) + static_cast<size_t>(Y) * cairo_image_surface_get_stride(Pixels);
  uint32_t P;
  std::memcpy(&P, Row + static_cast<size_t>(X) * 4, 4);
  return P;
}

// The 40-byte info header of bottom-up, uncompressed rows at 96 pixels per inch.
std::string InfoHeader(int32_t Width, int32_t Height, uint16_t Bits, size_t ImageSize) {
  TRecordBytes I;
  I.U32(40).I32(Width).I32(Height).U16(1).U16(Bits).U32(0).U32(static_cast<uint32_t>(ImageSize));
  I.I32(3780).I32(3780).U32(0).U32(0);
  return I.Take();
}

}  // namespace

bool MakeDib(cairo_surface_t* Pixels, TDibPixels& Dib) {
  if (!Usable(Pixels)) return false;
  cairo_surface_flush(Pixels);
  const int32_t W = cairo_image_surface_get_width(Pixels), H = cairo_image_surface_get_height(Pixels);
  bool Alpha = false;
  for (int32_t Y = 0; Y < H && !Alpha; ++Y)
    for (int32_t X = 0; X < W && !Alpha; ++X) Alpha = (PixelAt(Pixels, X, Y) >> 24) != 0xFF;
  const size_t Stride = Alpha ? static_cast<size_t>(W) * 4 : (static_cast<size_t>(W) * 3 + 3) & ~size_t{3};
  Dib.Width = W;
  Dib.Height = H;
  Dib.Alpha = Alpha;
  Dib.Bits.assign(Stride * static_cast<size_t>(H), '\0');
  for (int32_t Y = 0; Y < H; ++Y) {
    char* Out = Dib.Bits.data() + static_cast<size_t>(H - 1 - Y) * Stride;
    for (int32_t X = 0; X < W; ++X) {
      const uint32_t P = PixelAt(Pixels, X, Y);
      *Out++ = static_cast<char>(P & 0xFF);
      *Out++ = static_cast<char>((P >> 8) & 0xFF);
      *Out++ = static_cast<char>((P >> 16) & 0xFF);
      if (Alpha) *Out++ = static_cast<char>(P >> 24);
    }
  }
  Dib.Info = InfoHeader(W, H, Alpha ? 32 : 24, Dib.Bits.size());
  return true;
}

void LayOnWhite(TDibPixels& Dib) {
  if (!Dib.Alpha) return;
  const size_t Stride = (static_cast<size_t>(Dib.Width) * 3 + 3) & ~size_t{3};
  std::string Bits(Stride * static_cast<size_t>(Dib.Height), '\0');
  const auto* In = reinterpret_cast<const uint8_t*>(Dib.Bits.data());
  for (int32_t Y = 0; Y < Dib.Height; ++Y) {
    char* Out = Bits.data() + static_cast<size_t>(Y) * Stride;
    for (int32_t X = 0; X < Dib.Width; ++X, In += 4) {
      // Premultiplied colour over white adds the white the pixel lets through.
      for (int C = 0; C < 3; ++C) *Out++ = static_cast<char>(std::min(In[C] + (255 - In[3]), 255));
    }
  }
  Dib.Bits = std::move(Bits);
  Dib.Alpha = false;
  Dib.Info = InfoHeader(Dib.Width, Dib.Height, 24, Dib.Bits.size());
}

bool PngPixels(cairo_surface_t* Pixels, std::string& Png) {
  if (!Usable(Pixels)) return false;
  cairo_surface_flush(Pixels);
  Bitmap Straight;
  std::string Error;
  if (!Straight.SetSize(cairo_image_surface_get_width(Pixels), cairo_image_surface_get_height(Pixels),
                        TPixelFormat::pf32bit, Error))
    return false;
  SurfaceToBitmap(Pixels, Straight);
  return EncodePNG(Straight, Png, Error);
}

}  // namespace platform

/*
 * Turns ARGB32 cairo surfaces into bottom-up bitmap rows with a matching info header, or into PNG
 * data. MakeDib picks 24 or 32 bits by looking at the pixels, and LayOnWhite can then take a
 * 32-bit result down to 24. Info states the size and depth of Bits, so the code that replaces one
 * rebuilds the other. A surface is checked and flushed before its pixels are read.
 */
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
  // The type is asked first: size, format and data calls mean something only for an image surface.
  if (Pixels == nullptr || cairo_surface_get_type(Pixels) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(Pixels) != CAIRO_FORMAT_ARGB32)
    return false;
  const int64_t w = cairo_image_surface_get_width(Pixels), h = cairo_image_surface_get_height(Pixels);
  return w > 0 && h > 0 && static_cast<uint64_t>(w * h) <= kMaxRecordedPixels;
}

// Steps by the surface's own stride and reads a native-endian word with alpha in its top byte. The
// caller keeps X and Y in range.
uint32_t PixelAt(cairo_surface_t* Pixels, int32_t X, int32_t Y) {
  const uint8_t* row = cairo_image_surface_get_data(Pixels) +
                       static_cast<size_t>(Y) * cairo_image_surface_get_stride(Pixels);
  uint32_t p;
  std::memcpy(&p, row + static_cast<size_t>(X) * 4, 4);
  return p;
}

// The 40-byte info header of bottom-up, uncompressed rows at 96 pixels per inch.
std::string InfoHeader(int32_t Width, int32_t Height, uint16_t Bits, size_t ImageSize) {
  TRecordBytes i;
  i.U32(40).I32(Width).I32(Height).U16(1).U16(Bits).U32(0).U32(static_cast<uint32_t>(ImageSize));
  i.I32(3780).I32(3780).U32(0).U32(0);
  return i.Take();
}

}  // namespace

bool MakeDib(cairo_surface_t* Pixels, TDibPixels& Dib) {
  if (!Usable(Pixels)) return false;
  cairo_surface_flush(Pixels);
  const int32_t w = cairo_image_surface_get_width(Pixels), h = cairo_image_surface_get_height(Pixels);
  bool alpha = false;
  for (int32_t y = 0; y < h && !alpha; ++y)
    for (int32_t x = 0; x < w && !alpha; ++x) alpha = (PixelAt(Pixels, x, y) >> 24) != 0xFF;
  // Rows are padded to four bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3) & ~3 gives 16.
  const size_t stride = alpha ? static_cast<size_t>(w) * 4 : (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  Dib.Width = w;
  Dib.Height = h;
  Dib.Alpha = alpha;
  Dib.Bits.assign(stride * static_cast<size_t>(h), '\0');
  for (int32_t y = 0; y < h; ++y) {
    // The top row goes last: with h = 3, row 0 starts at 2 * stride. Setting out afresh for each
    // row skips the padding.
    char* out = Dib.Bits.data() + static_cast<size_t>(h - 1 - y) * stride;
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = PixelAt(Pixels, x, y);
      *out++ = static_cast<char>(p & 0xFF);
      *out++ = static_cast<char>((p >> 8) & 0xFF);
      *out++ = static_cast<char>((p >> 16) & 0xFF);
      if (alpha) *out++ = static_cast<char>(p >> 24);
    }
  }
  Dib.Info = InfoHeader(w, h, alpha ? 32 : 24, Dib.Bits.size());
  return true;
}

void LayOnWhite(TDibPixels& Dib) {
  if (!Dib.Alpha) return;
  const size_t stride = (static_cast<size_t>(Dib.Width) * 3 + 3) & ~size_t{3};
  std::string bits(stride * static_cast<size_t>(Dib.Height), '\0');
  // 32-bit rows have no padding, so this pointer runs on from row to row without a reset.
  const auto* in = reinterpret_cast<const uint8_t*>(Dib.Bits.data());
  for (int32_t y = 0; y < Dib.Height; ++y) {
    char* out = bits.data() + static_cast<size_t>(y) * stride;
    // Red 128 with alpha 128 becomes 128 + 127 = 255, while its zero green and blue become 127.
    for (int32_t x = 0; x < Dib.Width; ++x, in += 4) {
      // Premultiplied colour over white adds the white the pixel lets through.
      for (int c = 0; c < 3; ++c) *out++ = static_cast<char>(std::min(in[c] + (255 - in[3]), 255));
    }
  }
  Dib.Bits = std::move(bits);
  Dib.Alpha = false;
  Dib.Info = InfoHeader(Dib.Width, Dib.Height, 24, Dib.Bits.size());
}

bool PngPixels(cairo_surface_t* Pixels, std::string& Png) {
  if (!Usable(Pixels)) return false;
  cairo_surface_flush(Pixels);
  Bitmap straight;
  std::string error;
  if (!straight.SetSize(cairo_image_surface_get_width(Pixels), cairo_image_surface_get_height(Pixels),
                        TPixelFormat::pf32bit, error))
    return false;
  SurfaceToBitmap(Pixels, straight);
  return EncodePNG(straight, Png, error);
}

}  // namespace platform

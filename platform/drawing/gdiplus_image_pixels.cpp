/*
 * Works on cairo image surfaces pixel by pixel through their raw bytes. One path copies a surface,
 * then takes each pixel out of premultiplied form, through the enabled key test and matrix, and
 * back, so the source stays unchanged. The other scans a mask for the box around its non-zero
 * bytes.
 */
#include "platform/drawing/gdiplus_image_pixels.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

bool InKey(const StraightPixel& P, GdipARGB Low, GdipARGB High) {
  // Both limits are inclusive, and alpha takes no part in the match.
  auto in = [](uint8_t V, GdipARGB L, GdipARGB H, int Shift) {
    return V >= ((L >> Shift) & 0xFF) && V <= ((H >> Shift) & 0xFF);
  };
  return in(P.R, Low, High, 16) && in(P.G, Low, High, 8) && in(P.B, Low, High, 0);
}

uint8_t ToByte(double V) {
  // Written as a negation so that NaN also gives 0 instead of reaching the cast.
  if (!(V > 0)) return 0;
  if (V >= 1) return 255;
  return static_cast<uint8_t>(std::nearbyint(V * 255));
}

StraightPixel Transform(const StraightPixel& P, const GdipColorMatrix& M) {
  const double in[5] = {P.R / 255.0, P.G / 255.0, P.B / 255.0, P.A / 255.0, 1.0};
  double out[4] = {};
  // Row 4 meets the constant 1.0, so it holds offsets: 0.5 there adds about 128 to a channel.
  // Column 4 is not read.
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 5; ++i) out[c] += in[i] * M.M[i][c];
  return {ToByte(out[0]), ToByte(out[1]), ToByte(out[2]), ToByte(out[3])};
}

}  // namespace

SurfacePtr AdjustedPixels(cairo_surface_t* Source, const GdiPlusImageAttributes& Attributes) {
  SurfacePtr copy = CopySurface(Source);
  if (!copy) return nullptr;
  cairo_surface_flush(copy.get());
  uint8_t* data = cairo_image_surface_get_data(copy.get());
  const int stride = cairo_image_surface_get_stride(copy.get());
  const int32_t w = cairo_image_surface_get_width(copy.get());
  for (int32_t y = 0; y < cairo_image_surface_get_height(copy.get()); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
    for (int32_t x = 0; x < w; ++x) {
      StraightPixel p = ReadStraight(row[x]);
      // A keyed pixel is reset but still passes through the matrix, whose offsets can change it
      // again.
      if (Attributes.KeyEnabled && InKey(p, Attributes.KeyLow, Attributes.KeyHigh)) p = {};
      if (Attributes.MatrixEnabled) p = Transform(p, Attributes.Matrix);
      row[x] = WritePremultiplied(p);
    }
  }
  cairo_surface_mark_dirty(copy.get());
  return copy;
}

void MaskBounds(cairo_surface_t* Mask, double& X0, double& Y0, double& X1, double& Y1) {
  cairo_surface_flush(Mask);
  const uint8_t* data = cairo_image_surface_get_data(Mask);
  const int stride = cairo_image_surface_get_stride(Mask);
  const int32_t w = cairo_image_surface_get_width(Mask), h = cairo_image_surface_get_height(Mask);
  int32_t minX = w, minY = h, maxX = -1, maxY = -1;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = data + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int32_t x = 0; x < w; ++x) {
      if (row[x] == 0) continue;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  if (maxX < 0) {
    X0 = Y0 = X1 = Y1 = 0;
    return;
  }
  // Upper edges are exclusive: a lone pixel at (3, 5) gives 3, 5, 4, 6.
  X0 = minX, Y0 = minY, X1 = maxX + 1, Y1 = maxY + 1;
}

}  // namespace platform

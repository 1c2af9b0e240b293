#include "platform/drawing/gdiplus_image_pixels.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

bool InKey(const StraightPixel& P, GdipARGB Low, GdipARGB High) {
  auto In = [](uint8_t V, GdipARGB L, GdipARGB H, int Shift) {
    return V >= ((L >> Shift) & 0xFF) && V <= ((H >> Shift) & 0xFF);
  };
  return In(P.R, Low, High, 16) && In(P.G, Low, High, 8) && In(P.B, Low, High, 0);
}

uint8_t ToByte(double V) {
  if (!(V > 0)) return 0;
  if (V >= 1) return 255;
  return static_cast<uint8_t>(std::nearbyint(V * 255));
}

StraightPixel Transform(const StraightPixel& P, const GdipColorMatrix& M) {
  const double In[5] = {P.R / 255.0, P.G / 255.0, P.B / 255.0, P.A / 255.0, 1.0};
  double Out[4] = {};
  for (int C = 0; C < 4; ++C)
    for (int I = 0; I < 5; ++I) Out[C] += In[I] * M.M[I][C];
  return {ToByte(Out[0]), ToByte(Out[1]), ToByte(Out[2]), ToByte(Out[3])};
}

}  // namespace

SurfacePtr AdjustedPixels(cairo_surface_t* Source, const GdiPlusImageAttributes& Attributes) {
  SurfacePtr Copy = CopySurface(Source);
  if (!Copy) return nullptr;
  cairo_surface_flush(Copy.get());
  uint8_t* Data = cairo_image_surface_get_data(Copy.get());
  const int Stride = cairo_image_surface_get_stride(Copy.get());
  const int32_t W = cairo_image_surface_get_width(Copy.get());
  for (int32_t Y = 0; Y < cairo_image_surface_get_height(Copy.get()); ++Y) {
    auto* Row = reinterpret_cast<uint32_t*>(Data + static_cast<size_t>(Y) * static_cast<size_t>(Stride));
    for (int32_t X = 0; X < W; ++X) {
      StraightPixel P = ReadStraight(Row[X]);
      if (Attributes.KeyEnabled && InKey(P, Attributes.KeyLow, Attributes.KeyHigh)) P = {};
      if (Attributes.MatrixEnabled) P = Transform(P, Attributes.Matrix);
      Row[X] = WritePremultiplied(P);
    }
  }
  cairo_surface_mark_dirty(Copy.get());
  return Copy;
}

void MaskBounds(cairo_surface_t* Mask, double& X0, double& Y0, double& X1, double& Y1) {
  cairo_surface_flush(Mask);
  const uint8_t* Data = cairo_image_surface_get_data(Mask);
  const int Stride = cairo_image_surface_get_stride(Mask);
  const int32_t W = cairo_image_surface_get_width(Mask), H = cairo_image_surface_get_height(Mask);
  int32_t MinX = W, MinY = H, MaxX = -1, MaxY = -1;
  for (int32_t Y = 0; Y < H; ++Y) {
    const uint8_t* Row = Data + static_cast<size_t>(Y) * static_cast<size_t>(Stride);
    for (int32_t X = 0; X < W; ++X) {
      if (Row[X] == 0) continue;
      MinX = std::min(MinX, X), MaxX = std::max(MaxX, X);
      MinY = std::min(MinY, Y), MaxY = std::max(MaxY, Y);
    }
  }
  if (MaxX < 0) {
    X0 = Y0 = X1 = Y1 = 0;
    return;
  }
  X0 = MinX, Y0 = MinY, X1 = MaxX + 1, Y1 = MaxY + 1;
}

}  // namespace platform

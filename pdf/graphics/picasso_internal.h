// Helpers shared by the raster canvas's sources.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "pdf/graphics/picasso.h"
#include "platform/drawing/gdiplus.h"

namespace pdf {

// Beyond this a device coordinate is far off any surface; keeping it here
// keeps it finite as a float and as an integer.
inline constexpr double kMaxDeviceCoordinate = 1.0e9;

bool AllFinite(std::initializer_list<double> Values);
// Clamped into range and narrowed for the drawing layer.
float DeviceCoord(double Value);
// Rounded halves to even for the integer model, kept in range.
int32_t GDICoord(double Value);
platform::GdipFillMode LayerFillMode(TPDFFillMode Mode);
// "#RRGGBB" in upper-case hexadecimal digits.
std::string HTML5Color(uint32_t Color);

}  // namespace pdf

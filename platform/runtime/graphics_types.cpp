#include "platform/runtime/graphics_types.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

// Value × Numerator / Denominator rounded half away from zero, as the screen's
// own conversions between points and pixels round. A result beyond 32 bits
// keeps its sign at the largest magnitude, whose negation is defined too.
int32_t MulDiv(int32_t Value, int32_t Numerator, int32_t Denominator) {
  const int64_t product = static_cast<int64_t>(Value) * Numerator;
  const int64_t half = Denominator / 2;
  const int64_t magnitude = std::min<int64_t>((std::llabs(product) + half) / Denominator, INT32_MAX);
  return static_cast<int32_t>(product < 0 ? -magnitude : magnitude);
}

}  // namespace

int32_t TFont::Size() const { return -MulDiv(FHeight, 72, ScreenPixelsPerInch); }

void TFont::SetSize(int32_t Points) { FHeight = -MulDiv(Points, ScreenPixelsPerInch, 72); }

}  // namespace platform

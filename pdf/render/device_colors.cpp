/*
 * Turns CMYK ink amounts into red, green and blue through a fixed polynomial, and separately packs
 * such a triple into one 32-bit value, which is where clamping takes place.
 */
#include "pdf/render/device_colors.h"

#include <cmath>

namespace pdf {

TPDFRGBColor CMYK2RGB(const TPDFCMYKColor& Color) {
  const double C = Color.Cyan, M = Color.Magenta, Y = Color.Yellow, K = Color.Black;
  TPDFRGBColor r;
  // With no ink each channel is 1; full black alone leaves 0.1373, 0.1216 and 0.1255, which pack
  // as 35, 31 and 32.
  r.Red = 1 - C - 0.8627 * K - 0.0745 * M + 0.2549 * C * M + 0.8627 * C * K + 0.0784 * K * M - 0.0275 * K * Y +
          0.0039 * M * Y - 0.2588 * C * K * M + 0.0275 * C * K * Y + 0.0275 * C * M * Y + 0.0157 * K * M * Y -
          0.0471 * C * K * M * Y;
  r.Green = 1 - M - 0.8784 * K - 0.051 * Y - 0.3216 * C + 0.2588 * C * K + 0.5138 * C * M + 0.8784 * K * M +
            0.0236 * C * Y + 0.0314 * K * Y + 0.1608 * M * Y - 0.451 * C * K * M + 0.0117 * C * K * Y -
            0.1137 * C * M * Y - 0.1412 * K * M * Y + 0.0784 * C * K * M * Y;
  r.Blue = 1 - Y - 0.8745 * K - 0.451 * M - 0.0627 * C + 0.0784 * C * K + 0.0862 * C * M + 0.3255 * K * M +
           0.5176 * C * Y + 0.8745 * K * Y + 0.451 * M * Y - 0.0941 * C * K * M - 0.5333 * C * K * Y -
           0.3176 * C * M * Y - 0.3255 * K * M * Y + 0.3255 * C * K * M * Y;
  return r;
}

namespace {

uint32_t Component(double V) {
  // The negated test also catches NaN, which would fail both plain comparisons and reach the cast.
  if (!(V >= 0)) V = 0;
  if (V > 1) V = 1;
  return static_cast<uint32_t>(std::nearbyint(V * 255));
}

}  // namespace

uint32_t RGB2Color(const TPDFRGBColor& C) {
  return Component(C.Red) | (Component(C.Green) << 8) | (Component(C.Blue) << 16);
}

}  // namespace pdf

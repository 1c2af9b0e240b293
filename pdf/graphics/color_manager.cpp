/*
 * Converts CMYK and CIE L*a*b* colours to RGB and packs RGB into an integer with red in the low
 * byte. Lab colours go through XYZ, scaled by the stored white point, then through a fixed matrix
 * and the sRGB curve. The white point and Lab range must therefore be set before the conversions
 * that depend on them. RGB2Color and the Lab conversions also clamp the caller's colour in place.
 */
#include "pdf/graphics/color_manager.h"

#include <algorithm>
#include <cmath>

namespace pdf {

namespace {

// NaN and everything below 0 give 0; a value above 1 gives 1.
double ClampUnit(double V) {
  // The negated test also catches NaN, for which V < 0.0 would be false.
  if (!(V >= 0.0)) return 0.0;
  return V > 1.0 ? 1.0 : V;
}

// Expects V within 0 to 1, since a larger value would spill into the neighbouring channel once
// shifted.
uint32_t ToByte(double V) { return static_cast<uint32_t>(std::nearbyint(V * 255.0)); }

// The inverse of the CIE L*a*b* companding function.
double LabInverse(double T) {
  constexpr double kDelta = 6.0 / 29.0;
  // The cube and the line meet at 6/29, where both give 216/24389.
  if (T >= kDelta) return T * T * T;
  return (T - 4.0 / 29.0) * (108.0 / 841.0);
}

// The sRGB transfer curve from linear light.
double Compand(double V) {
  // Negative light stays on the linear branch; pow would turn it into NaN.
  if (V <= 0.0031308) return 12.92 * V;
  return 1.055 * std::pow(V, 1.0 / 2.4) - 0.055;
}

// No ink is squared in a term, so the result is linear in each ink. Full black alone gives about
// (0.137, 0.122, 0.126), not zero.
TPDFRGBColor FittedCMYK2RGB(double C, double M, double Y, double K) {
  TPDFRGBColor r;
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

}  // namespace

TPDFRGBColor TPDFSimpleColorManager::CMYK2RGB(const TPDFCMYKColor& C) {
  if (FixedGamma) return FittedCMYK2RGB(C.Cyan, C.Magenta, C.Yellow, C.Black);
  const double k = C.Black;
  // Black takes its share first and the ink covers part of the rest: black 0.5 with cyan 0.5 gives
  // red 0.25.
  return {1 - std::min(1.0, k + (1 - k) * C.Cyan), 1 - std::min(1.0, k + (1 - k) * C.Magenta),
          1 - std::min(1.0, k + (1 - k) * C.Yellow)};
}

uint32_t TPDFSimpleColorManager::RGB2Color(TPDFRGBColor& C) {
  C.Red = ClampUnit(C.Red);
  C.Green = ClampUnit(C.Green);
  C.Blue = ClampUnit(C.Blue);
  return ToByte(C.Red) | ToByte(C.Green) << 8 | ToByte(C.Blue) << 16;
}

TPDFRGBColor TPDFSimpleColorManager::Lab2RGB(TPDFLabColor& C) { return XYZ2RGB(Lab2XYZ(C)); }

TPDFXYZColor TPDFSimpleColorManager::Lab2XYZ(TPDFLabColor& C) const {
  if (!(C.L >= 0.0)) C.L = 0.0;
  if (C.L > 100.0) C.L = 100.0;
  // Compared one bound after the other, so a range given upside down is no fault.
  if (C.a < LabRange.aMin) C.a = LabRange.aMin;
  // In a reversed range the upper bound wins, as it is applied last.
  if (C.a > LabRange.aMax) C.a = LabRange.aMax;
  if (C.b < LabRange.bMin) C.b = LabRange.bMin;
  if (C.b > LabRange.bMax) C.b = LabRange.bMax;
  // L = 100 with a = b = 0 makes all three factors 1 and returns the white point itself.
  const double fy = (C.L + 16.0) / 116.0;
  const double fx = C.a / 500.0 + fy;
  const double fz = fy - C.b / 200.0;
  return {LabInverse(fx) * WhitePoint.X, LabInverse(fy) * WhitePoint.Y, LabInverse(fz) * WhitePoint.Z};
}

TPDFRGBColor TPDFSimpleColorManager::XYZ2RGB(const TPDFXYZColor& C) {
  const double r = 2.0416 * C.X - 0.565 * C.Y - 0.3447 * C.Z;
  const double g = -0.9692 * C.X + 1.876 * C.Y + 0.0416 * C.Z;
  const double b = 0.0134 * C.X - 0.1184 * C.Y + 1.0152 * C.Z;
  return {ClampUnit(Compand(r)), ClampUnit(Compand(g)), ClampUnit(Compand(b))};
}

bool TPDFSimpleColorManager::SetWhitePoint(double WX, double WY, double WZ) {
  // A white of infinite size would turn every colour into NaN.
  if (WX > 0.0 && WY == 1.0 && WZ > 0.0 && std::isfinite(WX) && std::isfinite(WZ)) {
    WhitePoint = {WX, 1.0, WZ};
    return true;
  }
  // A rejected white point restores the default and does not keep the previous one.
  WhitePoint = kDefaultWhitePoint;
  return false;
}

void TPDFSimpleColorManager::SetLabRange(double aMin, double aMax, double bMin, double bMax) {
  LabRange = {aMin, aMax, bMin, bMax};
}

}  // namespace pdf

/*
 * Converts a single CMYK colour through an ICC profile: the four inks are rounded to bytes, run
 * through the profile as one pixel, and the three bytes that come back are scaled to 0 to 1.
 */
#include "pdf/graphics/icc_color_manager.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace pdf {

namespace {

uint8_t InkByte(double V) {
  // Written as a negated test so that NaN also gives 0 and never reaches the cast.
  if (!(V > 0)) return 0;
  if (V >= 1) return 255;
  return static_cast<uint8_t>(std::nearbyint(V * 255));
}

}  // namespace

TPDFICCColorManager::TPDFICCColorManager(TPDFColorManager& Base, std::shared_ptr<const platform::ColorProfile> Profile)
    : FBase(Base), FProfile(std::move(Profile)) {}

TPDFRGBColor TPDFICCColorManager::CMYK2RGB(const TPDFCMYKColor& C) {
  const std::array<uint8_t, 4> inks{InkByte(C.Cyan), InkByte(C.Magenta), InkByte(C.Yellow), InkByte(C.Black)};
  std::array<uint8_t, 3> rgb{};
  FProfile->ToRGB(inks.data(), rgb.data(), 1);
  return {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0};
}

}  // namespace pdf

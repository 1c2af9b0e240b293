// Turns the colour models that reach the painter (CMYK, CIE L*a*b*, RGB) into
// RGB and RGB into the platform colour. The one implementation uses fixed
// formulas and no colour profiles. Every renderer and decoder makes its own
// manager; a manager is not shared across threads.
#pragma once

#include <cstdint>

namespace pdf {

struct TPDFCMYKColor {
  double Cyan = 0.0;
  double Magenta = 0.0;
  double Yellow = 0.0;
  double Black = 0.0;
};

struct TPDFRGBColor {
  double Red = 0.0;
  double Green = 0.0;
  double Blue = 0.0;
};

// L from 0 to 100; a and b within the manager's range.
struct TPDFLabColor {
  double L = 0.0;
  double a = 0.0;
  double b = 0.0;
};

struct TPDFXYZColor {
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
};

class TPDFColorManager {
 public:
  TPDFColorManager() = default;
  TPDFColorManager(const TPDFColorManager&) = delete;
  TPDFColorManager& operator=(const TPDFColorManager&) = delete;
  virtual ~TPDFColorManager() = default;

  // Components are not clamped here: RGB2Color does that.
  virtual TPDFRGBColor CMYK2RGB(const TPDFCMYKColor& C) = 0;
  // The platform colour: red in bits 0-7, green 8-15, blue 16-23, top byte 0.
  // Clamps each component to 0..1 (NaN becomes 0) and writes the clamped values back into C.
  virtual uint32_t RGB2Color(TPDFRGBColor& C) = 0;
  // Clamps L, a and b in place to 0..100 and the manager's a/b range; the result lies in 0..1.
  virtual TPDFRGBColor Lab2RGB(TPDFLabColor& C) = 0;
};

struct TPDFWhitePoint {
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
};

struct TPDFLabRange {
  double aMin = 0.0;
  double aMax = 0.0;
  double bMin = 0.0;
  double bMax = 0.0;
};

class TPDFSimpleColorManager : public TPDFColorManager {
 public:
  static constexpr TPDFWhitePoint kDefaultWhitePoint{0.9505, 1.0, 1.089};
  static constexpr TPDFLabRange kDefaultLabRange{-128.0, 127.0, -128.0, 127.0};

  TPDFRGBColor CMYK2RGB(const TPDFCMYKColor& C) override;
  uint32_t RGB2Color(TPDFRGBColor& C) override;
  TPDFRGBColor Lab2RGB(TPDFLabColor& C) override;

  // The two halves of Lab2RGB.
  TPDFXYZColor Lab2XYZ(TPDFLabColor& C) const;
  static TPDFRGBColor XYZ2RGB(const TPDFXYZColor& C);

  // Accepts only WX > 0, WY = 1 and WZ > 0 (all finite); anything else restores the
  // default white and answers false.
  bool SetWhitePoint(double WX, double WY, double WZ);
  void SetLabRange(double aMin, double aMax, double bMin, double bMax);

  TPDFWhitePoint WhitePoint = kDefaultWhitePoint;
  TPDFLabRange LabRange = kDefaultLabRange;
  // Selects the fitted CMYK polynomial; without it the naive complement formula is used.
  bool FixedGamma = true;
};

}  // namespace pdf

// Device colour conversions of the interpreter's colour operators.
#pragma once

#include <cstdint>

#include "pdf/render/graphics_state.h"

namespace pdf {

struct TPDFRGBColor {
  double Red = 0.0;
  double Green = 0.0;
  double Blue = 0.0;
};

// The fixed-gamma polynomial of the simple colour manager; not clamped.
TPDFRGBColor CMYK2RGB(const TPDFCMYKColor& C);
// Components clamped to 0..1 (NaN gives 0), times 255, rounded half to even;
// red in the low byte.
uint32_t RGB2Color(const TPDFRGBColor& C);

}  // namespace pdf

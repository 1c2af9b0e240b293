// The words of painting that the consumers of a page's content share with
// the raster canvas: how a path is filled, how what is painted blends, and
// dash lengths. Apart from the canvas so that a consumer that draws nothing
// is not built against the drawing layer.
#pragma once

#include <vector>

namespace pdf {

enum class TPDFFillMode { pfUnknown, pfWinding, pfAlternate };
// Kept for the caller; no model blends.
enum class TPDFBlendMode {
  bmNormal,
  bmMultiply,
  bmScreen,
  bmOverlay,
  bmDarken,
  bmLighten,
  bmColorDodge,
  bmColorBurn,
  bmHardLight,
  bmSoftLight,
  bmDifference,
  bmExclusion,
  bmHue,
  bmSaturation,
  bmColor,
  bmLuminosity
};

// Dash and gap lengths in pen widths.
using TGPDashArray = std::vector<float>;

}  // namespace pdf

/*
 * Reduces a page's /Rotate to one of four quarter turns and supplies the matrix for each.
 */
#include "pdf/render/page_turn.h"

#include <algorithm>
#include <cmath>

#include "pdf/core/object_cast.h"
#include "pdf/document/page_tree.h"
#include "pdf/render/graphics_state.h"

namespace pdf {

int32_t QuarterTurn(TPDFObject* Rotate) {
  TPDFNumeric* n = NumericOf(Rotate);
  if (n == nullptr || !std::isfinite(n->AsDouble())) return 0;
  // Clamping keeps the int32_t cast in range.
  const double rounded = std::nearbyint(std::clamp(n->AsDouble(), -1e9, 1e9));
  // The remainder keeps its sign: -450 gives -5, then -1, then -90, and adding 360 makes 270.
  int32_t r = (static_cast<int32_t>(rounded) / 90 % 4) * 90;
  if (r < 0) r += 360;
  return r;
}

int32_t PageQuarterTurn(TPDFDictionary* Page) {
  return Page != nullptr ? QuarterTurn(FindInheritedValue(Page, "Rotate")) : 0;
}

TPDFXForm RotationMatrix(int32_t R, double W, double H) {
  switch (R) {
    // Here (x, y) goes to (y, H - x).
    case 90: return {0, -1, 1, 0, 0, H};
    case 180: return {-1, 0, 0, -1, W, H};
    case 270: return {0, 1, -1, 0, W, 0};
    default: return IdentityXForm;
  }
}

}  // namespace pdf

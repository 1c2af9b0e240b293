#include "pdf/render/work_budget.h"

#include <algorithm>
#include <cmath>

namespace pdf {

void TPDFWorkBudget::Start(double PageArea) {
  // A page of no area still has a place to paint: it counts as a point.
  FPageArea = std::isfinite(PageArea) && PageArea > 1 ? PageArea : 1;
  FOperators = 0;
  FPaintedAreas = 0;
  FSpent = false;
}

void TPDFWorkBudget::ChargePaint(double Area) {
  if (!(Area > 0)) return;
  FPaintedAreas += std::min(Area / FPageArea, 1.0);
  if (FPaintedAreas > kMaxPagePaintedAreas) FSpent = true;
}

}  // namespace pdf

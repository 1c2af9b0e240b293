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
  FStopped = false;
  CheckStop();
}

void TPDFWorkBudget::CheckStop() {
  if (!FStop.stop_requested()) return;
  FStopped = true;
  FSpent = true;
}

void TPDFWorkBudget::ChargePaint(double Area) {
  if (!(Area > 0)) return;
  FPaintedAreas += std::min(Area / FPageArea, 1.0);
  if (FPaintedAreas > kMaxPagePaintedAreas) FSpent = true;
  // A paint may follow an image decoded at length: look at once.
  CheckStop();
}

}  // namespace pdf

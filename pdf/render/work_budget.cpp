/*
 * Sums a page's operators, glyphs and painted areas, and sets FSpent once either bound is passed.
 * Start alone clears the flags, so it comes before a page's charges. Content bytes only shrink
 * what ContentBytesLeft grants; a stop request sets FSpent and FStopped together.
 */
#include "pdf/render/work_budget.h"

#include <algorithm>
#include <cmath>

#include "pdf/core/content_limits.h"

namespace pdf {

void TPDFWorkBudget::Start(double PageArea) {
  // A page of no area still has a place to paint: it counts as a point.
  FPageArea = std::isfinite(PageArea) && PageArea > 1 ? PageArea : 1;
  FOperators = 0;
  FPaintedAreas = 0;
  FContentBytes = 0;
  FContentCuts = 0;
  FStringCut = false;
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
  // Negated so that NaN, which would stick in the sum, is dropped too.
  if (!(Area > 0)) return;
  FPaintedAreas += std::min(Area / FPageArea, 1.0);
  if (FPaintedAreas > kMaxPagePaintedAreas) FSpent = true;
  // A paint may follow an image decoded at length: look at once.
  CheckStop();
}

void TPDFWorkBudget::ChargeGlyphs(size_t Count) {
  const int64_t before = FOperators;
  // Clamped to one past the bound: enough to spend the budget, too little to overflow.
  FOperators += static_cast<int64_t>(std::min<size_t>(Count, size_t{kMaxPageOperators} + 1));
  if (FOperators > kMaxPageOperators) FSpent = true;
  // A jump can skip the multiple itself: 250 to 260 moves the quotient from 0 to 1.
  if (FOperators / kOperatorsPerStopCheck != before / kOperatorsPerStopCheck) CheckStop();
}

size_t TPDFWorkBudget::ChargeClipGlyphs(size_t Count) {
  const int64_t left = std::max<int64_t>(kMaxPageOperators - FOperators, 0);
  const size_t held = std::min(Count, static_cast<size_t>(left / kClipGlyphCost));
  const int64_t before = FOperators;
  FOperators += static_cast<int64_t>(held) * kClipGlyphCost;
  if (held < Count) {
    // With 1000 left and 3 glyphs, one is held and the remaining 488 are forfeited.
    FOperators = kMaxPageOperators + 1;
    FSpent = true;
  }
  if (FOperators / kOperatorsPerStopCheck != before / kOperatorsPerStopCheck) CheckStop();
  return held;
}

size_t TPDFWorkBudget::ContentBytesLeft() const {
  // The unsigned difference would wrap once the page is past its bound.
  const size_t pageLeft = FContentBytes < kMaxPageContentSize ? kMaxPageContentSize - FContentBytes : 0;
  return std::min(kMaxContentStreamSize, pageLeft);
}

void TPDFWorkBudget::ChargeContent(size_t Bytes, bool Cut) {
  FContentBytes += Bytes;
  if (Cut) ++FContentCuts;
}

}  // namespace pdf

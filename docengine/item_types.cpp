/*
 * Builds points from coordinate pairs and copies text effects field by field.
 */
#include "docengine/item_types.h"

namespace de {

TdePoint dePoint(double X, double Y) { return TdePoint{X, Y}; }

void TdeTextEffects::Assign(const TdeTextEffects& Source) {
  FTextRenderMode = Source.FTextRenderMode;
  FTextRise = Source.FTextRise;
}

}  // namespace de

/*
 * Copies layout settings between objects as raw pixels and converts a table's internal margin to
 * and from the owner's unit.
 */
#include "docengine/flow_settings.h"

namespace de {

// The target keeps its own factor: 48 stored pixels read as 0.5 under factor 96 and as 48 in a
// copy with factor 1.
void TdeTextFormatting::Assign(const TdeTextFormatting& Source) {
  FBeforeSpace = Source.FBeforeSpace;
  FFirstLineIndent = Source.FFirstLineIndent;
  FLeftIndent = Source.FLeftIndent;
  FRightIndent = Source.FRightIndent;
  FLineSpacing = Source.FLineSpacing;
  FAlignment = Source.FAlignment;
  FBorder = Source.FBorder;
}

void TdeTableSettings::Assign(const TdeTableSettings& Source) {
  FColumnWidth = Source.FColumnWidth;
  FRowHeight = Source.FRowHeight;
  FInternalMargin = Source.FInternalMargin;
  FTitleHeight = Source.FTitleHeight;
  AutoAdjustColumnWidth = Source.AutoAdjustColumnWidth;
  EnableTitle = Source.EnableTitle;
}

TdeRect TdeTableSettings::InternalMargin() const {
  const TdeRect& m = FInternalMargin;
  return {m.Left / FNativeFactor, m.Top / FNativeFactor, m.Right / FNativeFactor, m.Bottom / FNativeFactor};
}

// Set the factor first: changing it later leaves the stored pixels as they are.
void TdeTableSettings::SetInternalMargin(const TdeRect& Value) {
  FInternalMargin = {Value.Left * FNativeFactor, Value.Top * FNativeFactor, Value.Right * FNativeFactor,
                     Value.Bottom * FNativeFactor};
}

}  // namespace de

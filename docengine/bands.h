// The containers of recorded items (a band, a page) and a saved drawing state.
#pragma once

#include "docengine/document_item.h"
#include "docengine/flow_settings.h"
#include "docengine/settings.h"
#include "platform/runtime/graphics_types.h"

namespace de {

class TdeCustomDocumentEngine;

// The items of one band or page: every item in drawing order, and the plain
// text items apart while the output format sorts text.
class TdeBandItem {
 public:
  TdeBandItem() = default;
  virtual ~TdeBandItem() = default;
  TdeBandItem(const TdeBandItem&) = delete;
  TdeBandItem& operator=(const TdeBandItem&) = delete;

  TdeItemList& DocumentItems() { return FDocumentItems; }
  TdeItemList& TextItems() { return FTextItems; }
  // The paragraph flow offset of the band.
  double OffsetY() const { return FOffsetY; }
  void SetOffsetY(double Value) { FOffsetY = Value; }

 private:
  TdeItemList FDocumentItems;
  TdeItemList FTextItems;
  double FOffsetY = 0.0;
};

// A page: its items and its own copy of the page settings, in pixels, taken
// when the page began.
class TdePageItem : public TdeBandItem {
 public:
  explicit TdePageItem(TdeCustomDocumentEngine* AParent) : FParent(AParent) {}

  TdeCustomDocumentEngine* Parent() const { return FParent; }
  const TdePageSettings& Settings() const { return FSettings; }
  void SetSettings(const TdePageSettings& Value) { FSettings.Assign(Value); }

 private:
  TdeCustomDocumentEngine* FParent;
  TdePageSettings FSettings;
};

// The drawing attributes saved by SaveEngineState.
class TdeEngineState {
 public:
  TdeEngineState() = default;
  TdeEngineState(const TdeEngineState&) = delete;
  TdeEngineState& operator=(const TdeEngineState&) = delete;

  platform::TFont FFont;
  platform::TPen FPen;
  platform::TBrush FBrush;
  TdeImageSettings FImageSettings;
  TdeTextFormatting FTextFormatting;
  TdeTableSettings FTableSettings;
  TdePageSettings FPage;
  TdeTextEffects FTextEffects;
};

}  // namespace de

// One set of document settings shared by several engines: a change reaches
// every registered engine that still holds the old value.
#pragma once

#include <vector>

#include "docengine/base_component.h"
#include "docengine/settings.h"
#include "docengine/utilities.h"
#include "platform/drawing/graphic.h"
#include "platform/runtime/graphics_types.h"

namespace de {

class TdeCustomDocumentEngine;

class TdeDocSettings : public TdeBaseComponent {
 public:
  TdeDocSettings();
  ~TdeDocSettings() override;

  // Registers Engine and gives it the component's settings. An engine that
  // refuses the component's display type is not registered: the
  // ExUnsupportedBackgroundDisplayType it raises leaves it as it was.
  void AddEngine(TdeCustomDocumentEngine& Engine);
  void RemoveEngine(TdeCustomDocumentEngine& Engine);
  const std::vector<TdeCustomDocumentEngine*>& Engines() const { return FEngineList; }

  platform::TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(platform::TColor Value);
  TdeBackgroundDisplayType BackgroundImageDisplayType() const { return FBackgroundDisplayType; }
  // Refused whole, with the ExUnsupportedBackgroundDisplayType of the first
  // engine that would take Value and cannot.
  void SetBackgroundImageDisplayType(TdeBackgroundDisplayType Value);
  const platform::Graphic& BackgroundImage() const { return FBackgroundImage; }
  // Given to every registered engine, whatever picture it holds.
  void SetBackgroundImage(const platform::Graphic& Value);
  TdeUnitType MeasurementUnit() const { return FMeasurementUnit; }
  void SetMeasurementUnit(TdeUnitType Value);
  TdeDocInfo& DocInfo() { return FDocInfo; }
  TdePageSettings& Page() { return FPage; }
  TdePreferences& Preferences() { return FPreferences; }

 private:
  std::vector<TdeCustomDocumentEngine*> FEngineList;
  platform::TColor FBackgroundColor = platform::clWhite;
  TdeBackgroundDisplayType FBackgroundDisplayType = TdeBackgroundDisplayType::dtCenter;
  platform::Graphic FBackgroundImage;
  TdeDocInfo FDocInfo{this};
  TdePreferences FPreferences{this};
  TdePageSettings FPage{this};
  // Pixels until a unit is chosen, matching the page settings' factor of 1.
  TdeUnitType FMeasurementUnit = TdeUnitType::muPixels;
  double FNativeConversionFactor = 1.0;
};

}  // namespace de

/*
 * Keeps one set of settings and pushes it to the registered engines, in full when an engine is
 * added and value by value afterwards. The setters for colour, display type and unit compare each
 * engine with the old shared value, so that value is replaced only after the loop. The list holds
 * plain pointers, which RemoveEngine takes out.
 */
#include "docengine/doc_settings.h"

#include <algorithm>

#include "docengine/document_engine.h"

namespace de {

TdeDocSettings::TdeDocSettings() = default;

TdeDocSettings::~TdeDocSettings() {
  // Walks a copy, because SetSettings(nullptr) calls RemoveEngine, which erases from FEngineList
  // during the loop.
  for (TdeCustomDocumentEngine* engine : std::vector(FEngineList)) engine->SetSettings(nullptr);
}

void TdeDocSettings::AddEngine(TdeCustomDocumentEngine& Engine) {
  // Comes before the engine is listed or changed, so a throw leaves nothing to undo.
  Engine.CheckBackgroundDisplayType(FBackgroundDisplayType);
  FEngineList.push_back(&Engine);
  Engine.SetBackgroundColor(FBackgroundColor);
  Engine.SetBackgroundImage(FBackgroundImage);
  Engine.SetBackgroundDisplayType(FBackgroundDisplayType);
  Engine.DocInfo().Assign(FDocInfo);
  Engine.Page().Assign(FPage);
  Engine.Preferences().Assign(FPreferences);
  Engine.SetMeasurementUnit(FMeasurementUnit);
}

void TdeDocSettings::RemoveEngine(TdeCustomDocumentEngine& Engine) { std::erase(FEngineList, &Engine); }

void TdeDocSettings::SetBackgroundColor(platform::TColor Value) {
  for (TdeCustomDocumentEngine* engine : FEngineList) {
    // With white shared and engines at white and red, setting blue changes the first and leaves
    // the red one.
    if (engine->BackgroundColor() == FBackgroundColor) engine->SetBackgroundColor(Value);
  }
  FBackgroundColor = Value;
}

void TdeDocSettings::SetBackgroundImageDisplayType(TdeBackgroundDisplayType Value) {
  // Every engine that would take the value is asked first, so that a refusal
  // leaves all of them, and the component, as they were.
  for (const TdeCustomDocumentEngine* engine : FEngineList) {
    if (engine->BackgroundDisplayType() == FBackgroundDisplayType) engine->CheckBackgroundDisplayType(Value);
  }
  for (TdeCustomDocumentEngine* engine : FEngineList) {
    if (engine->BackgroundDisplayType() == FBackgroundDisplayType) engine->SetBackgroundDisplayType(Value);
  }
  FBackgroundDisplayType = Value;
}

void TdeDocSettings::SetBackgroundImage(const platform::Graphic& Value) {
  for (TdeCustomDocumentEngine* engine : FEngineList) engine->SetBackgroundImage(Value);
  FBackgroundImage = Value;
}

void TdeDocSettings::SetMeasurementUnit(TdeUnitType Value) {
  for (TdeCustomDocumentEngine* engine : FEngineList) {
    if (engine->MeasurementUnit() == FMeasurementUnit) engine->SetMeasurementUnit(Value);
  }
  FMeasurementUnit = Value;
  FNativeConversionFactor = UnitConversionFactor(Value);
  FPage.SetNativeFactor(FNativeConversionFactor);
}

}  // namespace de

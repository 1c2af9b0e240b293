// The item recorder's document-wide bands and saved drawing states.
#include "docengine/item_recorder.h"

#include "docengine/document_engine.h"

namespace de {

void TdeItemRecorder::BeginBand(TdeBandType Type, TdeBandItem& Band) {
  FEngine.SetBandType(Type);
  // Loads the band's stored offset too, so a band that is begun again goes on where it was ended.
  RecordInto(Band);
}

void TdeItemRecorder::EndBand(TdeBandItem& Band) {
  // The offset must be stored first: RecordInto below overwrites FCurrentOffsetY with the page's
  // own.
  Band.SetOffsetY(FCurrentOffsetY);
  FEngine.SetBandType(TdeBandType::btContent);
  // CurrentPage counts from 1 and GetPageItem from 0, so page 3 is item 2.
  TdePageItem* page = FEngine.GetPageItem(FEngine.CurrentPage() - 1);
  if (page != nullptr) RecordInto(*page);
}

void TdeItemRecorder::ClearBand(TdeBandItem* Band) {
  if (!FEngine.IsDocumentStarted() || Band == nullptr) return;
  // The lists are emptied in place and not replaced, so the list pointers taken by RecordInto stay
  // valid.
  Band->DocumentItems().clear();
  Band->TextItems().clear();
  Band->SetOffsetY(0.0);
}

void TdeItemRecorder::BeginHeader() {
  // The band is dereferenced without a null check, so OpenBands must have run by the time the
  // document counts as started. The other bands rely on the same order.
  if (FEngine.IsDocumentStarted()) BeginBand(TdeBandType::btHeader, *FHeaderItem);
}
void TdeItemRecorder::EndHeader() {
  if (FEngine.IsDocumentStarted()) EndBand(*FHeaderItem);
}
void TdeItemRecorder::ClearHeader() { ClearBand(FHeaderItem.get()); }

void TdeItemRecorder::BeginFooter() {
  if (FEngine.IsDocumentStarted()) BeginBand(TdeBandType::btFooter, *FFooterItem);
}
void TdeItemRecorder::EndFooter() {
  if (FEngine.IsDocumentStarted()) EndBand(*FFooterItem);
}
void TdeItemRecorder::ClearFooter() { ClearBand(FFooterItem.get()); }

void TdeItemRecorder::BeginWaterMark() {
  if (FEngine.IsDocumentStarted()) BeginBand(TdeBandType::btWatermark, *FWatermarkItem);
}
void TdeItemRecorder::EndWaterMark() {
  if (FEngine.IsDocumentStarted()) EndBand(*FWatermarkItem);
}
void TdeItemRecorder::ClearWaterMark() { ClearBand(FWatermarkItem.get()); }

void TdeItemRecorder::BeginStamp() {
  if (FEngine.IsDocumentStarted()) BeginBand(TdeBandType::btStamp, *FStampItem);
}
void TdeItemRecorder::EndStamp() {
  if (FEngine.IsDocumentStarted()) EndBand(*FStampItem);
}
void TdeItemRecorder::ClearStamp() { ClearBand(FStampItem.get()); }

// Copies the current drawing settings into a new state and returns its index, or -1 when no
// document is started. The copies are separate from the engine's objects, so later changes to
// those do not reach a saved state.
int32_t TdeItemRecorder::SaveEngineState() {
  if (!FEngine.IsDocumentStarted()) return -1;
  auto state = std::make_unique<TdeEngineState>();
  state->FFont = FEngine.Font();
  state->FBrush = FEngine.Brush();
  state->FPen = FEngine.Pen();
  state->FImageSettings.Assign(FEngine.ImageSettings());
  state->FTextFormatting.Assign(FEngine.TextFormatting());
  state->FTableSettings.Assign(FEngine.TableSettings());
  state->FTextEffects = FEngine.TextEffects();
  state->FPage.Assign(FEngine.Page());
  FEngineStateList.push_back(std::move(state));
  return static_cast<int32_t>(FEngineStateList.size()) - 1;
}

void TdeItemRecorder::RestoreEngineState(int32_t Index) {
  if (!FEngine.IsDocumentStarted()) return;
  const int32_t count = static_cast<int32_t>(FEngineStateList.size());
  // An Index of -1 picks the newest state. With three states saved, -1 to 2 are accepted and -1
  // means 2; with none saved, -1 is an error as well.
  if (Index < -1 || Index >= count || (Index == -1 && count == 0)) {
    FEngine.ReportError(EInvalidEngineState("Not a valid Engine State identifier"));
    return;
  }
  // The state stays in the list, so it can be restored again and the other indexes keep their
  // meaning.
  const TdeEngineState& state = *FEngineStateList[static_cast<size_t>(Index == -1 ? count - 1 : Index)];
  FEngine.Font() = state.FFont;
  FEngine.Pen() = state.FPen;
  FEngine.Brush() = state.FBrush;
  FEngine.ImageSettings().Assign(state.FImageSettings);
  FEngine.TextFormatting().Assign(state.FTextFormatting);
  FEngine.TableSettings().Assign(state.FTableSettings);
  FEngine.Page().Assign(state.FPage);
  FEngine.TextEffects() = state.FTextEffects;
}

void TdeItemRecorder::ClearEngineStates() {
  // Numbering starts again at 0 afterwards, so indexes handed out earlier no longer name the same
  // states.
  if (FEngine.IsDocumentStarted()) FEngineStateList.clear();
}

void TdeItemRecorder::RecordInto(TdeBandItem& Band) {
  // Only addresses are kept, so Band must outlive its use here or be passed to ForgetLists before
  // it is freed.
  FCurrentDocumentItemList = &Band.DocumentItems();
  FCurrentTextItemList = &Band.TextItems();
  FCurrentOffsetY = Band.OffsetY();
}

void TdeItemRecorder::ForgetLists(TdeBandItem* Band) {
  // Each pointer is compared separately, so lists that belong to another band go on receiving
  // items. Band is read here and must still be alive.
  if (Band == nullptr || FCurrentDocumentItemList == &Band->DocumentItems()) FCurrentDocumentItemList = nullptr;
  if (Band == nullptr || FCurrentTextItemList == &Band->TextItems()) FCurrentTextItemList = nullptr;
}

void TdeItemRecorder::OpenBands() {
  FHeaderItem = std::make_unique<TdeBandItem>();
  FFooterItem = std::make_unique<TdeBandItem>();
  FWatermarkItem = std::make_unique<TdeBandItem>();
  FStampItem = std::make_unique<TdeBandItem>();
  // Cleared directly, because ClearEngineStates does nothing until the document is started.
  FEngineStateList.clear();
}

void TdeItemRecorder::CloseBands() {
  // ClearBand accepts the null pointers this leaves. Saved states are not touched here; the next
  // OpenBands drops them.
  FHeaderItem.reset();
  FFooterItem.reset();
  FWatermarkItem.reset();
  FStampItem.reset();
}

}  // namespace de

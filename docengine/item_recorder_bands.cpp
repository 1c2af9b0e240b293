// The item recorder's document-wide bands, saved drawing states and working
// page.
#include "docengine/item_recorder.h"

#include "docengine/bands.h"
#include "docengine/document_engine.h"

namespace de {

void TdeItemRecorder::BeginBand(TdeBandType Type, TdeBandItem& Band) {
  FEngine.SetBandType(Type);
  FEngine.FCurrentDocumentItemList = &Band.DocumentItems();
  FEngine.FCurrentTextItemList = &Band.TextItems();
  FEngine.FCurrentOffsetY = Band.OffsetY();
}

void TdeItemRecorder::EndBand(TdeBandItem& Band) {
  Band.SetOffsetY(FEngine.FCurrentOffsetY);
  FEngine.SetBandType(TdeBandType::btContent);
  TdePageItem* page = FEngine.GetPageItem(FEngine.FCurrentPage - 1);
  if (page == nullptr) return;
  FEngine.FCurrentDocumentItemList = &page->DocumentItems();
  FEngine.FCurrentTextItemList = &page->TextItems();
  FEngine.FCurrentOffsetY = page->OffsetY();
}

void TdeItemRecorder::ClearBand(TdeBandItem* Band) {
  if (!FEngine.FIsDocumentStarted || Band == nullptr) return;
  Band->DocumentItems().clear();
  Band->TextItems().clear();
  Band->SetOffsetY(0.0);
}

void TdeItemRecorder::BeginHeader() {
  if (FEngine.FIsDocumentStarted) BeginBand(TdeBandType::btHeader, *FEngine.FHeaderItem);
}
void TdeItemRecorder::EndHeader() {
  if (FEngine.FIsDocumentStarted) EndBand(*FEngine.FHeaderItem);
}
void TdeItemRecorder::ClearHeader() { ClearBand(FEngine.FHeaderItem.get()); }

void TdeItemRecorder::BeginFooter() {
  if (FEngine.FIsDocumentStarted) BeginBand(TdeBandType::btFooter, *FEngine.FFooterItem);
}
void TdeItemRecorder::EndFooter() {
  if (FEngine.FIsDocumentStarted) EndBand(*FEngine.FFooterItem);
}
void TdeItemRecorder::ClearFooter() { ClearBand(FEngine.FFooterItem.get()); }

void TdeItemRecorder::BeginWaterMark() {
  if (FEngine.FIsDocumentStarted) BeginBand(TdeBandType::btWatermark, *FEngine.FWatermarkItem);
}
void TdeItemRecorder::EndWaterMark() {
  if (FEngine.FIsDocumentStarted) EndBand(*FEngine.FWatermarkItem);
}
void TdeItemRecorder::ClearWaterMark() { ClearBand(FEngine.FWatermarkItem.get()); }

void TdeItemRecorder::BeginStamp() {
  if (FEngine.FIsDocumentStarted) BeginBand(TdeBandType::btStamp, *FEngine.FStampItem);
}
void TdeItemRecorder::EndStamp() {
  if (FEngine.FIsDocumentStarted) EndBand(*FEngine.FStampItem);
}
void TdeItemRecorder::ClearStamp() { ClearBand(FEngine.FStampItem.get()); }

int32_t TdeItemRecorder::SaveEngineState() {
  if (!FEngine.FIsDocumentStarted) return -1;
  auto state = std::make_unique<TdeEngineState>();
  state->FFont = FEngine.FFont;
  state->FBrush = FEngine.FBrush;
  state->FPen = FEngine.FPen;
  state->FImageSettings.Assign(FEngine.FImageSettings);
  state->FTextFormatting.Assign(FEngine.FTextFormatting);
  state->FTableSettings.Assign(FEngine.FTableSettings);
  state->FTextEffects = FEngine.FTextEffects;
  state->FPage.Assign(FEngine.FPage);
  FEngine.FEngineStateList.push_back(std::move(state));
  return static_cast<int32_t>(FEngine.FEngineStateList.size()) - 1;
}

void TdeItemRecorder::RestoreEngineState(int32_t Index) {
  if (!FEngine.FIsDocumentStarted) return;
  const int32_t count = static_cast<int32_t>(FEngine.FEngineStateList.size());
  if (Index < -1 || Index >= count || (Index == -1 && count == 0)) {
    FEngine.ReportError(EInvalidEngineState("Not a valid Engine State identifier"));
    return;
  }
  const TdeEngineState& state = *FEngine.FEngineStateList[static_cast<size_t>(Index == -1 ? count - 1 : Index)];
  FEngine.FFont = state.FFont;
  FEngine.FPen = state.FPen;
  FEngine.FBrush = state.FBrush;
  FEngine.FImageSettings.Assign(state.FImageSettings);
  FEngine.FTextFormatting.Assign(state.FTextFormatting);
  FEngine.FTableSettings.Assign(state.FTableSettings);
  FEngine.FPage.Assign(state.FPage);
  FEngine.FTextEffects = state.FTextEffects;
}

void TdeItemRecorder::ClearEngineStates() {
  if (FEngine.FIsDocumentStarted) FEngine.FEngineStateList.clear();
}

void TdeItemRecorder::SetWorkingPage(int32_t PageNo) {
  if (FEngine.FPreferences->ProcessAfterEachPage()) return;
  if (PageNo <= 0 || PageNo > FEngine.FPageCount) {
    FEngine.ReportError(EInvalidPageNumber("Invalid Page Number"));
    return;
  }
  TdePageItem* target = FEngine.GetPageItem(PageNo - 1);
  if (target == nullptr) return;
  if (TdePageItem* current = FEngine.GetPageItem(FEngine.FCurrentPage - 1)) {
    current->SetOffsetY(FEngine.FCurrentOffsetY);
    FEngine.TranslateCanvas();
    FEngine.OpenCanvas(current->Settings());
  }
  FEngine.FCurrentPage = PageNo;
  FEngine.FCurrentDocumentItemList = &target->DocumentItems();
  FEngine.FCurrentTextItemList = &target->TextItems();
  FEngine.FCurrentOffsetY = target->OffsetY();
}

}  // namespace de

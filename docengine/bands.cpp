// The document-wide bands, the saved drawing states and the working page.
#include "docengine/bands.h"

#include "docengine/document_engine.h"

namespace de {

// Points the current lists and flow offset at the band, so what is recorded next goes there until
// EndBand. The offset comes from the band, so reopening one continues where it stopped.
void TdeCustomDocumentEngine::BeginBand(TdeBandType Type, TdeBandItem& Band) {
  SetBandType(Type);
  FCurrentDocumentItemList = &Band.DocumentItems();
  FCurrentTextItemList = &Band.TextItems();
  FCurrentOffsetY = Band.OffsetY();
}

void TdeCustomDocumentEngine::EndBand(TdeBandItem& Band) {
  // The band's offset must be stored first, because FCurrentOffsetY is replaced by the page's
  // below.
  Band.SetOffsetY(FCurrentOffsetY);
  SetBandType(TdeBandType::btContent);
  // FCurrentPage counts from 1 and GetPageItem from 0, so page 1 is item 0.
  TdePageItem* page = GetPageItem(FCurrentPage - 1);
  if (page == nullptr) return;
  FCurrentDocumentItemList = &page->DocumentItems();
  FCurrentTextItemList = &page->TextItems();
  FCurrentOffsetY = page->OffsetY();
}

void TdeCustomDocumentEngine::ClearBand(TdeBandItem* Band) {
  if (!FIsDocumentStarted || Band == nullptr) return;
  Band->DocumentItems().clear();
  Band->TextItems().clear();
  Band->SetOffsetY(0.0);
}

void TdeCustomDocumentEngine::BeginHeader() {
  if (FIsDocumentStarted) BeginBand(TdeBandType::btHeader, *FHeaderItem);
}
void TdeCustomDocumentEngine::EndHeader() {
  if (FIsDocumentStarted) EndBand(*FHeaderItem);
}
void TdeCustomDocumentEngine::ClearHeader() { ClearBand(FHeaderItem.get()); }

void TdeCustomDocumentEngine::BeginFooter() {
  if (FIsDocumentStarted) BeginBand(TdeBandType::btFooter, *FFooterItem);
}
void TdeCustomDocumentEngine::EndFooter() {
  if (FIsDocumentStarted) EndBand(*FFooterItem);
}
void TdeCustomDocumentEngine::ClearFooter() { ClearBand(FFooterItem.get()); }

void TdeCustomDocumentEngine::BeginWaterMark() {
  if (FIsDocumentStarted) BeginBand(TdeBandType::btWatermark, *FWatermarkItem);
}
void TdeCustomDocumentEngine::EndWaterMark() {
  if (FIsDocumentStarted) EndBand(*FWatermarkItem);
}
void TdeCustomDocumentEngine::ClearWaterMark() { ClearBand(FWatermarkItem.get()); }

void TdeCustomDocumentEngine::BeginStamp() {
  if (FIsDocumentStarted) BeginBand(TdeBandType::btStamp, *FStampItem);
}
void TdeCustomDocumentEngine::EndStamp() {
  if (FIsDocumentStarted) EndBand(*FStampItem);
}
void TdeCustomDocumentEngine::ClearStamp() { ClearBand(FStampItem.get()); }

// Returns the index to pass to RestoreEngineState, or -1 when no document is started. The first
// state saved gets 0.
int32_t TdeCustomDocumentEngine::SaveEngineState() {
  if (!FIsDocumentStarted) return -1;
  auto state = std::make_unique<TdeEngineState>();
  state->FFont = FFont;
  state->FBrush = FBrush;
  state->FPen = FPen;
  state->FImageSettings.Assign(FImageSettings);
  state->FTextEffects = FTextEffects;
  state->FPage.Assign(FPage);
  FEngineStateList.push_back(std::move(state));
  return static_cast<int32_t>(FEngineStateList.size()) - 1;
}

// Copies a saved state back without removing it, so the same index can be restored repeatedly.
// Index -1 means the latest: with three states saved it selects index 2.
void TdeCustomDocumentEngine::RestoreEngineState(int32_t Index) {
  if (!FIsDocumentStarted) return;
  const int32_t count = static_cast<int32_t>(FEngineStateList.size());
  // -1 is refused while the list is empty, since count - 1 would then index before its start.
  if (Index < -1 || Index >= count || (Index == -1 && count == 0)) {
    ReportError(EInvalidEngineState("Not a valid Engine State identifier"));
    return;
  }
  const TdeEngineState& state = *FEngineStateList[static_cast<size_t>(Index == -1 ? count - 1 : Index)];
  FFont = state.FFont;
  FPen = state.FPen;
  FBrush = state.FBrush;
  FImageSettings.Assign(state.FImageSettings);
  FPage.Assign(state.FPage);
  FTextEffects = state.FTextEffects;
}

// Indexes handed out earlier lose their meaning here; the next save starts again at 0.
void TdeCustomDocumentEngine::ClearEngineStates() {
  if (FIsDocumentStarted) FEngineStateList.clear();
}

void TdeCustomDocumentEngine::SetWorkingPage(int32_t PageNo) {
  if (FPreferences->ProcessAfterEachPage()) return;
  // Pages are numbered from 1 to FPageCount; with 3 pages, 0 and 4 are both reported.
  if (PageNo <= 0 || PageNo > FPageCount) {
    ReportError(EInvalidPageNumber("Invalid Page Number"));
    return;
  }
  // The target is looked up before anything changes, so a missing page leaves the current one in
  // place.
  TdePageItem* target = GetPageItem(PageNo - 1);
  if (target == nullptr) return;
  if (TdePageItem* current = GetPageItem(FCurrentPage - 1)) {
    // The flow offset of the page being left is kept in its item before it is overwritten below,
    // so that coming back resumes at the same height.
    current->SetOffsetY(FCurrentOffsetY);
    TranslateCanvas();
    OpenCanvas(current->Settings());
  }
  FCurrentPage = PageNo;
  FCurrentDocumentItemList = &target->DocumentItems();
  FCurrentTextItemList = &target->TextItems();
  FCurrentOffsetY = target->OffsetY();
}

}  // namespace de

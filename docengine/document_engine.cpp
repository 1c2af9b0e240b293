/*
 * Runs a document from start to finish: drawing is recorded page by page, each page is rendered
 * through the encoder, and the engine then returns to idle. BeginDoc prepares the state and opens
 * page one, NewPage closes the current page and appends the next, and EndDoc renders what is left.
 * With ProcessAfterEachPage a page is rendered and freed as soon as the next one begins; otherwise
 * the pages wait for EndDoc. FCurrentPage, counted from 1, selects the page that RenderPage and
 * the band rectangle work on. FIsDocumentStarted guards the lifecycle, set in InitDocument and
 * dropped at the end of FinishDocument.
 */
#include "docengine/document_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "docengine/doc_settings.h"
#include "docengine/items.h"
#include "docengine/metafile_processor.h"
#include "platform/drawing/emf_replay.h"
#include "platform/drawing/wmf_converter.h"
#include "platform/runtime/file.h"
#include "platform/runtime/file_stream.h"
#include "platform/runtime/shell.h"
#include "platform/runtime/unicode_case.h"

namespace de {

TdeCustomDocumentEngine::TdeCustomDocumentEngine(std::unique_ptr<TdePreferences> APreferences)
    : FPreferences(APreferences ? std::move(APreferences) : std::make_unique<TdePreferences>()) {
  // Goes through the setter, since the page, text and table settings need the unit's factor too.
  SetMeasurementUnit(TdeUnitType::muInches);
}

TdeCustomDocumentEngine::~TdeCustomDocumentEngine() {
  // Both registries hold plain pointers to the engine, so it leaves them before it is gone.
  if (FSettings != nullptr) FSettings->RemoveEngine(*this);
  SetSetupDialog(nullptr);
}

TdeBaseDlg::~TdeBaseDlg() {
  // Walks a copy, because SetSetupDialog erases the engine from this very list.
  for (TdeCustomDocumentEngine* engine : std::vector(FEngineList)) engine->SetSetupDialog(nullptr);
}

void TdeCustomDocumentEngine::BeginDoc() {
  FNoSorting = false;
  if (FIsDocumentStarted) return;
  Notify(OnBeforeBeginDoc);
  TModalResult result = TModalResult::mrOk;
  if (FPreferences->ShowSetupDialog())
    result = FSetupDialog != nullptr ? FSetupDialog->Execute(*this) : RunSetupDialog();
  // A cancel comes before InitDocument, so no document is started and a following NewPage or
  // EndDoc returns at once.
  if (result == TModalResult::mrCancel) {
    FEngineStatus = TdeEngineStatus::esCancelled;
    return;
  }
  // InitDocument has to come first, as NewPage does nothing until the document counts as started.
  // The first page already exists when the format's StartDocument runs.
  InitDocument();
  NewPage();
  StartDocument();
  FEngineStatus = TdeEngineStatus::esStarted;
  FTablenumber = -1;
  Notify(OnAfterBeginDoc);
}

void TdeCustomDocumentEngine::InitDocument() {
  FIsDocumentStarted = true;
  FPages.clear();
  FItemRecorder.ImageResources().clear();
  FMetafile = std::make_unique<platform::TMetafile>();
  FItemRecorder.OpenBands();
  // Taken before the caller draws anything, so that FinishDocument can bring back the attributes
  // the engine had at the start.
  FDefaultState = SaveEngineState();
  FEngineFileNames.clear();
  // Emptied here and not in FinishDocument, so that the warnings can still be read after EndDoc.
  FWarnings.clear();
  FCurrentPage = 0;
  FPageCount = 0;
  ResetFlow();
}

void TdeCustomDocumentEngine::ResetFlow() {
  FParagraphItem.reset();
  FIsParagraphStarted = false;
  FParaItem.clear();
  FIsParaStarted.assign(1, false);
  FTableItem.reset();
  FIsTableStarted = false;
  FRowsOnPage.clear();
  FTableOnLastpage.clear();
  FListedTables.clear();
}

void TdeCustomDocumentEngine::LeaveOut(const std::string& What, const std::exception& Why) {
  FWarnings.push_back("page " + std::to_string(FCurrentPage) + ": " + What + " was left out (" + Why.what() + ")");
}

TdePageItem* TdeCustomDocumentEngine::GetPageItem(int32_t Index) const {
  // Callers pass FCurrentPage - 1, so before the first page the index is -1 and the answer is
  // null.
  if (Index < 0 || Index >= static_cast<int32_t>(FPages.size())) return nullptr;
  return FPages[static_cast<size_t>(Index)].get();
}

void TdeCustomDocumentEngine::TranslateCanvas() {
  // The canvas is closed before the metafile it draws into is read.
  FCanvas.reset();
  if (FMetafile) EncodeMetafile(*FMetafile, 0.0, 0.0);
}

void TdeCustomDocumentEngine::OpenCanvas(const TdePageSettings& PageSettings) {
  // Rounds to whole numbers; in the default rounding mode a half goes to the even neighbour, so
  // 792.5 gives 792 and 793.5 gives 794.
  FMetafile->SetWidth(static_cast<int32_t>(std::nearbyint(PageSettings.Width())));
  FMetafile->SetHeight(static_cast<int32_t>(std::nearbyint(PageSettings.Height())));
  // Each page's canvas starts a new drawing: what the last page drew was
  // translated with that page.
  FMetafile->SetData({});
  FCanvas = std::make_unique<platform::TMetafileCanvas>(*FMetafile);
}

void TdeCustomDocumentEngine::NewPage() {
  if (!FIsDocumentStarted) return;
  // The flag stays set during EndDoc, because FinishDocument deletes the output files only while
  // it is set. Opening is switched off first, since EndDoc would open the file before that
  // deletion.
  if (FAbortCreation) {
    FPreferences->SetOpenAfterCreate(false);
    EndDoc();
    FAbortCreation = false;
    return;
  }
  // Null for the first page, when FCurrentPage is still 0 and there is nothing to close.
  if (TdePageItem* current = GetPageItem(FCurrentPage - 1)) {
    current->SetOffsetY(FItemRecorder.CurrentOffsetY());
    // Has to happen before RecordInto turns the recorder to the new page, or the drawing would
    // land there.
    if (!FPreferences->ProcessAfterEachPage()) TranslateCanvas();
    if (FPreferences->ProcessAfterEachPage()) RenderPage();
  }
  // A new page goes to the end even when SetWorkingPage went back: with page 2 of 5 current, the
  // next is 6. This keeps page N at index N - 1 of FPages.
  FCurrentPage = ++FPageCount;
  auto page = std::make_unique<TdePageItem>(this);
  page->SetSettings(FPage);
  FItemRecorder.RecordInto(*page);
  OpenCanvas(page->Settings());
  // The move leaves page null, so its settings and lists are used before it.
  FPages.push_back(std::move(page));
  // Needs the page in FPages already, because UpdateBandRect looks it up there.
  SetBandType(TdeBandType::btContent);
}

void TdeCustomDocumentEngine::EndDoc() {
  if (!FIsDocumentStarted) return;
  // In this mode NewPage has rendered the earlier pages, so only the last one remains.
  if (FPreferences->ProcessAfterEachPage()) {
    RenderPage();
  } else {
    TranslateCanvas();
    for (int32_t page = 1; page <= static_cast<int32_t>(FPages.size()); ++page) {
      // RenderPage takes its page from FCurrentPage, so the loop moves that field and not just a
      // counter.
      FCurrentPage = page;
      RenderPage();
    }
  }
  Notify(OnBeforeEndDoc);
  FPages.clear();
  EndDocument();
  Notify(OnAfterEndDoc);
  // Comes before FinishDocument, which clears the file names.
  if (FPreferences->OpenAfterCreate() && !FEngineFileNames.empty()) platform::ShellOpenFile(FEngineFileNames.front());
  FinishDocument();
  FEngineStatus = TdeEngineStatus::esFinished;
}

void TdeCustomDocumentEngine::SetWorkingPage(int32_t PageNo) {
  // Earlier pages are already rendered and freed in this mode, so there is none to go back to.
  if (FPreferences->ProcessAfterEachPage()) return;
  if (PageNo <= 0 || PageNo > FPageCount) {
    // Returns to here when OnErrorMessage takes the report, hence the explicit return after it.
    ReportError(EInvalidPageNumber("Invalid Page Number"));
    return;
  }
  TdePageItem* target = GetPageItem(PageNo - 1);
  if (target == nullptr) return;
  if (TdePageItem* current = GetPageItem(FCurrentPage - 1)) {
    // The page being left keeps its flow offset, and its drawing is translated while the recorder
    // still points at it.
    current->SetOffsetY(FItemRecorder.CurrentOffsetY());
    TranslateCanvas();
    OpenCanvas(current->Settings());
  }
  FCurrentPage = PageNo;
  FItemRecorder.RecordInto(*target);
}

// Renders a page at most once: its slot in FPages is emptied at the end, and a later call for the
// same page finds null and returns.
void TdeCustomDocumentEngine::RenderPage() {
  if (FCurrentPage < 1 || FCurrentPage > static_cast<int32_t>(FPages.size())) return;
  // A reference to the slot, so that the reset below empties it in place and the other pages keep
  // their indexes.
  std::unique_ptr<TdePageItem>& page = FPages[static_cast<size_t>(FCurrentPage - 1)];
  if (!page) return;
  if (IsPageToRender(FCurrentPage)) {
    FPageEncoder.EncodePage(*page, FBandType);
  } else if (FPreferences->ProcessAfterEachPage()) {
    // What was drawn on the canvas of a page left out is dropped with it.
    FCanvas.reset();
  }
  // Nothing may go on pointing at the page's items, nor at the streams of its
  // image-stream items, nor at its lists.
  FreeItems(page->TextItems());
  ReleaseStreamResources();
  FreeItems(page->DocumentItems());
  // Done while the page still exists, so that the recorder lets go of its lists before they are
  // destroyed.
  FItemRecorder.ForgetLists(page.get());
  page.reset();
  // Pictures drawn once go with their page, so that what a long document
  // holds does not grow with its pages; kept as resources, they may be drawn
  // again up to its end.
  if (FPreferences->ProcessAfterEachPage() && !FPreferences->UseImagesAsResources()) FreeImageResources();
}

namespace {

// Flags the resource index of each image item in List. Slots already emptied are passed over,
// since dynamic_cast of a null pointer gives null, and an index outside the resources is ignored.
void MarkPicturesOf(const TdeItemList& List, std::vector<bool>& InUse) {
  for (const std::unique_ptr<TdeDocumentItem>& item : List) {
    const auto* image = dynamic_cast<const TdeImageItem*>(item.get());
    if (image != nullptr && image->IndexNo() >= 0 && static_cast<size_t>(image->IndexNo()) < InUse.size())
      InUse[static_cast<size_t>(image->IndexNo())] = true;
  }
}

void MarkPicturesOf(const TdeTableItem& Table, std::vector<bool>& InUse) {
  // Rows are numbered from 0, and the first null list ends the walk.
  for (int32_t row = 0; const TdeItemList* cells = Table.GetRowItems(row); ++row) MarkPicturesOf(*cells, InUse);
}

}  // namespace

// Marks the pictures still needed, then empties the other entries. Entries are never erased,
// because items refer to them by index: of five entries with only 3 used by the footer, 0, 1, 2
// and 4 are emptied and 3 stays at 3.
void TdeCustomDocumentEngine::FreeImageResources() {
  std::vector<TdeImageResource>& resources = FItemRecorder.ImageResources();
  std::vector<bool> inUse(resources.size(), false);
  for (TdeBandItem* band : {FItemRecorder.HeaderItem(), FItemRecorder.FooterItem(), FItemRecorder.WatermarkItem(),
                            FItemRecorder.StampItem()})
    if (band != nullptr) MarkPicturesOf(band->DocumentItems(), inUse);
  // Tables that are gone need no pictures, and dropping them keeps the list short.
  std::erase_if(FListedTables, [](const std::weak_ptr<TdeTableItem>& Table) { return Table.expired(); });
  for (const std::weak_ptr<TdeTableItem>& listed : FListedTables)
    if (const std::shared_ptr<TdeTableItem> table = listed.lock()) MarkPicturesOf(*table, inUse);
  // An open table is marked as well, since its cells may refer to pictures before it is written.
  if (FTableItem) MarkPicturesOf(*FTableItem, inUse);
  for (size_t i = 0; i < resources.size(); ++i)
    if (!inUse[i]) resources[i].reset();
}

// Brings the engine back to idle, both after a normal EndDoc and when DiscardOutputFiles gives the
// document up.
void TdeCustomDocumentEngine::FinishDocument() {
  // ClearEngineStates during the document may have removed the state saved at
  // its start; then there is nothing to restore.
  if (FDefaultState >= 0 && FDefaultState < FItemRecorder.EngineStateCount()) RestoreEngineState(FDefaultState);
  FItemRecorder.CloseBands();
  // The canvas was made on the metafile, so it goes first.
  FCanvas.reset();
  FMetafile.reset();
  // Must precede the clearing of the names, which say what to delete.
  if (FAbortCreation) DeleteOutputFiles();
  FEngineFileNames.clear();
  ClearEngineStates();
  FPages.clear();
  FItemRecorder.ImageResources().clear();
  FItemRecorder.ForgetLists(nullptr);
  FCurrentPage = 0;
  FPageCount = 0;
  FTextRotationAngle = 0;
  FTextAlignment = TdeHAlignment::haLeft;
  ResetFlow();
  FIsDocumentStarted = false;
}

void TdeCustomDocumentEngine::DeleteOutputFiles() {
  for (const std::u16string& name : FEngineFileNames) {
    if (platform::FileExists(name)) platform::DeleteFile(name);
  }
}

// Deletes first, because FinishDocument forgets the names. With FAbortCreation set it deletes
// again, and the FileExists test skips what is already gone.
void TdeCustomDocumentEngine::DiscardOutputFiles() {
  DeleteOutputFiles();
  FinishDocument();
}

std::unique_ptr<platform::TStream> TdeCustomDocumentEngine::CreateOutputFile(const std::u16string& FileName) {
  if (platform::FileExists(FileName)) platform::DeleteFile(FileName);
  try {
    // Only EStreamError becomes EFileCreateError; another exception passes through with the
    // document still started.
    return std::make_unique<platform::TFileStream>(FileName, platform::fmCreate);
  } catch (const platform::EStreamError&) {
    // FinishDocument leaves the status alone, so esError is still there for the caller after the
    // exception.
    FEngineStatus = TdeEngineStatus::esError;
    DiscardOutputFiles();
    throw EFileCreateError(kFileCreateErrorMessage);
  }
}

namespace {

// The extension of a file name, its full stop included; empty when the last
// part of the path has none.
std::u16string ExtractFileExt(const std::u16string& Name) {
  // Path separators are searched along with the full stop, so a dot in a folder name does not
  // count: "a.b/report" gives nothing, "a.b/report.pdf" gives ".pdf".
  const size_t dot = Name.find_last_of(u"./\\");
  if (dot == std::u16string::npos || Name[dot] != u'.') return {};
  return Name.substr(dot);
}

}  // namespace

// Drops the format's own extension whatever its case: with the extension "pdf", "Report.PDF" is
// kept as "Report" while "report.txt" stays whole. Ignored while a document is started.
void TdeCustomDocumentEngine::SetFileName(const std::u16string& Value) {
  if (FIsDocumentStarted) return;
  const std::u16string extension = ExtractFileExt(Value);
  if (!extension.empty() &&
      platform::UnicodeUpperCase(extension) == platform::UnicodeUpperCase(u"." + FFileExtension)) {
    FFileName = Value.substr(0, Value.size() - extension.size());
  } else {
    FFileName = Value;
  }
}

void TdeCustomDocumentEngine::SetSettings(TdeDocSettings* Value) {
  // A component whose display type this format refuses is refused before
  // the engine leaves the one it has.
  if (Value != nullptr) CheckBackgroundDisplayType(Value->BackgroundImageDisplayType());
  if (FSettings != nullptr) FSettings->RemoveEngine(*this);
  FSettings = Value;
  // AddEngine repeats the display type check that passed above and then copies the settings.
  // Giving the same component again lists the engine once and copies them anew.
  if (FSettings != nullptr) FSettings->AddEngine(*this);
}

void TdeCustomDocumentEngine::SetSetupDialog(TdeBaseDlg* Value) {
  // Taken out before being added, so that setting the same dialog twice leaves one entry.
  if (FSetupDialog != nullptr) std::erase(FSetupDialog->FEngineList, this);
  FSetupDialog = Value;
  if (FSetupDialog != nullptr) FSetupDialog->FEngineList.push_back(this);
}

void TdeCustomDocumentEngine::SetUserStream(platform::TStream* Value) {
  if (!FIsDocumentStarted) FUserStream = Value;
}

bool TdeCustomDocumentEngine::IsImageFormatSupported(TdeOutputImageFormat, std::u16string&) { return true; }

void TdeCustomDocumentEngine::CheckBackgroundDisplayType(TdeBackgroundDisplayType Value) const {
  if (!IsBackgroundDisplayTypeSupported(Value))
    throw ExUnsupportedBackgroundDisplayType(kUnsupportedBackgroundDisplayTypeMessage);
}

void TdeCustomDocumentEngine::SetBackgroundDisplayType(TdeBackgroundDisplayType Value) {
  // Throws before the assignment, which is what keeps the old value.
  CheckBackgroundDisplayType(Value);
  FBackgroundDisplayType = Value;
}

void TdeCustomDocumentEngine::SetMeasurementUnit(TdeUnitType Value) {
  // The factor read below comes from FUnits, so the unit is set there first.
  FUnits.SetMeasurementUnit(Value);
  // The settings objects read their lengths in the unit.
  FPage.SetNativeFactor(FUnits.NativeConversionFactor());
  FTextFormatting.SetNativeFactor(FUnits.NativeConversionFactor());
  FTableSettings.SetNativeFactor(FUnits.NativeConversionFactor());
}

void TdeCustomDocumentEngine::UpdateBandRect() {
  // Without a started document the units get null instead of page settings.
  const TdePageItem* page = FIsDocumentStarted ? GetPageItem(FCurrentPage - 1) : nullptr;
  FUnits.UpdateBandRect(page != nullptr ? &page->Settings() : nullptr, FBandType);
}

void TdeCustomDocumentEngine::SetBandType(TdeBandType Value) {
  FBandType = Value;
  UpdateBandRect();
}

void TdeCustomDocumentEngine::SetReferencePoint(TdeReferencePoint Value) {
  FUnits.SetReferencePoint(Value);
  UpdateBandRect();
}

// Draws the chosen sides along the margins, not along the paper's edge: a width of 816 with a
// right margin of 96 puts the right line at 720. Does nothing when no side is chosen or the page
// is gone.
void TdeCustomDocumentEngine::EncodePageBorder() {
  const TdeBorder& border = FPageBorder;
  if (!(border.DrawLeft || border.DrawRight || border.DrawTop || border.DrawBottom)) return;
  const TdePageItem* page = GetPageItem(FCurrentPage - 1);
  if (!page) return;
  const platform::TPen pen{border.Color, border.Width, border.Style};
  const TdePageSettings& s = page->Settings();
  const double left = s.LeftMargin();
  const double top = s.TopMargin();
  const double right = s.Width() - s.RightMargin();
  const double bottom = s.Height() - s.BottomMargin();
  if (border.DrawLeft) EncodeLine(left, top, left, bottom, pen);
  if (border.DrawRight) EncodeLine(right, top, right, bottom, pen);
  if (border.DrawTop) EncodeLine(left, top, right, top, pen);
  if (border.DrawBottom) EncodeLine(left, bottom, right, bottom, pen);
}

void TdeCustomDocumentEngine::EncodeMetafile(platform::TMetafile& Metafile, double X, double Y) {
  TdeMetafileProcessor processor(*this);
  processor.FCombineCharsToSentence = true;
  // X and Y count from the band's corner; the processor gets them with the band origin added.
  const double x = X + BandRect().Left, y = Y + BandRect().Top;
  // The metafile is translated as it is when the format works at the input resolution or when that
  // equals the screen's in both directions; otherwise it is replayed in page pixels first.
  if (FCapabilities.Contains(TdeCapabilityKind::ckInputRes) ||
      (InputXRes() == ScreenPixelsPerInch && InputYRes() == ScreenPixelsPerInch))
    return processor.Execute(Metafile, x, y);
  processor.Execute(ReplayAtPageSize(Metafile), x, y);
}

// The metafile played, at its own size, into a new one of the page's size
// in pixels, as a metafile canvas records it: drawn in that canvas's plain
// pixels, whatever mapping and reference device the metafile had.
std::string TdeCustomDocumentEngine::ReplayAtPageSize(const platform::TMetafile& Metafile) const {
  // Keeps the converted bytes alive for as long as source refers to them.
  const std::string wmfAsEmf = Metafile.Enhanced()
                                   ? std::string()
                                   : platform::WmfToEmf(Metafile.Data(), Metafile.Width(), Metafile.Height());
  const std::string& source = Metafile.Enhanced() ? Metafile.Data() : wmfAsEmf;
  const auto pixels = [](double V) {
    // Casting a double outside the range of int32_t is undefined, so the value is clamped first:
    // -5 gives 0, 3e9 gives 2147483647, and an infinity or NaN gives 0.
    return std::isfinite(V) ? static_cast<int32_t>(std::clamp(std::nearbyint(V), 0.0, double(INT32_MAX))) : 0;
  };
  return platform::ReplayEnhMetafile(source, pixels(ToPixelsX(FPage.Width())), pixels(ToPixelsY(FPage.Height())),
                                     {0, 0, double(Metafile.Width()), double(Metafile.Height())});
}

void TdeCustomDocumentEngine::EncodeStretchedMetafile(platform::TMetafile& Metafile, const TdeRect& DestRect) {
  TdeMetafileProcessor processor(*this);
  processor.FCombineCharsToSentence = true;
  // DestRect is passed on unchanged: no band origin is added here, unlike in EncodeMetafile.
  processor.ExecuteStretched(Metafile, DestRect);
}

bool TdeCustomDocumentEngine::CanRecordImage() const {
  return FIsDocumentStarted && FCapabilities.Contains(TdeCapabilityKind::ckImage) &&
         FItemsToRender.Contains(TdeItemsToRenderKind::irImage);
}

bool TdeCustomDocumentEngine::CanRecordShape() const {
  return FIsDocumentStarted && FCapabilities.Contains(TdeCapabilityKind::ckShape) &&
         FItemsToRender.Contains(TdeItemsToRenderKind::irShape);
}

const platform::Graphic* TdeCustomDocumentEngine::GetImageResource(int32_t Index) const {
  if (Index < 0 || Index >= ImageResourceCount()) return nullptr;
  return FItemRecorder.ImageResources()[static_cast<size_t>(Index)].get();
}

const platform::TMemoryStream* TdeCustomDocumentEngine::ImageResourceStream(int32_t Index) const {
  if (Index < 0 || Index >= ImageResourceCount()) return nullptr;
  return FItemRecorder.ImageResources()[static_cast<size_t>(Index)].Stream();
}

int32_t TdeCustomDocumentEngine::AddStreamResource(const platform::TMemoryStream& Stream) {
  if (!FIsDocumentStarted) return -1;
  // Only the address is stored, so Stream must live until ReleaseStreamResources empties the
  // entry.
  FItemRecorder.ImageResources().emplace_back(&Stream);
  return ImageResourceCount() - 1;
}

void TdeCustomDocumentEngine::FreeItems(TdeItemList& List) {
  for (std::unique_ptr<TdeDocumentItem>& item : List) item.reset();
}

void TdeCustomDocumentEngine::ReleaseStreamResources() {
  for (TdeImageResource& entry : FItemRecorder.ImageResources()) {
    // Emptied in place, so that the indexes of the picture entries still hold.
    if (entry.IsStream()) entry.reset();
  }
}

}  // namespace de

/*
 * Forwards document, page and text calls to one engine object and adds a little state and a few
 * rules around it: the ID of the document the engine starts with, a default font looked up once
 * and kept, and the unit last set. Both load methods hand the engine's result to LoadResult, which
 * on failure removes the document still selected and returns the error code. The page and text
 * calls carry no document ID, so they act on what the engine has selected: choose the document,
 * then the page, before calling them.
 */
#include "app/pdf_library.h"

#include <algorithm>
#include <array>
#include <vector>

#include "pdf/core/pdf_warnings.h"
#include "pdf/document/document.h"
#include "platform/runtime/fonts.h"
#include "platform/runtime/free_memory.h"

namespace app {

namespace {

// The default font for new text: the first of these that is installed.
constexpr std::array<const char*, 10> kDefaultFontCandidates = {
    "Arial Unicode MS", "Times New Roman", "Courier",      "Courier New", "Arial",
    "Arial Black",      "Verdana",         "Trebuchet MS", "Georgia",     "Comic Snas MS"};

// Makes one UTF-16 unit of each byte, which suits the plain ASCII names above but not UTF-8 text.
// The step through unsigned char matters where char is signed: byte 0xE9 would otherwise become
// 0xFFE9 in place of 0x00E9.
std::u16string Widen(const char* Text) {
  std::u16string out;
  for (const char* p = Text; *p; ++p) out += static_cast<char16_t>(static_cast<unsigned char>(*p));
  return out;
}

}  // namespace

// Relies on the order of the enumerators: pcmHoriTopLeft is 0 and gives 501, pcmVertBottomLeft is
// 7 and gives 508. Moving or inserting one shifts the numbers after it.
int32_t ImageCoordinatePropertyID(TPDFImageCoordinateMode Mode) { return 501 + static_cast<int32_t>(Mode); }

// Counts on the enumerators' order too: ppmBitsPerPixel is 3 and gives 403.
int32_t ImagePropertyID(TPDFImagePropertyMode Mode) { return 400 + static_cast<int32_t>(Mode); }

TPDFLibrary::TPDFLibrary() : FPDFLib(std::make_unique<pdf::TRaderiPDFLibrary0912>()) {
  // The engine starts with a blank document of its own, selected: that one is
  // the default document. A second blank one made beside it would cost every
  // run as much as reading a small page.
  FDefaultDocumentID = FPDFLib->SelectedDocument();
  // An empty name means that no family has been found, whatever name a new TFont carries.
  FDefaultFont.Name.clear();
}

// The optional is filled before the search, so an empty answer is kept as well and the fonts are
// listed only once. No lock guards this, which is why ThreadRegisterCJKFont calls it before
// starting its thread.
const std::u16string& TPDFLibrary::DefaultFontName() {
  if (FDefaultFontName) return *FDefaultFontName;
  FDefaultFontName.emplace();
  const std::vector<std::string> installed = platform::EnumFontFamilies(platform::DEFAULT_CHARSET);
  for (const char* name : kDefaultFontCandidates) {
    // The candidates' order decides, not that of the installed list: with Verdana and Courier
    // installed, Courier wins. Names must match exactly, case included.
    if (std::find(installed.begin(), installed.end(), name) == installed.end()) continue;
    *FDefaultFontName = Widen(name);
    FDefaultFont.Name = name;
    break;
  }
  return *FDefaultFontName;
}

const platform::TFont& TPDFLibrary::DefaultFont() {
  // Called for its side effect, as the lookup is what sets FDefaultFont.Name.
  DefaultFontName();
  return FDefaultFont;
}

TPDFLibrary::~TPDFLibrary() = default;

int32_t TPDFLibrary::LoadDocumentFile(const std::u16string& Path, const std::u16string& Pass) {
  return LoadResult(FPDFLib->LoadFromFile(Path, Pass));
}

int32_t TPDFLibrary::LoadDocumentStream(platform::TStream& InStream, const std::u16string& Pass) {
  return LoadResult(FPDFLib->LoadFromStream(InStream, Pass));
}

// A failed load adds no document; the wrapper's rule then drops the document
// that was selected before it, which the callers count on.
int32_t TPDFLibrary::LoadResult(int32_t Result) {
  if (Result != 0) return Result;
  // Read before the removal below, so that nothing RemoveDocument does can change the code
  // returned.
  const int32_t code = FPDFLib->LastErrorCode();
  const int32_t id = FPDFLib->SelectedDocument();
  if (id > 0) FPDFLib->RemoveDocument(id);
  return code;
}

// The entry numbers 1 to 6 are shared with the setters in pdf_library_services.cpp; change both
// sides together.
std::u16string TPDFLibrary::Author() { return FPDFLib->GetInformation(1); }
std::u16string TPDFLibrary::Title() { return FPDFLib->GetInformation(2); }
std::u16string TPDFLibrary::Subject() { return FPDFLib->GetInformation(3); }
std::u16string TPDFLibrary::Keywords() { return FPDFLib->GetInformation(4); }
std::u16string TPDFLibrary::Creator() { return FPDFLib->GetInformation(5); }
std::u16string TPDFLibrary::Producer() { return FPDFLib->GetInformation(6); }
std::u16string TPDFLibrary::Language() { return FPDFLib->GetLanguage(); }

int32_t TPDFLibrary::PageCount() { return FPDFLib->PageCount(); }
int32_t TPDFLibrary::SelectPage(int32_t PageId) { return FPDFLib->SelectPage(PageId); }
int32_t TPDFLibrary::SelectedPage() { return FPDFLib->SelectedPage(); }

TPageSize TPDFLibrary::PageDimensions() { return {FPDFLib->PageWidth(), FPDFLib->PageHeight()}; }

int32_t TPDFLibrary::PageRotation() { return FPDFLib->PageRotation(); }

// The enumerator's position is the engine's selector, 0 for bottom left up to 3 for bottom right,
// so TPDFOriginCoord must keep its order.
int32_t TPDFLibrary::SetOrigin(TPDFOriginCoord Coord) { return FPDFLib->SetOrigin(static_cast<int32_t>(Coord)); }

void TPDFLibrary::SetPageMeasurementUnits(TPDFMeasurementUnits Value) {
  FPDFLib->SetMeasurementUnits(Value == TPDFMeasurementUnits::pmuInchs ? 2 : 1);
  // Keeps the caller's own choice, since the engine's 1 stands for both metric units. After
  // pmuCentimeters an A4 page is still about 210 wide, and the caller has to divide by ten.
  FPageMeasurementUnits = Value;
}

std::u16string TPDFLibrary::GetPageText(int32_t ExtractOptions) { return FPDFLib->GetPageText(ExtractOptions); }

std::u16string TPDFLibrary::GetPageTextAndImageList(int32_t ExtractOptions, int32_t& ImageListID,
                                                    bool ListOnlyWithText) {
  return FPDFLib->GetPageTextAndImageList(ExtractOptions, ImageListID, ListOnlyWithText);
}

int64_t TPDFLibrary::ListedImageCount() const { return FPDFLib->ListedImageCount(); }

void TPDFLibrary::ReleaseDonePages() { FPDFLib->ReleaseDonePages(); }

int32_t TPDFLibrary::HeldParsedObjCount() const { return FPDFLib->HeldParsedObjCount(); }

int32_t TPDFLibrary::NewDocument() { return FPDFLib->NewDocument(); }
int32_t TPDFLibrary::DocumentCount() { return FPDFLib->DocumentCount(); }
int32_t TPDFLibrary::SelectDocument(int32_t DocId) { return FPDFLib->SelectDocument(DocId); }
int32_t TPDFLibrary::SelectedDocument() { return FPDFLib->SelectedDocument(); }
std::vector<std::string> TPDFLibrary::ContentCutWarnings(int32_t DocId) const {
  std::vector<std::string> lines;
  const pdf::TPDFDocument* document = FPDFLib->DocumentFromID(DocId);
  // An ID without a document gives the same empty list as a document with nothing cut.
  if (document == nullptr) return lines;
  for (const pdf::TPDFWarning& warning : document->Warnings().Items()) {
    if (!pdf::TellsOfMissingContent(warning.Kind)) continue;
    // Any other kind that passes the filter is labelled as a page, so a new one whose ObjNum is
    // not a page's needs its own label here.
    const char* what = warning.Kind == pdf::TPDFWarningKind::wkPictureLeftOut ? "image object " : "page object ";
    lines.push_back(what + std::to_string(warning.ObjNum) + ": " + warning.Message);
  }
  return lines;
}

int32_t TPDFLibrary::RemoveDocument(int32_t DocId) {
  const int32_t removed = FPDFLib->RemoveDocument(DocId);
  // A large document's objects would otherwise stay with the thread that
  // freed them, out of reach of the next document loaded elsewhere.
  if (removed != 0) platform::ReturnFreedMemory();
  return removed;
}

}  // namespace app

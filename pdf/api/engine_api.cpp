/*
 * Manages the open documents and what is selected in them, and converts between the caller's units
 * and points. New and loaded documents both go through AddDocument, which lists a document before
 * selecting it; selecting also replaces the selected image and font, which belong to one document.
 * Page calls go through SelPageTree, which passes on the current stop request first. The
 * document's scale holds caller units per point, so sizes handed out are multiplied by it and
 * values coming in are divided by it.
 */
#include "pdf/api/engine_api.h"

#include <cmath>
#include <exception>

#include "pdf/api/image_search.h"
#include "pdf/core/pdf_date.h"
#include "pdf/core/unicode_transcoders.h"
#include "pdf/core/wide_file_stream.h"
#include "pdf/document/document_info.h"
#include "pdf/render/page_turn.h"

namespace pdf {

namespace {

// Caller units per point, the form in which a document keeps its scale: 72 points times 25.4 / 72
// are 25.4 millimetres.
constexpr double kMillimetresPerPoint = 25.4 / 72;
constexpr double kInchesPerPoint = 1.0 / 72;
// Producer and Creator of the documents the engine makes.
constexpr char16_t kBanner[] = u"Docovia PDF engine 9.12";

}  // namespace

// FSelDoc is null until AddDocument has run, and SelectPage uses it at once, so the order of the
// two calls matters.
TZadevORE::TZadevORE() {
  AddDocument(MakeBlankDocument());
  SelectPage(1);
}

TZadevORE::~TZadevORE() = default;

std::u16string TZadevORE::LibraryVersion() {
  FLastErrorCode = 0;
  return u"9.12";
}

int32_t TZadevORE::GetDocumentID(int32_t Index) {
  if (Index < 1 || Index > DocumentCount()) return 0;
  TPDFDocument* doc = FDocs[static_cast<size_t>(Index - 1)].get();
  return FIntCasts.ObjectToID(doc, doc);
}

// The first image and the first font of the document become the selected ones, even when the
// document was selected already. An unknown ID returns before anything changes.
int32_t TZadevORE::SelectDocument(int32_t DocumentID) {
  TPDFDocument* doc = DocumentFromID(DocumentID);
  if (doc == nullptr) return 0;
  FSelDoc = doc;
  FSelImage = Image(*doc, 0);
  FSelFont = doc->FontByIndex(0);
  return 1;
}

int32_t TZadevORE::SelectedDocument() { return FIntCasts.ObjectToID(FSelDoc, FSelDoc); }

std::unique_ptr<TPDFDocument> TZadevORE::MakeBlankDocument() {
  auto doc = std::make_unique<TPDFDocument>();
  doc->CreateBlank();
  SetInfo(*doc, "Producer", kBanner, TPDFStorageMode::smString);
  SetInfo(*doc, "Creator", kBanner, TPDFStorageMode::smString);
  SetInfo(*doc, "CreationDate", ASCIIToWide(NowToPDFDate()), TPDFStorageMode::smString);
  SetInfo(*doc, "ModDate", ASCIIToWide(NowToPDFDate()), TPDFStorageMode::smString);
  return doc;
}

// The plain pointer is taken before the move and stays good, since the object itself does not
// move. The document must be in FDocs before SelectDocument, which finds it through DocumentFromID
// and refuses one that is not listed.
int32_t TZadevORE::AddDocument(std::unique_ptr<TPDFDocument> Doc) {
  TPDFDocument* doc = Doc.get();
  FDocs.push_back(std::move(Doc));
  const int32_t id = FIntCasts.ObjectToID(doc, doc);
  SelectDocument(id);
  return id;
}

int32_t TZadevORE::NewDocument() {
  FLastErrorCode = 0;
  try {
    const int32_t id = AddDocument(MakeBlankDocument());
    SelectPage(1);
    return id;
  } catch (const std::exception&) {
    return 0;
  }
}

int32_t TZadevORE::IndexOfDocument(const TPDFDocument* Doc) const {
  for (size_t i = 0; i < FDocs.size(); ++i)
    if (FDocs[i].get() == Doc) return static_cast<int32_t>(i);
  // The index is 0-based, so 0 is a hit and callers test for a negative value.
  return -1;
}

TPDFPageTree& TZadevORE::SelPageTree() const {
  TPDFPageTree& tree = *FSelDoc->PageTree();
  // SetStop only stores the request in FStop; handing it over at each access lets a later request
  // reach whichever document is selected then.
  tree.SetStop(FStop);
  return tree;
}

TPDFFontStore& TZadevORE::FontStore() {
  // The index operator adds an empty entry for a document not seen before, which the next line
  // fills. The key is the document's address, so RemoveDocument must erase the entry before that
  // address can be used again.
  std::unique_ptr<TPDFFontStore>& store = FFontStores[FSelDoc];
  if (store == nullptr) store = std::make_unique<TPDFFontStore>();
  return *store;
}

int32_t TZadevORE::RemoveDocument(int32_t DocumentID) {
  TPDFDocument* doc = DocumentFromID(DocumentID);
  if (doc == nullptr) return 0;
  // The replacement is added before the last document goes, so the list is never empty; when it
  // cannot be made, the removal is refused. NewDocument also selects it, so the branch for the
  // selected document below is then skipped.
  if (DocumentCount() == 1 && NewDocument() == 0) return 0;
  const int32_t position = IndexOfDocument(doc);
  if (doc == FSelDoc) {
    // The neighbour before takes over, or the one after when the first is removed: of three
    // documents, removing the third selects the second. Index 1 exists here because the list holds
    // at least two.
    TPDFDocument* next = FDocs[static_cast<size_t>(position > 0 ? position - 1 : 1)].get();
    SelectDocument(FIntCasts.ObjectToID(next, next));
  }
  // The IDs and the font store are dropped while the document is still alive, as the store's
  // records use its objects; erasing from FDocs destroys it.
  FIntCasts.Release(doc);
  FFontStores.erase(doc);
  FDocs.erase(FDocs.begin() + position);
  return 1;
}

int32_t TZadevORE::LoadDocument(const std::function<RADOLoadResult(TPDFDocument&)>& Load) {
  FLastErrorCode = 0;
  // The new document stays local until it has loaded, so on each failing return it is destroyed
  // and the list and the selection are untouched.
  auto doc = std::make_unique<TPDFDocument>();
  switch (Load(*doc)) {
    case RADOLoadResult::lrOkay: AddDocument(std::move(doc)); return 1;
    case RADOLoadResult::lrWrongPassword: FLastErrorCode = ErrPassword; return 0;
    case RADOLoadResult::lrUnknownEncryption: FLastErrorCode = ErrEncryption; return 0;
    case RADOLoadResult::lrError: break;
  }
  FLastErrorCode = ErrCannotOpen;
  return 0;
}

int32_t TZadevORE::LoadFromFile(const std::u16string& FileName, const std::u16string& Password) {
  if (!WideFileExists(FileName)) return 0;
  try {
    TZadevOREWideFileStream stream(FileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    if (LoadFromStream(stream, Password) != 1) return 0;
  } catch (const std::exception&) {
    return 0;
  }
  // A successful load has selected the new document, so FSelDoc is the one just read from
  // FileName.
  FSelDoc->SetSourceFileName(FileName);
  return 1;
}

int32_t TZadevORE::LoadFromStream(platform::TStream& InStream, const std::u16string& Password) {
  return LoadDocument([&](TPDFDocument& Doc) { return Doc.LoadFromStream(InStream, Password); });
}

int32_t TZadevORE::LoadFromString(std::string Source, const std::u16string& Password) {
  // Moving Source out is possible because LoadDocument calls Load once.
  return LoadDocument([&](TPDFDocument& Doc) { return Doc.LoadFromString(std::move(Source), Password); });
}

std::u16string TZadevORE::GetDocumentFileName() { return FSelDoc->SourceFileName(); }

int32_t TZadevORE::GetDocumentFileSize() { return static_cast<int32_t>(FSelDoc->SourceFileSize()); }

int32_t TZadevORE::GetDocumentRepaired() { return FSelDoc->Repaired() ? 1 : 0; }

int32_t TZadevORE::PageCount() { return FSelDoc->PageCount(); }

int32_t TZadevORE::SelectPage(int32_t PageNumber) {
  TPDFPageTree& tree = SelPageTree();
  tree.SetPage(PageNumber);
  // The page is read back because SetPage reports nothing here. The font steps below run for a
  // refused number too, on the page that stayed current.
  const int32_t result = tree.Page() == PageNumber ? 1 : 0;
  // A new page starts without font and text size: the selected font is
  // applied again, and the text size too when the page kept one.
  const double textSize = GetTextSize();
  SelectFont(SelectedFont());
  if (textSize > 0) SetTextSize(textSize);
  return result;
}

int32_t TZadevORE::SelectedPage() { return SelPageTree().Page(); }

// A page 612 points wide measures 612 * 25.4 / 72 = 215.9 in millimetres.
double TZadevORE::PageWidth() { return SelPageTree().PageWidth() * FSelDoc->Scale(); }

double TZadevORE::PageHeight() { return SelPageTree().PageHeight() * FSelDoc->Scale(); }

int32_t TZadevORE::PageRotation() { return PageQuarterTurn(SelPageTree().ThisPage()); }

// The unit is stored in the same scale that SetScale and MultiplyScale change, so choosing one
// discards their factors.
int32_t TZadevORE::SetMeasurementUnits(int32_t MeasurementUnits) {
  switch (MeasurementUnits) {
    case 1: FSelDoc->SetScale(kMillimetresPerPoint); break;
    case 2: FSelDoc->SetScale(kInchesPerPoint); break;
    default: FSelDoc->SetScale(1.0);
  }
  return 1;
}

int32_t TZadevORE::SetOrigin(int32_t Origin) {
  FSelDoc->SetOrigin(Origin >= 0 && Origin <= 3 ? Origin : 0);
  return 1;
}

int32_t TZadevORE::GetOrigin() { return FSelDoc->Origin(); }

namespace {

// A scale the conversions can divide by.
bool UsableScale(double Scale) { return std::isfinite(Scale) && Scale != 0; }

}  // namespace

int32_t TZadevORE::SetScale(double NewScale) {
  // Zero is tested before the division. An infinite factor gives 0, and a tiny one may overflow to
  // infinity; UsableScale refuses both, and NaN as well.
  if (NewScale == 0 || !UsableScale(1 / NewScale)) return 0;
  FSelDoc->SetScale(1 / NewScale);
  return 1;
}

int32_t TZadevORE::MultiplyScale(double MultScaleBy) {
  if (MultScaleBy == 0 || !UsableScale(FSelDoc->Scale() / MultScaleBy)) return 0;
  // Fewer units fit into a point as the unit grows: from millimetres, a factor of 10 gives
  // centimetres.
  FSelDoc->SetScale(FSelDoc->Scale() / MultScaleBy);
  return 1;
}

TPDFDocument* TZadevORE::DocumentFromID(int32_t ID) const {
  TPDFDocument* doc = FIntCasts.IDToObject<TPDFDocument>(ID);
  return doc != nullptr && IndexOfDocument(doc) >= 0 ? doc : nullptr;
}

double TZadevORE::UnitsToPoints(double Value) { return Value / FSelDoc->Scale(); }

double TZadevORE::HorzToPoints(double X) {
  const double x = UnitsToPoints(X);
  const int32_t origin = FSelDoc->Origin();
  // Origins 2 and 3 lie on the right edge, so x counts leftwards from it: on a page 612 points
  // wide, 100 points become 512. The width comes from the page tree in points, as PageWidth()
  // would already be scaled.
  return origin == 2 || origin == 3 ? SelPageTree().PageWidth() - x : x;
}

double TZadevORE::VertToPoints(double Y) {
  const double y = UnitsToPoints(Y);
  const int32_t origin = FSelDoc->Origin();
  // Origins 1 and 2 lie on the top edge: 1 inch down a page 792 points high is 792 - 72 = 720.
  return origin == 1 || origin == 2 ? SelPageTree().PageHeight() - y : y;
}

}  // namespace pdf

// The API object: its document list and IDs, loading with its error codes,
// page selection, units and origins.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "pdf/api/engine_api.h"
#include "platform/runtime/file.h"
#include "tests/support/corpus.h"
#include "tests/support/pdf_builder.h"
#include "tests/support/sample_pdfs.h"

using namespace pdf;

namespace {

// The ID of the first document of a new API object; the next document gets the number after it.
constexpr int32_t kMark = TObjectIDTable::IDMark;

// Two pages: Letter, then A4 inherited from the Pages node.
std::string TwoPagePdf() {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] /MediaBox [0 0 595 842] >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.SetObject(4, "<< /Type /Page /Parent 2 0 R >>");
  pdf.SetTrailer("/Root 1 0 R");
  return pdf.Build();
}

// The user and the owner password differ, so tests can open the file with either and see others
// refused.
std::string EncryptedPdf() {
  return testsupport::BuildEncryptedPagePdf(testsupport::PdfCipher::AES128, "user", "owner");
}

// A file in the test's temporary folder, removed with the object.
class TempFile {
 public:
  // The unnamed stream closes at the end of its statement, so the bytes are on disk before a test
  // opens the file by name.
  TempFile(const std::string& Name, const std::string& Bytes)
      : FPath(std::filesystem::temp_directory_path() / ("docovia_api_" + Name)) {
    std::ofstream(FPath, std::ios::binary) << Bytes;
  }
  ~TempFile() { std::filesystem::remove(FPath); }
  std::u16string Name() const { return platform::Utf8ToUtf16(FPath.string()); }

 private:
  std::filesystem::path FPath;
};

// A new object is never without a document: it starts with one blank Letter page, selected, and no
// error.
TEST(EngineApi, FreshObjectHasOneBlankDocument) {
  TRaderiPDFLibrary0912 api;
  EXPECT_EQ(api.DocumentCount(), 1);
  EXPECT_EQ(api.SelectedDocument(), kMark);
  EXPECT_EQ(api.GetDocumentID(1), kMark);
  EXPECT_EQ(api.PageCount(), 1);
  EXPECT_EQ(api.SelectedPage(), 1);
  EXPECT_EQ(api.LastErrorCode(), 0);
  EXPECT_EQ(api.PageWidth(), 612);
  EXPECT_EQ(api.PageHeight(), 792);
  EXPECT_EQ(api.GetDocumentFileName(), u"");
  EXPECT_EQ(api.LibraryVersion(), u"9.12");
}

TEST(EngineApi, UnknownIdsResolveToNothing) {
  TZadevORE api;
  // Having the mark is not enough: kMark + 1 is the ID the next document would get, and it finds
  // nothing until then. The number 1 lacks the mark altogether.
  for (const int32_t id : {0, kMark + 1, kMark + 0x07FFFFFF, 0x12345678, -1, 0x00000000 | 1}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(api.DocumentFromID(id), nullptr);
    EXPECT_EQ(api.SelectDocument(id), 0);
    EXPECT_EQ(api.RemoveDocument(id), 0);
  }
  // GetDocumentID takes a position counted from 1, so 0 and 2 both miss in a list of one.
  EXPECT_EQ(api.GetDocumentID(0), 0);
  EXPECT_EQ(api.GetDocumentID(2), 0);
  // Bits 29 and 31 are not part of the mark.
  EXPECT_NE(api.DocumentFromID(kMark | 0x20000000), nullptr);
  // The refused removals above must have left the list and the selection as they were.
  EXPECT_EQ(api.DocumentCount(), 1);
  EXPECT_EQ(api.SelectedDocument(), api.GetDocumentID(1));
}

// A new document goes to the end of the list and becomes the selected one, while the ID of the
// first stays valid and keeps its position.
TEST(EngineApi, IdsAreStableAndDistinct) {
  TZadevORE api;
  const int32_t first = api.SelectedDocument();
  const int32_t second = api.NewDocument();
  EXPECT_EQ(second, kMark + 1);
  EXPECT_EQ(api.SelectedDocument(), second);
  EXPECT_EQ(api.GetDocumentID(2), second);
  EXPECT_EQ(api.GetDocumentID(1), first);
  EXPECT_EQ(api.SelectDocument(first), 1);
  EXPECT_EQ(api.SelectedDocument(), first);
}

// Each round loads a document, which selects it, and removes it again. All IDs removed so far are
// then tried once more, so an old ID that came to name a later document would show up in the round
// where it happens.
TEST(EngineApi, RemovedDocumentIdNeverResolvesAgain) {
  TZadevORE api;
  const std::string bytes = TwoPagePdf();
  std::set<int32_t> removed;
  // Freed documents leave their addresses to the ones loaded after them.
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(api.LoadFromString(bytes, u""), 1);
    const int32_t id = api.SelectedDocument();
    EXPECT_FALSE(removed.count(id)) << "an ID was handed out twice";
    ASSERT_EQ(api.RemoveDocument(id), 1);
    removed.insert(id);
    for (const int32_t old : removed) {
      EXPECT_EQ(api.DocumentFromID(old), nullptr);
      EXPECT_EQ(api.SelectDocument(old), 0);
      EXPECT_EQ(api.RemoveDocument(old), 0);
    }
  }
  EXPECT_EQ(api.DocumentCount(), 1);
}

// The blank document goes first, which leaves the loaded one alone in the list. Removing that as
// well makes a new blank document, so the list never becomes empty, and its ID is neither of the
// two used before.
TEST(EngineApi, RemovingTheOnlyDocumentLeavesANewBlankOne) {
  TZadevORE api;
  const int32_t first = api.SelectedDocument();
  ASSERT_EQ(api.LoadFromString(TwoPagePdf(), u""), 1);
  ASSERT_EQ(api.RemoveDocument(first), 1);
  const int32_t loaded = api.SelectedDocument();
  ASSERT_EQ(api.RemoveDocument(loaded), 1);
  EXPECT_EQ(api.DocumentCount(), 1);
  EXPECT_NE(api.SelectedDocument(), loaded);
  EXPECT_NE(api.SelectedDocument(), first);
  EXPECT_EQ(api.SelectedDocument(), api.GetDocumentID(1));
  EXPECT_EQ(api.PageCount(), 1);
}

TEST(EngineApi, RemovingTheSelectedDocumentSelectsANeighbour) {
  TZadevORE api;
  // The list runs a, b, c; then b, c; then b, c, d; then b, c again; and at the end only c.
  const int32_t a = api.SelectedDocument();
  const int32_t b = api.NewDocument();
  const int32_t c = api.NewDocument();
  // The selected first goes: the one after it is selected.
  ASSERT_EQ(api.SelectDocument(a), 1);
  ASSERT_EQ(api.RemoveDocument(a), 1);
  EXPECT_EQ(api.SelectedDocument(), b);
  // The selected last goes: the one before it is selected.
  const int32_t d = api.NewDocument();
  ASSERT_EQ(api.SelectedDocument(), d);
  ASSERT_EQ(api.RemoveDocument(d), 1);
  EXPECT_EQ(api.SelectedDocument(), c);
  // Another document goes: the selection stays.
  ASSERT_EQ(api.RemoveDocument(b), 1);
  EXPECT_EQ(api.SelectedDocument(), c);
  EXPECT_EQ(api.DocumentCount(), 1);
}

// A failed load adds no document and moves no selection; it only sets the error code. A missing or
// wrong password gives ErrPassword, while bytes that are no PDF, or no bytes at all, give
// ErrCannotOpen.
TEST(EngineApi, LoadErrorsKeepTheListAndSelection) {
  TZadevORE api;
  const int32_t blank = api.SelectedDocument();
  const std::string encrypted = EncryptedPdf();

  EXPECT_EQ(api.LoadFromString(encrypted, u""), 0);
  EXPECT_EQ(api.LastErrorCode(), ErrPassword);
  EXPECT_EQ(api.LoadFromString(encrypted, u"wrong"), 0);
  EXPECT_EQ(api.LastErrorCode(), ErrPassword);
  EXPECT_EQ(api.LoadFromString("this is not a PDF file", u""), 0);
  EXPECT_EQ(api.LastErrorCode(), ErrCannotOpen);
  EXPECT_EQ(api.LoadFromString("", u""), 0);
  EXPECT_EQ(api.LastErrorCode(), ErrCannotOpen);
  EXPECT_EQ(api.DocumentCount(), 1);
  EXPECT_EQ(api.SelectedDocument(), blank);

  platform::TMemoryStream stream;
  stream.LoadFromString(encrypted);
  // The owner password opens the file as well as the user password does, and success clears the
  // code the failures left.
  EXPECT_EQ(api.LoadFromStream(stream, u"owner"), 1);
  EXPECT_EQ(api.LastErrorCode(), 0);
  EXPECT_EQ(api.DocumentCount(), 2);
  EXPECT_NE(api.SelectedDocument(), blank);
  // The sample's page is 300 points wide and the blank one 612, so this shows that the loaded
  // document is the selected one.
  EXPECT_EQ(api.PageWidth(), 300);
  // A document from a stream or string has no file name, yet its size is known from the bytes
  // given.
  EXPECT_EQ(api.GetDocumentFileName(), u"");
  EXPECT_EQ(api.GetDocumentFileSize(), static_cast<int32_t>(encrypted.size()));
  EXPECT_EQ(api.GetDocumentRepaired(), 0);
}

// The error code changes once the file itself could be opened. A missing file returns 0 and leaves
// whatever code the call before had set, so a caller cannot tell from the code alone why such a
// load failed.
TEST(EngineApi, LoadFromFileLeavesTheCodeUntilTheFileIsOpen) {
  TZadevORE api;
  const TempFile encrypted("encrypted.pdf", EncryptedPdf());
  const TempFile junk("junk.pdf", "%PDF-1.4 and nothing else");
  const std::u16string missing = platform::Utf8ToUtf16(
      (std::filesystem::temp_directory_path() / "docovia_api_missing.pdf").string());

  EXPECT_EQ(api.LoadFromFile(encrypted.Name(), u"nope"), 0);
  EXPECT_EQ(api.LastErrorCode(), ErrPassword);
  // A missing file reports nothing of its own.
  EXPECT_EQ(api.LoadFromFile(missing, u""), 0);
  // This is still the code of the wrong password two calls earlier.
  EXPECT_EQ(api.LastErrorCode(), ErrPassword);
  EXPECT_EQ(api.LoadFromFile(junk.Name(), u""), 0);
  // The junk file exists and starts like a PDF, so its contents are looked at and the code is
  // replaced.
  EXPECT_EQ(api.LastErrorCode(), ErrCannotOpen);
  EXPECT_EQ(api.DocumentCount(), 1);

  ASSERT_EQ(api.LoadFromFile(encrypted.Name(), u"user"), 1);
  EXPECT_EQ(api.LastErrorCode(), 0);
  EXPECT_EQ(api.GetDocumentFileName(), encrypted.Name());
  EXPECT_EQ(api.DocumentCount(), 2);
  // Other operations leave the code alone; LibraryVersion resets it.
  EXPECT_EQ(api.LoadFromFile(missing, u""), 0);
  // The code was 0 after the successful load, and the missing file kept it so. This failed load
  // sets ErrCannotOpen, which then outlasts a successful page selection and a refused removal.
  EXPECT_EQ(api.LoadFromString("junk", u""), 0);
  EXPECT_EQ(api.SelectPage(1), 1);
  EXPECT_EQ(api.RemoveDocument(0), 0);
  EXPECT_EQ(api.LastErrorCode(), ErrCannotOpen);
  api.LibraryVersion();
  EXPECT_EQ(api.LastErrorCode(), 0);
}

// Does for a real encrypted file what the built ones do above, and also checks that the name it
// was loaded by is kept.
TEST(EngineApi, CorpusFileWithoutItsPassword) {
  DOCOVIA_CORPUS_OR_SKIP();
  const std::u16string file = platform::Utf8ToUtf16(
      (testsupport::CorpusDir() / "gen-libreoffice-report-aes-256.pdf").string());
  TZadevORE api;
  const int32_t blank = api.SelectedDocument();
  EXPECT_EQ(api.LoadFromFile(file, u""), 0);
  EXPECT_EQ(api.LastErrorCode(), ErrPassword);
  EXPECT_EQ(api.DocumentCount(), 1);
  EXPECT_EQ(api.SelectedDocument(), blank);
  ASSERT_EQ(api.LoadFromFile(file, u"user"), 1);
  EXPECT_EQ(api.PageCount(), 2);
  EXPECT_EQ(api.GetDocumentFileName(), file);
}

TEST(EngineApi, PageSelection) {
  TZadevORE api;
  ASSERT_EQ(api.LoadFromString(TwoPagePdf(), u""), 1);
  EXPECT_EQ(api.PageCount(), 2);
  EXPECT_EQ(api.SelectedPage(), 1);
  EXPECT_EQ(api.SelectPage(2), 1);
  EXPECT_EQ(api.PageWidth(), 595);
  EXPECT_EQ(api.PageHeight(), 842);
  // Unlike rendering, selecting does not clamp: numbers outside 1 to the page count are refused
  // and page 2 stays selected.
  for (const int32_t page : {0, 3, -1}) {
    EXPECT_EQ(api.SelectPage(page), 0) << page;
    EXPECT_EQ(api.SelectedPage(), 2);
  }
  // Each document keeps its own page.
  const int32_t loaded = api.SelectedDocument();
  // Position 1 is the blank document the object started with, whose own selected page is still 1.
  ASSERT_EQ(api.SelectDocument(api.GetDocumentID(1)), 1);
  EXPECT_EQ(api.SelectedPage(), 1);
  ASSERT_EQ(api.SelectDocument(loaded), 1);
  EXPECT_EQ(api.SelectedPage(), 2);
}

// Callers loop up to PageCount, so a false Count of two thousand million must not reach them. The
// one page in Kids is counted, and page 2 is refused although the root claims it.
TEST(EngineApi, PageCountIsWhatTheTreeHoldsNotWhatItsRootClaims) {
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.SetObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 2000000000 >>");
  pdf.SetObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  pdf.SetTrailer("/Root 1 0 R");
  TZadevORE api;
  ASSERT_EQ(api.LoadFromString(pdf.Build(), u""), 1);
  EXPECT_EQ(api.PageCount(), 1);
  EXPECT_EQ(api.PageWidth(), 200);
  for (const int32_t page : {2, 2000000000}) EXPECT_EQ(api.SelectPage(page), 0) << page;
  EXPECT_EQ(api.SelectedPage(), 1);
}

// Turns are brought into the range 0 to 270: the inherited -90 reads as 270 and 540 as 180. An
// entry of the page's own that is no quarter turn, such as 45 or a string, gives 0 and does not
// fall back to the inherited turn.
TEST(EngineApi, PageRotationIsTheQuarterTurnAViewerShowsThePageWith) {
  // The Pages node turns its pages by -90 unless a page says otherwise; the
  // size stays the unturned page's.
  const std::pair<const char*, int32_t> pages[] = {{"", 270},         {"/Rotate 90", 90},    {"/Rotate 540", 180},
                                                   {"/Rotate 45", 0}, {"/Rotate 4 0 R", 90}, {"/Rotate (x)", 0}};
  testsupport::PdfBuilder pdf;
  pdf.SetObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Pages start at object 10 so that 2 stays free for the Pages node and 4 for the turn one page
  // refers to.
  int32_t object = 10;
  for (const auto& [entry, turn] : pages) {
    pdf.SetObject(object, std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] ") + entry + " >>");
    kids += std::to_string(object++) + " 0 R ";
  }
  pdf.SetObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count 6 /Rotate -90 >>");
  // The turn reached by reference: -270 + 360 = 90.
  pdf.SetObject(4, "-270");
  pdf.SetTrailer("/Root 1 0 R");
  TZadevORE api;
  ASSERT_EQ(api.LoadFromString(pdf.Build(), u""), 1);
  for (int32_t page = 1; page <= 6; ++page) {
    ASSERT_EQ(api.SelectPage(page), 1);
    EXPECT_EQ(api.PageRotation(), pages[page - 1].second) << page;
    EXPECT_EQ(api.PageWidth(), 200) << page;
  }
}

TEST(EngineApi, UnitsAndOrigins) {
  TZadevORE api;  // the blank page is Letter
  const struct {
    int32_t Units;
    double Width, Height;
  } units[] = {{2, 8.5, 11}, {1, 215.9, 279.4}, {0, 612, 792}, {7, 612, 792}, {-1, 612, 792}};
  // Unit 2 is inches, 612 / 72 = 8.5, and unit 1 is millimetres, 612 / 72 x 25.4 = 215.9. Other
  // numbers are accepted with a 1 as well and work as points.
  for (const auto& u : units) {
    SCOPED_TRACE(u.Units);
    EXPECT_EQ(api.SetMeasurementUnits(u.Units), 1);
    EXPECT_NEAR(api.PageWidth(), u.Width, 1e-9);
    EXPECT_NEAR(api.PageHeight(), u.Height, 1e-9);
  }

  ASSERT_EQ(api.SetMeasurementUnits(2), 1);
  // Where (1 in, 2 in) of each origin lies in points.
  const struct {
    int32_t Origin, Expected;
    double X, Y;
  } origins[] = {{0, 0, 72, 144}, {1, 1, 72, 648},  {2, 2, 540, 648}, {3, 3, 540, 144},
                 {4, 0, 72, 144}, {-1, 0, 72, 144}, {99, 0, 72, 144}};
  // Origins 0 to 3 are the bottom-left, top-left, top-right and bottom-right corners, and other
  // numbers fall back to 0. From the top right, 1 inch across is 612 - 72 = 540 and 2 inches down
  // is 792 - 144 = 648. UnitsToPoints converts a length, so the origin does not affect it.
  for (const auto& o : origins) {
    SCOPED_TRACE(o.Origin);
    EXPECT_EQ(api.SetOrigin(o.Origin), 1);
    EXPECT_EQ(api.GetOrigin(), o.Expected);
    EXPECT_NEAR(api.HorzToPoints(1.0), o.X, 1e-9);
    EXPECT_NEAR(api.VertToPoints(2.0), o.Y, 1e-9);
    EXPECT_NEAR(api.UnitsToPoints(0.5), 36, 1e-9);
  }
  ASSERT_EQ(api.SetOrigin(1), 1);
  EXPECT_NEAR(api.VertToPoints(1.0), 720, 1e-9);

  // Settings belong to the document.
  api.NewDocument();
  // NewDocument selects the new document, so these calls read its defaults and not the inches and
  // top-left origin set on the first one.
  EXPECT_EQ(api.GetOrigin(), 0);
  EXPECT_EQ(api.PageWidth(), 612);
}

// The scale is the number of points in a unit. MultiplyScale(2) makes it 144, so the Letter width
// reads 612 / 144 = 4.25.
TEST(EngineApi, ScaleFactors) {
  TZadevORE api;
  EXPECT_EQ(api.SetScale(72), 1);  // 72 points per unit: inches
  EXPECT_DOUBLE_EQ(api.PageWidth(), 8.5);
  EXPECT_EQ(api.MultiplyScale(2), 1);  // a unit of two inches
  EXPECT_DOUBLE_EQ(api.PageWidth(), 4.25);
  EXPECT_DOUBLE_EQ(api.UnitsToPoints(1), 144);
  // A scale nothing can be divided by is refused and the old one kept.
  EXPECT_EQ(api.SetScale(0), 0);
  EXPECT_EQ(api.MultiplyScale(0), 0);
  // Not zero, but so small that dividing a page width by it would overflow to infinity.
  EXPECT_EQ(api.SetScale(1e-320), 0);
  EXPECT_DOUBLE_EQ(api.PageWidth(), 4.25);
  // Choosing a unit replaces a scale set by hand.
  EXPECT_EQ(api.SetMeasurementUnits(0), 1);
  EXPECT_EQ(api.PageWidth(), 612);
}

}  // namespace

// The application's own view of one PDF of the user's list: its file,
// password and page range, and each page as an ordered list of page objects
// (text runs and pictures in reading order, or one whole-page picture). It
// reaches the engine only through the shared wrapper.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/image_types.h"
#include "app/pdf_library.h"
#include "platform/runtime/graphics_types.h"
#include "platform/runtime/stream.h"

namespace app {

// Document information shared by the document kinds.
class TDocument {
 public:
  virtual ~TDocument() = default;
  std::u16string Title, Subject, Author, Creator, Producer, Description, Publisher, ISBN, PublicationDate;
  // The document's own language as it gives it; not checked to be a tag.
  std::u16string Language;
};

enum class TPDFObjectSort { poText, poImage, poVectorGraphic, poPageView };

// Inches from the page's top-left corner, y growing downwards.
struct TFloatPoint {
  double x = 0.0;
  double y = 0.0;
};

struct TPDFObjectProp {
  TPDFObjectSort objSort = TPDFObjectSort::poText;
  TFloatPoint leftTop;
  TFloatPoint leftBottom;
  TFloatPoint rightTop;
  TFloatPoint rightBottom;
  std::u16string Text;
  std::u16string TextFontName;
  double TextSize = 0.0;
  std::u16string TextColor;
  // 1-based index in the page's image list; 0 for the other kinds.
  int32_t ImageID = 0;
  // The colour of a vector graphic (a filled rectangle); for a text run, the
  // colour of the filled area it stands on, clNone on the page's own ground.
  platform::TColor FillColor = platform::clNone;
};

// How a viewer shows a page: its quarter turn (0, 90, 180 or 270 degrees
// clockwise) and its unturned size, inches.
struct TPageTurn {
  int32_t Turn = 0;
  double Width = 0.0;
  double Height = 0.0;
  // The page's sides as the viewer shows them.
  bool Across() const { return Turn == 90 || Turn == 270; }
  double ShownWidth() const { return Across() ? Height : Width; }
  double ShownHeight() const { return Across() ? Width : Height; }
  // P, measured on the unturned page, where the viewer shows it.
  TFloatPoint Shown(const TFloatPoint& P) const;
};

using TPDFObjectList = std::vector<std::unique_ptr<TPDFObjectProp>>;
using TPDFObjectQueue = std::deque<std::unique_ptr<TPDFObjectProp>>;

struct TPDFPage {
  int32_t PageNo = 0;
  // Never filled.
  std::u16string TextContent;
  double Width = 0.0;
  double Height = 0.0;
  TPDFPageOrientation PageOrientation = TPDFPageOrientation::ppoPortrait;
};

struct TPDFOutLine {
  int32_t ID = 0;
  std::u16string Title;
  int32_t PageNo = 0;
};

// The outline entries a book keeps to name its chapters: more than the
// bookmarks of any real book, and few enough that reading them and naming
// each page after them stays quick however long an outline its file holds.
inline constexpr int32_t kMaxBookOutlines = 10000;

struct TPDFPageImages {
  int32_t PageNo = 0;
  // -1 for a page that has neither an image list nor text.
  int32_t ImageListID = 0;
  int32_t ImageCount = 0;
};

// The pictures written for a book: full path to picture type.
using TEpubImages = std::map<std::u16string, TImageType>;

// One text-run line of the engine as a page object.
TPDFObjectProp ParseTextRunLine(const std::u16string& Line);
// Two comparers of objects by their tops: truncated inch differences of the
// tops, the left edges deciding between exactly equal tops.
int32_t CompareRunsByTop(const TPDFObjectProp& Left, const TPDFObjectProp& Right);
int32_t CompareRunsByTopLeft(const TPDFObjectProp& Left, const TPDFObjectProp& Right);
// A quicksort of objects, whose order among equal items is its own.
void SortObjects(TPDFObjectList& List, int32_t (*Compare)(const TPDFObjectProp&, const TPDFObjectProp&));
// A page's text runs and pictures in reading order (pdf::ReadingOrder):
// down each column, the columns from left to right, each picture among the
// lines where it stands, before the text it lies over or beside; vertical
// columns keep the order they were shown in.
void OrderPageObjects(TPDFObjectList& List);
// The text runs of a page in reading order, as OrderPageObjects puts them.
void SortTextRuns(TPDFObjectList& List);
// Places a picture before the first object whose bottom lies below the
// picture's top, or after the last object when none does: where a page of
// one column has it in its reading order.
void InsertImageObject(TPDFObjectList& List, std::unique_ptr<TPDFObjectProp> Image);

class TBookFiles;

class TPDFDocument : public TDocument {
 public:
  // A stop page index that becomes the document's page count when it is
  // loaded: a range to the end is then set without loading the file first.
  static constexpr int32_t kToLastPage = std::numeric_limits<int32_t>::max();

  explicit TPDFDocument(TPDFLibrary* Library = nullptr) : FPDFLibrary(Library) {}

  // Loads the file into the engine, selected, in inches from the top-left corner.
  void LoadPDFFromFile(const std::u16string& FileName, const std::u16string& Password);
  // 1 when the last load opened the file, else what the wrapper answered.
  int32_t DocumentID() const { return FDocumentID; }
  // Only 1 means loaded: the engine's error codes are positive numbers too.
  bool Loaded() const { return FDocumentID == 1; }

  // The page's size as a viewer shows it (a quarter-turned page's sides
  // exchanged), or null when it cannot be selected.
  std::unique_ptr<TPDFPage> GetPageProperties(int32_t PageIndex);
  // The page's objects in reading order, their corners where a viewer shows
  // them on the turned page, after the filled rectangles the text stands on
  // (poVectorGraphic, in page order); one poPageView record for a page
  // without text runs.
  TPDFObjectQueue GetPageObjects(int32_t Page);
  // The page rendered at 96 times ScaleValue dots per inch, positioned at 0;
  // null when the document is not loaded or the page cannot be selected.
  std::unique_ptr<platform::TMemoryStream> GetPagePreview(int32_t PageIndex, double ScaleValue, int32_t ImageType,
                                                          int32_t JpegQuality);
  // The page rendered at 96 times ScaleValue dots per inch and shrunk to the
  // size Fit gives for the rendering's size (see pdf::RenderPageToBitmap);
  // empty when nothing could be drawn.
  platform::Bitmap GetPagePicture(int32_t PageIndex, double ScaleValue, const pdf::TPictureFit& Fit);
  // Writes picture ImageIndex of the page's image list to SaveFile; the type
  // read from the file, ifUnknown on failure. The list GetPageObjects read
  // with the page's text serves while that page is the last one read.
  TImageType SavePageImageToFile(int32_t PageIndex, int32_t ImageIndex, const std::u16string& SaveFile);
  // The file bytes SavePageImageToFile would write; empty on failure.
  std::string GetPageImageData(int32_t PageIndex, int32_t ImageIndex);
  // What those bytes are made of, found without making them: pictures of
  // equal keys give the same bytes; an empty key (no Data) tells nothing.
  pdf::TPDFImageDataKey GetPageImageDataKey(int32_t PageIndex, int32_t ImageIndex);
  // The pixels those bytes would give, where the engine holds the picture
  // itself (palette indexes standing for the colours); null otherwise (the
  // bytes then serve).
  std::shared_ptr<const platform::Bitmap> GetPageImagePicture(int32_t PageIndex, int32_t ImageIndex);
  // That picture handed over by the page's list, for a caller that asks for
  // each of the page's pictures once: the list holds it no longer, and asked
  // again it has neither picture nor bytes for it.
  std::shared_ptr<const platform::PackedPicture> TakePageImagePicture(int32_t PageIndex, int32_t ImageIndex);

  // The decoded content streams of page PageIdx, each byte one character,
  // read in place from the document's file with its password.
  std::u16string getPageContent(int32_t PageIdx);
  // Whether the content is kept as page images: never.
  bool ContentHasImageMode() const { return false; }

  const std::u16string& Filename() const { return FFilename; }
  // Names the file and password the next load reads, without loading it.
  void SetFile(const std::u16string& FileName, const std::u16string& Password) {
    FFilename = FileName;
    FPassword = Password;
  }
  const std::u16string& Password() const { return FPassword; }
  void SetPassword(const std::u16string& Value) { FPassword = Value; }
  TPDFLibrary* PDFLib() const { return FPDFLibrary; }
  void SetPDFLib(TPDFLibrary* Value) { FPDFLibrary = Value; }
  int32_t StartPageIndex() const { return FStartPageIndex; }
  void SetStartPageIndex(int32_t Value) { FStartPageIndex = Value; }
  int32_t StopPageIndex() const { return FStopPageIndex; }
  void SetStopPageIndex(int32_t Value) { FStopPageIndex = Value; }
  uint32_t PageCount() const { return FPageCount; }

  // The book's part of the document: outlines and page pictures collected
  // by Parser, a cover picture, and each page as one XHTML chapter.
  const std::map<int32_t, TPDFOutLine>& Outlines() const { return FOutlines; }
  const std::map<int32_t, TPDFPage>& Pages() const { return FPages; }
  const std::map<int32_t, TPDFPageImages>& PageImages() const { return FPageImages; }
  void ClearOutlines() { FOutlines.clear(); }
  void ClearPages() { FPages.clear(); }
  void ClearPageImages() { FPageImages.clear(); }
  const std::u16string& CoverFile() const { return FCoverFile; }
  void SetCoverFile(const std::u16string& Value) { FCoverFile = Value; }
  // The cover file exists and is named ".jpg" in any letter case.
  bool hasCaver() const;
  // The pictures of the collected pages.
  int32_t ImageTotalCount() const;
  // The first and last page of the range as far as the document has pages;
  // First > Last when none is left.
  int32_t FirstRangePage() const;
  int32_t LastRangePage() const;
  // Collects the outlines, the first kMaxBookOutlines of them, and, unless
  // IsCanceled answers true, each page's picture count.
  void Parser(const TCancelFunc& IsCanceled);
  // A line telling how many outline entries Parser left out, empty when none.
  const std::string& OutlineCut() const { return FOutlineCut; }
  // The XHTML text of page Page, its pictures written into the book's
  // folder ImageFolder ("OPS/images") and added to Images; empty when the
  // document is not loaded.
  // One line for each picture the pages made by PageToHtml had to leave out.
  const std::vector<std::string>& LeftOutPictures() const { return FLeftOutPictures; }
  std::u16string PageToHtml(TEpubImages& Images, TBookFiles& Book, const std::u16string& ImageFolder,
                            const std::u16string& Text, int32_t Page);
  // The title of the page's first outline entry, else the engine's page label.
  std::u16string GetPageLabel(int32_t PageIndex);

 private:
  void ParseOutlines(const TCancelFunc& IsCanceled);
  void ParsePageImages(const TCancelFunc& IsCanceled);
  // Writes picture Index of page Page into Book as Base plus the extension
  // of its type; the new file's name without folder, empty when none was
  // written.
  std::u16string SavePageImageAs(TBookFiles& Book, const std::u16string& Base, int32_t Page, int32_t Index);
  // The file names a page's pictures were saved as, by what their bytes are made of.
  using TSavedPictures = std::map<pdf::TPDFImageDataKey, std::u16string>;
  // SavePageImageAs, unless a picture of the page of the same key was saved
  // before: its name, the picture not decoded and encoded again. A page that
  // shows one picture a hundred thousand times makes its file once.
  std::u16string SavePageImageOnce(TSavedPictures& Saved, TBookFiles& Book, const std::u16string& Base, int32_t Page,
                                   int32_t Index);
  // Writes the page rendered as JPEG into Book as File; false when nothing
  // was written.
  bool SavePagePreviewToFile(TBookFiles& Book, const std::u16string& File, int32_t Page);

  // The selected page's turn and unturned size.
  TPageTurn SelectedPageTurn();
  void ParserTexts(int32_t Page, TPDFObjectList& List);
  void ParserImages(int32_t Page, TPDFObjectList& List);
  // Puts the filled rectangles the page's text runs stand on before the
  // list's other objects, in page order.
  void ParserFills(int32_t Page, TPDFObjectList& List);
  // The list kept from the page's reading, or a new one of the page (Owned:
  // the caller releases it); 0 when there is none.
  int32_t PageImageList(int32_t PageIndex, bool& Owned);
  // Read(list) on the page's image list, borrowed for the call; Read's
  // result, or an empty one when the page has no list.
  template <typename TRead>
  auto WithPageImageList(int32_t PageIndex, TRead Read) {
    bool owned = false;
    const int32_t list = PageImageList(PageIndex, owned);
    if (list == 0) return decltype(Read(list)){};
    auto result = Read(list);
    if (owned) FPDFLibrary->ReleaseImageList(list);
    return result;
  }
  // Frees the image list kept from the last page read.
  void ReleasePageImageList();

  std::u16string FPassword;
  std::u16string FFilename;
  TPDFLibrary* FPDFLibrary = nullptr;
  int32_t FDocumentID = 0;
  int32_t FStopPageIndex = 0;
  int32_t FStartPageIndex = 0;
  uint32_t FPageCount = 0;
  std::map<int32_t, TPDFOutLine> FOutlines;
  std::map<int32_t, TPDFPage> FPages;
  std::map<int32_t, TPDFPageImages> FPageImages;
  std::u16string FCoverFile;
  std::vector<std::string> FLeftOutPictures;
  std::string FOutlineCut;
  // The image list read with page FImageListPage's text, so that its pictures
  // are saved without reading the page again; 0 when none is kept.
  int32_t FImageList = 0;
  int32_t FImageListPage = 0;
};

// The main window's documents, one per row of its list.
using TPDFDocumentList = std::vector<std::unique_ptr<TPDFDocument>>;

}  // namespace app

// TPDFLibrary: the application's wrapper of the PDF engine. It owns the
// engine API object, maps the application's enumerations to the engine's
// selectors and adds one rule of its own to loading. One instance serves the
// whole program, used by one thread at a time. Its picture services (image
// list and page rendering) are in pdf_library_pictures.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pdf/api/engine_api.h"
#include "platform/runtime/graphics_types.h"
#include "platform/runtime/stream.h"

namespace app {

enum class TPDFMeasurementUnits { pmuInchs, pmuCentimeters, pmuMillimeters };
enum class TPDFOriginCoord { pocBottomLeft, pocTopLeft, pocTopRight, pocBottomRight };
enum class TPDFPageOrientation { ppoPortrait, ppoLandscape };
enum class TPDFImageCoordinateMode {
  pcmHoriTopLeft,
  pcmVertTopLeft,
  pcmHoriTopRight,
  pcmVertTopRight,
  pcmHoriBottomRight,
  pcmVertBottomRight,
  pcmHoriBottomLeft,
  pcmVertBottomLeft
};
enum class TPDFImagePropertyMode { ppmImageType, ppmWidthPixel, ppmHeightPixel, ppmBitsPerPixel, ppmColorSpaceType };

enum class TExecuteStatus { esNone, esFailed, esSuccess, esWorking, esBusy };

struct TPageSize {
  double width = 0.0;
  double height = 0.0;
};

// The engine's property number of an image-list corner coordinate (501-508)
// and of an image property (400-404).
int32_t ImageCoordinatePropertyID(TPDFImageCoordinateMode Mode);
int32_t ImagePropertyID(TPDFImagePropertyMode Mode);

class TPDFLibrary {
 public:
  TPDFLibrary();
  ~TPDFLibrary();
  TPDFLibrary(const TPDFLibrary&) = delete;
  TPDFLibrary& operator=(const TPDFLibrary&) = delete;

  // 1 when the file is loaded and selected. Otherwise the engine's error
  // code (404 password needed or refused, 401 not a readable PDF), and the
  // document that was selected before is removed.
  int32_t LoadDocumentFile(const std::u16string& Path, const std::u16string& Pass);
  // The same for a PDF read from InStream.
  int32_t LoadDocumentStream(platform::TStream& InStream, const std::u16string& Pass);

  std::u16string Author();
  std::u16string Title();
  std::u16string Subject();
  std::u16string Keywords();
  std::u16string Creator();
  std::u16string Producer();
  // The catalog's Lang entry as the document gives it, empty when none.
  std::u16string Language();
  // Each writes the information entry of the selected document.
  void SetAuthor(const std::u16string& Value);
  void SetTitle(const std::u16string& Value);
  void SetSubject(const std::u16string& Value);
  void SetKeywords(const std::u16string& Value);
  void SetCreator(const std::u16string& Value);
  void SetProducer(const std::u16string& Value);

  int32_t PageCount();
  int32_t SelectPage(int32_t PageId);
  int32_t SelectedPage();
  // The selected page's size in the selected document's unit, unturned.
  TPageSize PageDimensions();
  // The quarter turn a viewer shows the selected page with: 0, 90, 180 or 270.
  int32_t PageRotation();
  // Kept for new pages; the engine makes none, so loaded pages keep their size.
  void SetPageDimensions(const TPageSize& Value) { FPageSize = Value; }
  const TPageSize& PageSizeSet() const { return FPageSize; }
  // The resolution of images drawn into new documents: only 72 to 300 dots
  // per inch are taken, other values are ignored.
  int32_t ImageResolutionOfDPI() const { return FImageResolutionOfDPI; }
  void SetImageResolutionOfDPI(int32_t Value);
  int32_t SetOrigin(TPDFOriginCoord Coord);
  TPDFMeasurementUnits PageMeasurementUnits() const { return FPageMeasurementUnits; }
  // Centimetres and millimetres both make the engine work in millimetres.
  void SetPageMeasurementUnits(TPDFMeasurementUnits Value);
  TPDFPageOrientation PageOrientation() const { return FPageOrientation; }
  void SetPageOrientation(TPDFPageOrientation Value) { FPageOrientation = Value; }

  std::u16string GetPageText(int32_t ExtractOptions);
  // The selected page's text and a new image list of it (its ID in ImageListID) from one reading;
  // with ListOnlyWithText no list (0) and no image decoded for a page whose text is empty.
  std::u16string GetPageTextAndImageList(int32_t ExtractOptions, int32_t& ImageListID, bool ListOnlyWithText);
  // Images the engine has decoded into image lists so far.
  int64_t ListedImageCount() const;
  // Frees what the selected document parsed for pages already done (their
  // images and content), so that a long document's pages do not add up in memory.
  void ReleaseDonePages();
  // Objects the selected document has parsed from its file and holds now.
  int32_t HeldParsedObjCount() const;

  // The selected page's image list and its pictures.
  int32_t GetPageImageList(int32_t Options);
  int32_t GetImageListCount(int32_t ImageListID);
  double GetImageListItemDblProperty(int32_t ImageListID, int32_t ImageIndex, TPDFImageCoordinateMode PropertyID);
  int32_t SaveImageListItemDataToFile(int32_t ImageListID, int32_t ImageIndex, int32_t Options,
                                      const std::u16string& ImageFileName);
  // The image's bytes as they are, for pictures saved from memory.
  std::string GetImageListItemBytes(int32_t ImageListID, int32_t ImageIndex, int32_t Options);
  // What those bytes are made of: items of equal keys give the same bytes.
  pdf::TPDFImageDataKey GetImageListItemDataKey(int32_t ImageListID, int32_t ImageIndex);
  // The pixels those bytes would give, where the engine holds them; null otherwise.
  std::shared_ptr<const platform::Bitmap> GetImageListItemPicture(int32_t ImageListID, int32_t ImageIndex);
  // Those pixels handed over: the list holds them (and the item's bytes) no longer.
  std::shared_ptr<const platform::PackedPicture> TakeImageListItemPicture(int32_t ImageListID, int32_t ImageIndex);
  // Frees a list the engine would otherwise keep with its document.
  int32_t ReleaseImageList(int32_t ImageListID);
  // The rectangles the list's page fills with one opaque colour, by 1-based
  // index: their corners as the pictures' are given, and their colours.
  int32_t GetImageListFillCount(int32_t ImageListID);
  double GetImageListFillDblProperty(int32_t ImageListID, int32_t FillIndex, TPDFImageCoordinateMode PropertyID);
  platform::TColor GetImageListFillColor(int32_t ImageListID, int32_t FillIndex);
  // Rendering of a page into a stream.
  int32_t SetJPEGQuality(int32_t Quality);
  int32_t SetRenderScale(double NewScale);
  int32_t RenderPageToStream(int32_t DPI, int32_t Page, int32_t Options, platform::TStream& Target);
  void RenderPageToBitmap(int32_t DPI, int32_t Page, const pdf::TPictureFit& Fit, platform::Bitmap& Target);
  // The stop request of the run in hand: the page being read ends early once
  // it is made, so that an interrupt is answered inside a long page.
  void SetStop(std::stop_token Stop) { FPDFLib->SetStop(std::move(Stop)); }

  // Forwarders to the engine's outline, page-label, image-list, text,
  // image-search and font services of the selected document.
  int32_t GetOutlineCount();
  int32_t GetOutLineID(int32_t Index);
  std::vector<int32_t> GetOutlineIDs(int32_t MaxCount);
  std::u16string GetOutlineTitle(int32_t OutlineID);
  int32_t GetOutlinePageNo(int32_t OutlineID);
  std::u16string GetPageLabel(int32_t PageIndex);
  int32_t GetImageListItemIntProperty(int32_t ImageListID, int32_t ImageIndex, TPDFImagePropertyMode PropertyID);
  // The image's bytes, each read as a character of code page 1252.
  std::u16string GetImageListItemDataToString(int32_t ImageListID, int32_t ImageIndex, int32_t Options);
  int32_t SetTextExtractionOptions(int32_t OptionID, int32_t NewValue);
  int32_t SetFindImagesMode(int32_t FindMode);
  int32_t FindImages();
  int32_t GetImageCount();
  int32_t SelectImage(int32_t ImageId);
  int32_t ImageWidth();
  int32_t ImageHeight();
  int32_t ImageHorizontalResolution();
  int32_t ImageVerticalResolution();
  int32_t ReleaseImage(int32_t ImageId);
  int32_t FindFonts();
  int32_t GetFontCount();
  int32_t GetFontId(int32_t Index);
  int32_t SelectFont(int32_t FontId);
  int32_t AddStandardFont(int32_t StandardFontId);
  bool HasFontResources();
  int32_t SetTextSize(double TextSize);
  // One page of a file read in place: its decoded content (each byte one
  // character) or its text.
  std::u16string ExtractFilePageContentToString(const std::u16string& InputFileName, const std::u16string& Password,
                                                int32_t Page);
  std::u16string ExtractFilePageText(const std::u16string& InputFileName, const std::u16string& Password, int32_t Page,
                                     int32_t Options);

  int32_t NewDocument();
  int32_t DocumentCount();
  int32_t SelectDocument(int32_t DocId);
  int32_t SelectedDocument();
  int32_t RemoveDocument(int32_t DocId);
  // One line for each page of document DocId whose content the engine cut
  // short (its work passed any real page's), for the user to be told.
  std::vector<std::string> ContentCutWarnings(int32_t DocId) const;

  // The first of the usual families that is installed; empty when none is.
  // Looked up on first use: listing the installed fonts starts the font
  // configuration, which a document whose fonts are embedded never needs.
  const std::u16string& DefaultFontName();
  bool DefaultFontIsValid() { return !DefaultFontName().empty(); }
  // A font named after DefaultFontName; its name is empty when no usual family is installed.
  const platform::TFont& DefaultFont();
  int32_t DefaultDocumentID() const { return FDefaultDocumentID; }
  int32_t DefaultFontID() const { return FDefaultFontID; }
  bool CJKFontEnabled() const { return FCJKFontEnabled; }

  // Registers the default font for new text: on a Chinese, Japanese, Korean
  // or Vietnamese system through the background registration, otherwise at
  // once. Embedding installed fonts lies outside the engine's work, so the
  // registration ends without a font ID.
  void RegisterDefaultFont();
  // Starts the background registration; false when one runs already.
  bool ThreadRegisterCJKFont();
  void WaitThreadRegisterCJKFont();
  void CancelRegisterCJKFont();
  // The registration's end: esFailed and esSuccess set CJKFontEnabled and DefaultFontID.
  void NotifyRegisterThread(TExecuteStatus ExecuteStatus, int32_t FontID);
  // Whether a registration runs.
  bool RegistrationRunning() const { return FRegistering; }

 private:
  // A load's result: a failed load drops the selected document and gives the engine's error code.
  int32_t LoadResult(int32_t Result);
  // The body of the registration thread; the font ID, 0 when cancelled or failed.
  int32_t RegisterCJKFont(std::stop_token Cancel);

  std::unique_ptr<pdf::TRaderiPDFLibrary0912> FPDFLib;
  TPDFMeasurementUnits FPageMeasurementUnits = TPDFMeasurementUnits::pmuInchs;
  TPDFPageOrientation FPageOrientation = TPDFPageOrientation::ppoPortrait;
  int32_t FImageResolutionOfDPI = 0;
  TPageSize FPageSize;
  std::optional<std::u16string> FDefaultFontName;
  platform::TFont FDefaultFont;
  int32_t FDefaultDocumentID = 0;
  // Written by the registration thread.
  std::atomic<int32_t> FDefaultFontID = 0;
  std::atomic<bool> FCJKFontEnabled = false;
  std::atomic<bool> FRegistering = false;
  // Declared last: destroyed (cancelled and joined) before everything it uses.
  std::jthread FRegisterThread;
};

// The program's one engine wrapper, created and freed by the main window.
inline TPDFLibrary* GPDFLibrary = nullptr;

}  // namespace app

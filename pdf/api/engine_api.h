// TZadevORE: the engine's API object, the one door through which the
// application reaches the engine. It owns the open engine documents (never
// fewer than one) and keeps one of them selected, hands out integer IDs for
// engine objects, keeps the code of the last failure, and converts between
// the caller's unit and origin and PDF points.
//
// Integer results are 1 for success and 0 for failure, or a count, a page
// number or an ID; an empty text stands for no value. Unknown IDs (0, numbers
// without the ID mark, objects of another kind, objects since freed) are
// failures that change nothing.
//
// Its services are spread over files named after their concern: the
// document-level queries (engine_api_catalog.cpp), the fonts
// (engine_api_fonts.cpp), the image list (engine_api_images.cpp), rendering
// (engine_api_render.cpp) and page text (engine_api_text.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "pdf/api/object_ids.h"
#include "pdf/document/document.h"
#include "pdf/fonts/font_store.h"
#include "pdf/fonts/installed_font_cache.h"
#include "pdf/graphics/picasso.h"
#include "pdf/render/image_list.h"
#include "pdf/render/page_render.h"
#include "platform/codecs/bitmap.h"
#include "platform/runtime/stream.h"

namespace pdf {

class TPDFImageList;
class TPDFTextFunnel;
class TSmartPDFDocument;
class TPDFImage;
enum class TPDFImageListItemCorner;

// Codes of LastErrorCode.
inline constexpr int32_t ErrCannotOpen = 401;
inline constexpr int32_t ErrPassword = 404;
// The encryption is unknown or damaged: no password can open the file.
inline constexpr int32_t ErrEncryption = 403;
inline constexpr int32_t ErrNoPDF = 409;

class TZadevORE {
 public:
  // One blank document, selected on its page 1.
  TZadevORE();
  virtual ~TZadevORE();
  TZadevORE(const TZadevORE&) = delete;
  TZadevORE& operator=(const TZadevORE&) = delete;

  // "9.12"; resets LastErrorCode.
  std::u16string LibraryVersion();
  int32_t LastErrorCode() const { return FLastErrorCode; }

  int32_t DocumentCount() const { return static_cast<int32_t>(FDocs.size()); }
  // The ID of the document at the 1-based Index, 0 outside the list.
  int32_t GetDocumentID(int32_t Index);
  int32_t SelectDocument(int32_t DocumentID);
  int32_t SelectedDocument();
  // A blank one-page document, selected on page 1; its ID, 0 when it cannot be made.
  int32_t NewDocument();
  // Frees a listed document; removing the last one leaves a new blank document.
  int32_t RemoveDocument(int32_t DocumentID);

  // Each opens a PDF as a new selected document. A refused password sets
  // LastErrorCode to 404, a file that does not parse to 401; then the
  // document list and the selection stay as they were. LoadFromFile resets
  // LastErrorCode only once the file is open, so a missing file leaves the
  // code of the operation before.
  int32_t LoadFromFile(const std::u16string& FileName, const std::u16string& Password);
  int32_t LoadFromStream(platform::TStream& InStream, const std::u16string& Password);
  int32_t LoadFromString(std::string Source, const std::u16string& Password);

  std::u16string GetDocumentFileName();
  int32_t GetDocumentFileSize();
  int32_t GetDocumentRepaired();

  int32_t PageCount();
  // 1 when page PageNumber is now selected; an unknown page keeps the current one.
  int32_t SelectPage(int32_t PageNumber);
  int32_t SelectedPage();
  // Size of the selected page in the selected document's unit.
  double PageWidth();
  double PageHeight();
  // The quarter turn a viewer shows the selected page with (its /Rotate):
  // 0, 90, 180 or 270 degrees clockwise. Page sizes, text runs and image
  // corners stay those of the unturned page.
  int32_t PageRotation();
  // A stop request for the pages read from here on, of every document: a
  // page's interpretation ends within a batch of operators once it is made.
  // Walks of an outline end with what they found.
  void SetStop(std::stop_token Stop) { FStop = std::move(Stop); }

  // 0 points, 1 millimetres, 2 inches; other values count as 0.
  int32_t SetMeasurementUnits(int32_t MeasurementUnits);
  // 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right; other values count as 0.
  int32_t SetOrigin(int32_t Origin);
  int32_t GetOrigin();
  // The caller's unit becomes NewScale points; MultiplyScale makes it
  // MultScaleBy times larger. A factor of 0, or one that leaves no finite
  // non-zero scale, is refused with 0.
  int32_t SetScale(double NewScale);
  int32_t MultiplyScale(double MultScaleBy);

  // Fonts of the selected document. Selecting a font lists it in the
  // selected page's resources and makes it the page painter's font at 12.
  int32_t FontCount();
  int32_t GetFontID(int32_t Index);
  int32_t SelectFont(int32_t FontID);
  int32_t SelectedFont();
  // Adds standard font StandardFontID (0 Courier ... 13 ZapfDingbats) and selects it.
  int32_t AddStandardFont(int32_t StandardFontID);
  // The painter's text size; setting it first makes sure a font is selected (Helvetica).
  int32_t SetTextSize(double TextSize);
  double GetTextSize();
  // Lists the font dictionaries of the selected document; the number added.
  int32_t FindFonts();
  int32_t HasFontResources();

  // Document-level queries of the selected document. GetInformation resets
  // LastErrorCode; keys: 0 the PDF version, 1 Author, 2 Title, 3 Subject,
  // 4 Keywords, 5 Creator, 6 Producer, 7 CreationDate, 8 ModDate.
  std::u16string GetInformation(int32_t Key);
  // Writes information entry Key (1 to 8 as above); 0 for other keys.
  int32_t SetInformation(int32_t Key, const std::u16string& NewValue);
  // The catalog's Lang entry as text, empty when there is none.
  std::u16string GetLanguage();
  int32_t OutlineCount();
  // The ID of the Index-th outline item (1-based, pre-order), 0 when none.
  int32_t GetOutlineID(int32_t Index);
  // The IDs of outline items 1 to MaxCount (all when there are fewer), as
  // GetOutlineID gives them, from one walk of the outline.
  std::vector<int32_t> GetOutlineIDs(int32_t MaxCount);
  std::u16string OutlineTitle(int32_t OutlineID);
  int32_t GetOutlinePage(int32_t OutlineID);
  // The 1-based page a destination (array, dictionary or name) leads to, 0 when none.
  int32_t GetDestPage(int32_t DestID);
  // The ID of an action dictionary's destination, 0 when none.
  int32_t GetActionDest(int32_t ActionID);
  std::u16string GetPageLabel(int32_t Page);

  // Text of the selected page: ExtractOptions 0, 1 and 2 alike give the
  // plain text of every layer of the page in reading order (it
  // reads the content alone, hidden optional content included, without the
  // extraction settings); 3 to 6 text-run lines (4 and 6 split words, 5 and
  // 6 add character widths), 7 text lines by adjacency, 8 the raw text;
  // empty for any other value.
  std::u16string GetPageText(int32_t ExtractOptions);
  // GetPageText and GetPageImageList of the selected page together, from one
  // reading of its content where that gives the same results; ImageListID
  // takes the new list's ID (0 when none is made). With ListOnlyWithText a
  // page whose text is empty gets no list and none of its images decoded.
  std::u16string GetPageTextAndImageList(int32_t ExtractOptions, int32_t& ImageListID, bool ListOnlyWithText = false);
  // Images decoded into image lists so far, by every page operation.
  int64_t ListedImageCount() const { return FListedImages; }
  // Between pages of a read that goes through the selected document page by
  // page: frees the streams it parsed for the pages done (see
  // TPDFDocument::ReleaseDonePages), so that memory does not grow with the
  // pages read. The number freed.
  int32_t ReleaseDonePages();
  // Indirect objects of the selected document parsed from its file and held now.
  int32_t HeldParsedObjCount() const;
  // OptionID 1 IgnoreFont, 2 IgnoreColor, 3 IgnoreBlocks, 4 OutputCMYK,
  // 5 SortBlocks, 6 IgnoreDescenders, 7 IgnoreOverlaps, 8 IgnoreDuplicates;
  // NewValue 0 or 1. 1 when set, else 0.
  int32_t SetTextExtractionOptions(int32_t OptionID, int32_t NewValue);
  int32_t SetTextExtractionWordGap(double NewWordGap);
  // The area in the caller's unit and origin; a zero Width or Height switches it off (2).
  int32_t SetTextExtractionArea(double Left, double Top, double Width, double Height);
  // Options must be 0 and both factors at least 1.
  int32_t SetTextExtractionScaling(int32_t Options, double Horizontal, double Vertical);

  // Renders page Page (clamped to the document) at DPI times the render scale
  // into Target in output format Options: 0 BMP, 1 JPEG, 2 Windows metafile,
  // 3 enhanced metafile, 4 EPS, 5 PNG, 6 GIF, 7 TIFF, 8 EMF+ metafile,
  // 9 HTML5 canvas page, 10 Group 4 TIFF; any other value writes nothing.
  // Always 1: the selected page stays selected, and the interpreter's or the
  // encoder's error text goes to LastRenderError.
  int32_t RenderPageToStream(double DPI, int32_t Page, int32_t Options, platform::TStream& Target);
  // The page rendered at DPI (times the render scale) and shrunk to the size
  // Fit gives for the rendering's size; empty when nothing was drawn.
  void RenderPageToBitmap(double DPI, int32_t Page, const TPictureFit& Fit, platform::Bitmap& Target);
  int32_t SetRenderScale(double NewScale);
  double GetRenderScale() const { return FRenderScale; }
  // Clamped to 1..100.
  int32_t SetJPEGQuality(int32_t Quality);
  // 1 MediaBox, 2 CropBox, 3 BleedBox, 4 TrimBox, 5 ArtBox; other values are refused with 0.
  int32_t SetRenderCropType(int32_t NewCropType);
  std::u16string LastRenderError() const;
  // Image lists of the selected page. GetPageImageList makes a new list,
  // kept by the selected document, and answers its ID (0 when none is made).
  // Getters take a 1-based ImageIndex and answer 0 (or empty data) for an
  // unknown list, an index outside the list or an unknown property:
  // 400 type (1 JPEG, 2 BMP, 3 TIFF), 401 width, 402 height, 403 bits per
  // pixel, 404 colour-space type; 501 to 508 the x and y of the top-left,
  // top-right, bottom-right and bottom-left corners, in the document's unit
  // and origin. Options are accepted and not used.
  int32_t GetPageImageList(int32_t Options);
  int32_t GetImageListCount(int32_t ImageListID);
  int32_t GetImageListItemIntProperty(int32_t ImageListID, int32_t ImageIndex, int32_t PropertyID);
  double GetImageListItemDblProperty(int32_t ImageListID, int32_t ImageIndex, int32_t PropertyID);
  // The image's file bytes: JPEG as stored, fax data as TIFF, other images as BMP.
  std::string GetImageListItemDataToString(int32_t ImageListID, int32_t ImageIndex, int32_t Options);
  // What those bytes are made of, found without making them: items of equal
  // keys give the same bytes. Empty for a picture made here.
  TPDFImageDataKey GetImageListItemDataKey(int32_t ImageListID, int32_t ImageIndex);
  // The pixels of an image whose BMP bytes are made from a picture made here
  // (turned, masked, cut), as those bytes would give them; null for any other.
  std::shared_ptr<const platform::Bitmap> GetImageListItemPicture(int32_t ImageListID, int32_t ImageIndex);
  // That picture, handed over: the list keeps neither it nor any bytes of the item.
  std::shared_ptr<const platform::PackedPicture> TakeImageListItemPicture(int32_t ImageListID, int32_t ImageIndex);
  // Writes those bytes to ImageFileName; 0 without bytes (no file is made) or when writing fails.
  int32_t SaveImageListItemDataToFile(int32_t ImageListID, int32_t ImageIndex, int32_t Options,
                                      const std::u16string& ImageFileName);
  // Frees an image list of the selected document.
  int32_t ReleaseImageList(int32_t ImageListID);
  // The upright rectangles the list's page fills with one opaque colour, in
  // page order, by 1-based FillIndex, answering 0 as the image getters do:
  // the corners by the property numbers 501 to 508 of the images, and the
  // colour (red in the low byte).
  int32_t GetImageListFillCount(int32_t ImageListID);
  double GetImageListFillDblProperty(int32_t ImageListID, int32_t FillIndex, int32_t PropertyID);
  uint32_t GetImageListFillColor(int32_t ImageListID, int32_t FillIndex);

  // The document image search of the selected document: modes 1 and 3 walk
  // the pages (forms, patterns and annotation appearances included), 2 and 4
  // take every image object; 3 and 4 decode every image to pixels. SetFindImagesMode
  // refuses other modes with 0; FindImages answers the number of images added.
  int32_t SetFindImagesMode(int32_t NewFindImagesMode);
  int32_t FindImages();
  // The images found, by 1-based Index, and the selected one (the document's
  // first when it is selected). Getters answer 0 without a selected image:
  // size in pixels, ImageType 1 JPEG, 2 BMP, 3 TIFF, 4 PNG, resolutions in
  // dots per inch (ImageResolutionUnits 2).
  int32_t ImageCount();
  int32_t GetImageID(int32_t Index);
  int32_t SelectImage(int32_t ImageID);
  int32_t SelectedImage();
  int32_t ImageWidth();
  int32_t ImageHeight();
  int32_t ImageType();
  int32_t ImageHorizontalResolution();
  int32_t ImageVerticalResolution();
  int32_t ImageResolutionUnits();
  // Frees an image of the selected document; releasing the selected one leaves none selected.
  int32_t ReleaseImage(int32_t ImageID);

  // One page of a PDF file read in place, without adding a document: its
  // text (Options 3 to 8 as for GetPageText with the settings of
  // DATextExtractOptions, any other value the plain text)
  // or its decoded content streams joined. LastErrorCode: 409 without a PDF
  // header or a usable cross-reference chain, 404 for a refused password or
  // an unknown encryption, 401 when the file cannot be opened or read.
  std::u16string ExtractFilePageText(const std::u16string& InputFileName, const std::u16string& Password, int32_t Page,
                                     int32_t Options);
  std::string ExtractFilePageContentToString(const std::u16string& InputFileName, const std::u16string& Password,
                                             int32_t Page);
  RADOExtractionOptions& DATextExtractOptions() { return FDATextExtractOptions; }

  // Typed lookups of IDs; null for an ID that does not stand for a live
  // object of that kind. A document must be in the list; fonts and PDF
  // objects must belong to the selected document.
  TPDFDocument* DocumentFromID(int32_t ID) const;
  TPDFFont* FontFromID(int32_t ID) const;
  TPDFObject* PDFObjectFromID(int32_t ID) const;
  TPDFImageList* ImageListFromID(int32_t ID) const;
  // Corner property 501 to 508 of an image list's item (default user space,
  // read by Corner) in the selected document's unit and origin.
  double ImageListCorner(int32_t PropertyID, const std::function<double(TPDFImageListItemCorner, bool)>& Corner);
  // An image of the selected document's image list.
  TPDFImage* ImageFromID(int32_t ID) const;

  // The caller's lengths and coordinates as points on the selected page, by
  // its document's unit and origin.
  double UnitsToPoints(double Value);
  double HorzToPoints(double X);
  double VertToPoints(double Y);

 private:
  // The selected document's page tree, told the current stop request.
  TPDFPageTree& SelPageTree() const;
  // PDF objects of the selected document get IDs as TPDFObject, whatever their kind.
  int32_t PDFObjectToID(TPDFObject* Obj) { return FIntCasts.ObjectToID(Obj, FSelDoc); }
  // Adds Helvetica when no font is selected or the document has none.
  void EnsureFont();
  // The funnel of GetPageText set up by the selected document's extraction options.
  void SetUpFunnel(TPDFTextFunnel& Funnel, int32_t ExtractOptions);
  // A blank document with the engine's banner in its information entries.
  std::unique_ptr<TPDFDocument> MakeBlankDocument();
  // Appends Doc, selects it and answers its ID.
  int32_t AddDocument(std::unique_ptr<TPDFDocument> Doc);
  int32_t IndexOfDocument(const TPDFDocument* Doc) const;
  // The font store of FSelDoc, made on first use.
  TPDFFontStore& FontStore();
  int32_t LoadDocument(const std::function<RADOLoadResult(TPDFDocument&)>& Load);
  // Opens InputFileName in place and runs Read on page Page of it; the
  // error codes of the direct-access operations.
  void WithFilePage(const std::u16string& InputFileName, const std::u16string& Password, int32_t Page,
                    const std::function<void(TSmartPDFDocument&, TPDFIndRef*)>& Read);

  std::vector<std::unique_ptr<TPDFDocument>> FDocs;
  TPDFDocument* FSelDoc = nullptr;
  // A font of FSelDoc, or null.
  TPDFFont* FSelFont = nullptr;
  // An image of FSelDoc's image list, or null.
  TPDFImage* FSelImage = nullptr;
  int32_t FFindImagesMode = 1;
  int32_t FLastErrorCode = 0;
  TObjectIDTable FIntCasts;
  TGDIPlusSettings FGDIPlusSettings;
  double FRenderScale = 1.0;
  // Memory of the pages rendered to bitmaps, kept from one page to the next.
  platform::TSurfaceBuffer FPageBuffer;
  int32_t FJPEGQuality = 75;
  int32_t FRenderCropType = 2;
  std::string FLastRenderError;
  std::stop_token FStop;
  RADOExtractionOptions FDATextExtractOptions;
  // Installed fonts standing in for unembedded ones, kept across pages.
  TPDFInstalledFontCache FInstalledFonts;
  int64_t FListedImages = 0;
  // The analysed fonts of each open document, kept across pages and page
  // operations; a document's store goes with it. Declared after FDocs so
  // that it goes before the documents whose objects its records use.
  std::map<const TPDFDocument*, std::unique_ptr<TPDFFontStore>> FFontStores;
};

// The class the application instantiates.
class TRaderiPDFLibrary0912 final : public TZadevORE {};

}  // namespace pdf

// TPDFLibrary: the application's wrapper of the PDF engine. It owns the
// engine API object, maps the application's enumerations to the engine's
// selectors and adds one rule of its own to loading. One instance serves the
// whole program, used by one thread at a time. Its picture services (image
// list and page rendering) are in pdf_library_pictures.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pdf/api/engine_api.h"
#include "platform/stream.h"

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

  std::u16string Author();
  std::u16string Title();
  std::u16string Subject();
  std::u16string Keywords();
  std::u16string Creator();
  std::u16string Producer();

  int32_t PageCount();
  int32_t SelectPage(int32_t PageId);
  int32_t SelectedPage();
  // The selected page's size in the selected document's unit.
  TPageSize PageDimensions();
  int32_t SetOrigin(TPDFOriginCoord Coord);
  TPDFMeasurementUnits PageMeasurementUnits() const { return FPageMeasurementUnits; }
  // Centimetres and millimetres both make the engine work in millimetres.
  void SetPageMeasurementUnits(TPDFMeasurementUnits Value);
  TPDFPageOrientation PageOrientation() const { return FPageOrientation; }
  void SetPageOrientation(TPDFPageOrientation Value) { FPageOrientation = Value; }

  std::u16string GetPageText(int32_t ExtractOptions);
  // The selected page's text and a new image list of it (its ID in ImageListID) from one reading.
  std::u16string GetPageTextAndImageList(int32_t ExtractOptions, int32_t& ImageListID);

  // The selected page's image list and its pictures.
  int32_t GetPageImageList(int32_t Options);
  int32_t GetImageListCount(int32_t ImageListID);
  double GetImageListItemDblProperty(int32_t ImageListID, int32_t ImageIndex, TPDFImageCoordinateMode PropertyID);
  int32_t SaveImageListItemDataToFile(int32_t ImageListID, int32_t ImageIndex, int32_t Options,
                                      const std::u16string& ImageFileName);
  std::string GetImageListItemDataToString(int32_t ImageListID, int32_t ImageIndex, int32_t Options);
  // Frees a list the engine would otherwise keep with its document.
  int32_t ReleaseImageList(int32_t ImageListID);
  // Rendering of a page into a stream.
  int32_t SetJPEGQuality(int32_t Quality);
  int32_t SetRenderScale(double NewScale);
  int32_t RenderPageToStream(int32_t DPI, int32_t Page, int32_t Options, platform::TStream& Target);

  int32_t NewDocument();
  int32_t DocumentCount();
  int32_t SelectDocument(int32_t DocId);
  int32_t SelectedDocument();
  int32_t RemoveDocument(int32_t DocId);

  // The first of the usual families that is installed; empty when none is.
  // Looked up on first use: listing the installed fonts starts the font
  // configuration, which a document whose fonts are embedded never needs.
  const std::u16string& DefaultFontName();
  bool DefaultFontIsValid() { return !DefaultFontName().empty(); }
  int32_t DefaultDocumentID() const { return FDefaultDocumentID; }

 private:
  std::unique_ptr<pdf::TRaderiPDFLibrary0912> FPDFLib;
  TPDFMeasurementUnits FPageMeasurementUnits = TPDFMeasurementUnits::pmuInchs;
  TPDFPageOrientation FPageOrientation = TPDFPageOrientation::ppoPortrait;
  std::optional<std::u16string> FDefaultFontName;
  int32_t FDefaultDocumentID = 0;
};

// The program's one engine wrapper, created and freed by the main window.
inline TPDFLibrary* GPDFLibrary = nullptr;

}  // namespace app

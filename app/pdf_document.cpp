/*
 * Loads one PDF through the shared engine wrapper and serves its page sizes, renderings and
 * embedded pictures. LoadPDFFromFile comes first, and Loaded then tells whether the engine holds
 * the file. Sizes, turns and new image lists are read from the wrapper's selected page, so
 * SelectPage has to succeed before them. The picture methods all go through PageImageList, which
 * lends the kept list or reads a new one that is released after use.
 */
#include "app/pdf_document.h"

namespace app {

void TPDFDocument::LoadPDFFromFile(const std::u16string& FileName, const std::u16string& Password) {
  // The kept list belongs to the document loaded before. Left in place, it would answer for the
  // page of the same number in the new file.
  ReleasePageImageList();
  FFilename = FileName;
  FPassword = Password;
  FDocumentID = FPDFLibrary->LoadDocumentFile(FileName, Password);
  // After a failed load the information fields and the page count keep their earlier values.
  if (!Loaded()) return;
  Author = FPDFLibrary->Author();
  Title = FPDFLibrary->Title();
  Subject = FPDFLibrary->Subject();
  Creator = FPDFLibrary->Creator();
  Producer = FPDFLibrary->Producer();
  Language = FPDFLibrary->Language();
  // A negative count becomes 0 here; cast directly, -1 would turn into 4294967295 pages.
  FPageCount = static_cast<uint32_t>(std::max(0, FPDFLibrary->PageCount()));
  // The marker is replaced for good: after loading a 12-page file the stop page is 12, and a later
  // load leaves it at that.
  if (FStopPageIndex == kToLastPage) FStopPageIndex = static_cast<int32_t>(FPageCount);
  // Both settings belong to the engine document just loaded.
  FPDFLibrary->SetOrigin(TPDFOriginCoord::pocTopLeft);
  FPDFLibrary->SetPageMeasurementUnits(TPDFMeasurementUnits::pmuInchs);
}

std::u16string TPDFDocument::getPageContent(int32_t PageIdx) {
  // Works from the stored name and password, so SetFile is enough and no load is needed.
  return FPDFLibrary != nullptr ? FPDFLibrary->ExtractFilePageContentToString(FFilename, FPassword, PageIdx)
                                : std::u16string();
}

std::unique_ptr<TPDFPage> TPDFDocument::GetPageProperties(int32_t PageIndex) {
  if (FPDFLibrary->SelectPage(PageIndex) == 0) return nullptr;
  auto page = std::make_unique<TPDFPage>();
  page->PageNo = PageIndex;
  const TPageTurn turn = SelectedPageTurn();
  page->Width = turn.ShownWidth();
  page->Height = turn.ShownHeight();
  // Compares the sides as shown: an 8.5 by 11 page turned by 90 degrees is 11 wide and 8.5 high,
  // hence landscape. A square page counts as portrait.
  page->PageOrientation = page->Width > page->Height ? TPDFPageOrientation::ppoLandscape
                                                     : TPDFPageOrientation::ppoPortrait;
  return page;
}

TPageTurn TPDFDocument::SelectedPageTurn() {
  const TPageSize size = FPDFLibrary->PageDimensions();
  return {FPDFLibrary->PageRotation(), size.width, size.height};
}

std::unique_ptr<platform::TMemoryStream> TPDFDocument::GetPagePreview(int32_t PageIndex, double ScaleValue,
                                                                      int32_t ImageType, int32_t JpegQuality) {
  if (!Loaded()) return nullptr;
  const bool selected = FPDFLibrary->SelectPage(PageIndex) != 0;
  // The quality matters to type 1, JPEG, and is set even when the page could not be selected.
  if (ImageType == 1) FPDFLibrary->SetJPEGQuality(JpegQuality);
  if (!selected) return nullptr;
  auto stream = std::make_unique<platform::TMemoryStream>();
  // A scale of 3.5, for example, renders at 336 dots per inch.
  FPDFLibrary->SetRenderScale(ScaleValue);
  FPDFLibrary->RenderPageToStream(96, PageIndex, ImageType, *stream);
  stream->Seek(0, platform::TSeekOrigin::soBeginning);
  return stream;
}

platform::Bitmap TPDFDocument::GetPagePicture(int32_t PageIndex, double ScaleValue, const pdf::TPictureFit& Fit) {
  platform::Bitmap picture;
  if (!Loaded() || FPDFLibrary->SelectPage(PageIndex) == 0) return picture;
  FPDFLibrary->SetRenderScale(ScaleValue);
  FPDFLibrary->RenderPageToBitmap(96, PageIndex, Fit, picture);
  return picture;
}

void TPDFDocument::ReleasePageImageList() {
  if (FImageList != 0) FPDFLibrary->ReleaseImageList(FImageList);
  // Zeroing the number makes a second call do nothing, so the same list is not released twice.
  FImageList = 0;
  FImageListPage = 0;
}

int32_t TPDFDocument::PageImageList(int32_t PageIndex, bool& Owned) {
  Owned = false;
  // Owned stays false here: a caller releasing the kept list would leave FImageList naming a freed
  // one for the page's next picture.
  if (FImageList != 0 && FImageListPage == PageIndex) return FImageList;
  if (FPDFLibrary->SelectPage(PageIndex) == 0) return 0;
  const int32_t list = FPDFLibrary->GetPageImageList(0);
  Owned = list != 0;
  return list;
}

TImageType TPDFDocument::SavePageImageToFile(int32_t PageIndex, int32_t ImageIndex, const std::u16string& SaveFile) {
  bool owned = false;
  const int32_t list = PageImageList(PageIndex, owned);
  if (list == 0) return TImageType::ifUnknown;
  // The item is written while the list is still held; a result of 0 or less counts as failure.
  const bool saved = FPDFLibrary->SaveImageListItemDataToFile(list, ImageIndex, 0, SaveFile) > 0;
  if (owned) FPDFLibrary->ReleaseImageList(list);
  return saved ? GetImageTypeOfFile(SaveFile) : TImageType::ifUnknown;
}

std::string TPDFDocument::GetPageImageData(int32_t PageIndex, int32_t ImageIndex) {
  return WithPageImageList(PageIndex,
                           [&](int32_t List) { return FPDFLibrary->GetImageListItemBytes(List, ImageIndex, 0); });
}

pdf::TPDFImageDataKey TPDFDocument::GetPageImageDataKey(int32_t PageIndex, int32_t ImageIndex) {
  return WithPageImageList(PageIndex,
                           [&](int32_t List) { return FPDFLibrary->GetImageListItemDataKey(List, ImageIndex); });
}

std::shared_ptr<const platform::Bitmap> TPDFDocument::GetPageImagePicture(int32_t PageIndex, int32_t ImageIndex) {
  return WithPageImageList(PageIndex,
                           [&](int32_t List) { return FPDFLibrary->GetImageListItemPicture(List, ImageIndex); });
}

std::shared_ptr<const platform::PackedPicture> TPDFDocument::TakePageImagePicture(int32_t PageIndex,
                                                                                  int32_t ImageIndex) {
  // Taken from the kept list, the picture is gone for later calls on that page. A list read just
  // for this call is released afterwards, so the next call reads a new one.
  return WithPageImageList(PageIndex,
                           [&](int32_t List) { return FPDFLibrary->TakeImageListItemPicture(List, ImageIndex); });
}

}  // namespace app

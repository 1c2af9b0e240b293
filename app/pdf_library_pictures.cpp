// The wrapper's picture services: the page's image list and page rendering.
#include "app/pdf_library.h"

namespace app {

// Works on the selected page and returns the ID that the list calls below take. A caller that goes
// through many pages should give each list back with ReleaseImageList.
int32_t TPDFLibrary::GetPageImageList(int32_t Options) { return FPDFLib->GetPageImageList(Options); }

int32_t TPDFLibrary::GetImageListCount(int32_t ImageListID) { return FPDFLib->GetImageListCount(ImageListID); }

double TPDFLibrary::GetImageListItemDblProperty(int32_t ImageListID, int32_t ImageIndex,
                                                TPDFImageCoordinateMode PropertyID) {
  // One call gives one coordinate, so a corner takes two: pcmHoriTopRight asks for 503 and
  // pcmVertTopRight for 504.
  return FPDFLib->GetImageListItemDblProperty(ImageListID, ImageIndex, ImageCoordinatePropertyID(PropertyID));
}

int32_t TPDFLibrary::SaveImageListItemDataToFile(int32_t ImageListID, int32_t ImageIndex, int32_t Options,
                                                 const std::u16string& ImageFileName) {
  return FPDFLib->SaveImageListItemDataToFile(ImageListID, ImageIndex, Options, ImageFileName);
}

// The string is a container of bytes, not text: picture data may hold zero bytes, so take its
// length from size().
std::string TPDFLibrary::GetImageListItemBytes(int32_t ImageListID, int32_t ImageIndex, int32_t Options) {
  return FPDFLib->GetImageListItemDataToString(ImageListID, ImageIndex, Options);
}

pdf::TPDFImageDataKey TPDFLibrary::GetImageListItemDataKey(int32_t ImageListID, int32_t ImageIndex) {
  return FPDFLib->GetImageListItemDataKey(ImageListID, ImageIndex);
}

// The pixels are const because the list may share them. On null, fall back to
// GetImageListItemBytes.
std::shared_ptr<const platform::Bitmap> TPDFLibrary::GetImageListItemPicture(int32_t ImageListID, int32_t ImageIndex) {
  return FPDFLib->GetImageListItemPicture(ImageListID, ImageIndex);
}

// Fetch anything else needed of the item, such as its bytes, before this call, because the list
// gives them up here.
std::shared_ptr<const platform::PackedPicture> TPDFLibrary::TakeImageListItemPicture(int32_t ImageListID,
                                                                                     int32_t ImageIndex) {
  return FPDFLib->TakeImageListItemPicture(ImageListID, ImageIndex);
}

int32_t TPDFLibrary::ReleaseImageList(int32_t ImageListID) { return FPDFLib->ReleaseImageList(ImageListID); }

int32_t TPDFLibrary::GetImageListFillCount(int32_t ImageListID) { return FPDFLib->GetImageListFillCount(ImageListID); }

// Uses the same 501 to 508 numbers as the pictures' corners, so a fill and a picture can be
// compared directly. FillIndex runs from 1 to GetImageListFillCount.
double TPDFLibrary::GetImageListFillDblProperty(int32_t ImageListID, int32_t FillIndex,
                                                TPDFImageCoordinateMode PropertyID) {
  return FPDFLib->GetImageListFillDblProperty(ImageListID, FillIndex, ImageCoordinatePropertyID(PropertyID));
}

platform::TColor TPDFLibrary::GetImageListFillColor(int32_t ImageListID, int32_t FillIndex) {
  return FPDFLib->GetImageListFillColor(ImageListID, FillIndex);
}

int32_t TPDFLibrary::SetJPEGQuality(int32_t Quality) { return FPDFLib->SetJPEGQuality(Quality); }

int32_t TPDFLibrary::SetRenderScale(double NewScale) { return FPDFLib->SetRenderScale(NewScale); }

// Takes the page as an argument, unlike GetPageImageList, which reads the selected one.
int32_t TPDFLibrary::RenderPageToStream(int32_t DPI, int32_t Page, int32_t Options, platform::TStream& Target) {
  return FPDFLib->RenderPageToStream(DPI, Page, Options, Target);
}

// Draws into the caller's bitmap and, unlike RenderPageToStream, has no result to check.
void TPDFLibrary::RenderPageToBitmap(int32_t DPI, int32_t Page, const pdf::TPictureFit& Fit, platform::Bitmap& Target) {
  FPDFLib->RenderPageToBitmap(DPI, Page, Fit, Target);
}

}  // namespace app

// The document image search of the API object and the selected-image queries.
#include "pdf/api/engine_api.h"
#include "pdf/api/image_search.h"

namespace pdf {

// The ID must resolve and the image must still be in the selected document's image list; otherwise
// the result is null, which SelectImage and ReleaseImage turn into 0.
TPDFImage* TZadevORE::ImageFromID(int32_t ID) const {
  TPDFImage* image = FIntCasts.IDToObject<TPDFImage>(ID, FSelDoc);
  return image != nullptr && IsImage(*FSelDoc, image) ? image : nullptr;
}

int32_t TZadevORE::SetFindImagesMode(int32_t NewFindImagesMode) {
  if (NewFindImagesMode < 1 || NewFindImagesMode > 4) return 0;
  FFindImagesMode = NewFindImagesMode;
  return 1;
}

int32_t TZadevORE::FindImages() {
  // The mode packs two choices: 3 and 4 ask for full conversion, while odd modes walk the pages
  // and even modes scan the objects. Mode 3 is thus a page walk with full conversion, mode 2 an
  // object scan without it.
  const bool fullConvert = FFindImagesMode >= 3;
  const int32_t page = SelectedPage();
  const int32_t added = FFindImagesMode % 2 == 1 ? FindImagesMode1(*FSelDoc, fullConvert)
                                                 : FindImagesMode2(*FSelDoc, fullConvert);
  // The page walk moves the page tree's position; the selected page stays.
  SelectPage(page);
  return added;
}

int32_t TZadevORE::ImageCount() {
  FLastErrorCode = 0;
  return pdf::ImageCount(*FSelDoc);
}

int32_t TZadevORE::GetImageID(int32_t Index) {
  FLastErrorCode = 0;
  // Callers count images from 1, the document's list from 0.
  return FIntCasts.ObjectToID(Image(*FSelDoc, Index - 1), FSelDoc);
}

int32_t TZadevORE::SelectImage(int32_t ImageID) {
  TPDFImage* image = ImageFromID(ImageID);
  if (image == nullptr) return 0;
  FSelImage = image;
  return 1;
}

int32_t TZadevORE::SelectedImage() { return FIntCasts.ObjectToID(FSelImage, FSelDoc); }

int32_t TZadevORE::ImageWidth() {
  FLastErrorCode = 0;
  return FSelImage != nullptr ? FSelImage->Width() : 0;
}

int32_t TZadevORE::ImageHeight() {
  FLastErrorCode = 0;
  return FSelImage != nullptr ? FSelImage->Height() : 0;
}

int32_t TZadevORE::ImageType() {
  FLastErrorCode = 0;
  return FSelImage != nullptr ? static_cast<int32_t>(FSelImage->ImageType()) : 0;
}

int32_t TZadevORE::ImageHorizontalResolution() { return FSelImage != nullptr ? FSelImage->HorizontalResolution() : 0; }

int32_t TZadevORE::ImageVerticalResolution() { return FSelImage != nullptr ? FSelImage->VerticalResolution() : 0; }

int32_t TZadevORE::ImageResolutionUnits() { return FSelImage != nullptr ? TPDFImage::ResolutionUnits() : 0; }

int32_t TZadevORE::ReleaseImage(int32_t ImageID) {
  TPDFImage* image = ImageFromID(ImageID);
  if (image == nullptr) return 0;
  // The document's list owns the image, so the selection and the ID are dropped before it is
  // removed; afterwards they could refer to an object that no longer exists.
  if (image == FSelImage) FSelImage = nullptr;
  FIntCasts.Release(image);
  return pdf::ReleaseImage(*FSelDoc, image) ? 1 : 0;
}

}  // namespace pdf

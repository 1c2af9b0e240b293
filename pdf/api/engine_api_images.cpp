// The image-list services of the API object: the images of the selected
// page with their properties, corners and file bytes.
#include "pdf/api/engine_api.h"
#include "pdf/api/image_search.h"
#include "pdf/core/wide_file_stream.h"
#include "pdf/document/optional_content.h"
#include "pdf/render/page_images.h"

namespace pdf {

namespace {

// The corners named by the property numbers 501-502, 503-504, 505-506 and 507-508.
constexpr TPDFImageListItemCorner kCorners[] = {TPDFImageListItemCorner::icTopLeft, TPDFImageListItemCorner::icTopRight,
                                                TPDFImageListItemCorner::icBottomRight,
                                                TPDFImageListItemCorner::icBottomLeft};

}  // namespace

// No document takes part in this lookup, so ReleaseImageList checks separately that the list
// belongs to the selected one.
TPDFImageList* TZadevORE::ImageListFromID(int32_t ID) const { return FIntCasts.IDToObject<TPDFImageList>(ID); }

// Lists the images of the selected page, honouring the document's optional content view; the
// argument is ignored. The list is reached through the returned ID until ReleaseImageList is
// called with it.
int32_t TZadevORE::GetPageImageList(int32_t) {
  TPDFImageList* list = GetImageList(SelPageTree(), GetViewOCGList(*FSelDoc), &FInstalledFonts, &FontStore());
  if (list == nullptr) return 0;
  // A running total over the lists made, which GetPageTextAndImageList adds to as well.
  FListedImages += list->ImageCount();
  return FIntCasts.ObjectToID(list, FSelDoc);
}

// Can be called with no document selected, in which case the answer is 0; the same holds for
// HeldParsedObjCount.
int32_t TZadevORE::ReleaseDonePages() { return FSelDoc != nullptr ? FSelDoc->ReleaseDonePages() : 0; }

int32_t TZadevORE::HeldParsedObjCount() const { return FSelDoc != nullptr ? FSelDoc->HeldParsedObjCount() : 0; }

int32_t TZadevORE::GetImageListCount(int32_t ImageListID) {
  TPDFImageList* list = ImageListFromID(ImageListID);
  return list != nullptr ? list->ImageCount() : 0;
}

int32_t TZadevORE::GetImageListItemIntProperty(int32_t ImageListID, int32_t ImageIndex, int32_t PropertyID) {
  TPDFImageList* list = ImageListFromID(ImageListID);
  if (list == nullptr) return 0;
  switch (PropertyID) {
    // Only the low seven bits are reported, so a type value of 130 would come back as 2.
    case 400: return static_cast<int32_t>(list->ImageType(ImageIndex)) & 0x7F;
    case 401: return list->ImagePixelWidth(ImageIndex);
    case 402: return list->ImagePixelHeight(ImageIndex);
    case 403: return list->ImageBitsPerPixel(ImageIndex);
    case 404: return list->ImageColorSpaceType(ImageIndex);
    default: return 0;
  }
}

// Corner coordinates only: the lambda fixes the list and the image index, and ImageListCorner
// picks the corner and axis from PropertyID.
double TZadevORE::GetImageListItemDblProperty(int32_t ImageListID, int32_t ImageIndex, int32_t PropertyID) {
  TPDFImageList* list = ImageListFromID(ImageListID);
  if (list == nullptr) return 0.0;
  return ImageListCorner(PropertyID, [&](TPDFImageListItemCorner Corner, bool Horizontal) {
    return list->ImageCorner(ImageIndex, Corner, Horizontal);
  });
}

// Shared by image and fill corners. PropertyID is split into a corner and an axis, Corner supplies
// the raw coordinate, and the result is converted to the document's scale and origin. The page
// size used is that of the selected page, so the list's own page should still be selected.
double TZadevORE::ImageListCorner(int32_t PropertyID,
                                  const std::function<double(TPDFImageListItemCorner, bool)>& Corner) {
  // Odd numbers are horizontal coordinates, even ones vertical.
  const bool horizontal = PropertyID % 2 == 1;
  double value = 0.0;
  // Integer division pairs the numbers: 505 and 506 both give index 2, the bottom right corner,
  // with 505 its horizontal and 506 its vertical coordinate.
  if (PropertyID >= 501 && PropertyID <= 508) value = Corner(kCorners[(PropertyID - 501) / 2], horizontal);
  // Scaling comes before the flips below, because the value is subtracted from page sizes that are
  // already in the caller's units.
  value *= FSelDoc->Scale();
  const int32_t origin = FSelDoc->Origin();
  // Origins 2 and 3 measure from the opposite side edge: on a page 600 wide, a value of 100
  // becomes 500. Origins 1 and 2 flip the vertical axis likewise, so origin 2 flips both.
  if (horizontal && (origin == 2 || origin == 3)) value = PageWidth() - value;
  if (!horizontal && (origin == 1 || origin == 2)) value = PageHeight() - value;
  return value;
}

int32_t TZadevORE::GetImageListFillCount(int32_t ImageListID) {
  TPDFImageList* list = ImageListFromID(ImageListID);
  return list != nullptr ? list->FillCount() : 0;
}

// Goes through the same conversion as the image corners, so fills and images of one list can be
// compared directly.
double TZadevORE::GetImageListFillDblProperty(int32_t ImageListID, int32_t FillIndex, int32_t PropertyID) {
  TPDFImageList* list = ImageListFromID(ImageListID);
  if (list == nullptr) return 0.0;
  return ImageListCorner(PropertyID, [&](TPDFImageListItemCorner Corner, bool Horizontal) {
    return list->FillCorner(FillIndex, Corner, Horizontal);
  });
}

uint32_t TZadevORE::GetImageListFillColor(int32_t ImageListID, int32_t FillIndex) {
  TPDFImageList* list = ImageListFromID(ImageListID);
  return list != nullptr ? list->FillColor(FillIndex) : 0;
}

// The last argument is ignored; an unknown list gives an empty string, which
// SaveImageListItemDataToFile takes as failure.
std::string TZadevORE::GetImageListItemDataToString(int32_t ImageListID, int32_t ImageIndex, int32_t) {
  TPDFImageList* list = ImageListFromID(ImageListID);
  return list != nullptr ? list->ImageData(ImageIndex) : std::string();
}

TPDFImageDataKey TZadevORE::GetImageListItemDataKey(int32_t ImageListID, int32_t ImageIndex) {
  TPDFImageList* list = ImageListFromID(ImageListID);
  return list != nullptr ? list->ImageDataKey(ImageIndex) : TPDFImageDataKey{};
}

std::shared_ptr<const platform::Bitmap> TZadevORE::GetImageListItemPicture(int32_t ImageListID, int32_t ImageIndex) {
  TPDFImageList* list = ImageListFromID(ImageListID);
  return list != nullptr ? list->ImagePicture(ImageIndex) : nullptr;
}

std::shared_ptr<const platform::PackedPicture> TZadevORE::TakeImageListItemPicture(int32_t ImageListID,
                                                                                   int32_t ImageIndex) {
  TPDFImageList* list = ImageListFromID(ImageListID);
  return list != nullptr ? list->TakeImagePicture(ImageIndex) : nullptr;
}

int32_t TZadevORE::SaveImageListItemDataToFile(int32_t ImageListID, int32_t ImageIndex, int32_t Options,
                                               const std::u16string& ImageFileName) {
  const std::string data = GetImageListItemDataToString(ImageListID, ImageIndex, Options);
  // Returns before the stream is constructed, so an unknown list or an item without data leaves
  // the target file untouched.
  if (data.empty()) return 0;
  try {
    TZadevOREWideFileStream file(ImageFileName, 0xFF00);
    // A short write counts as failure, just like an exception.
    return file.Write(data.data(), static_cast<int64_t>(data.size())) == static_cast<int64_t>(data.size()) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

int32_t TZadevORE::ReleaseImageList(int32_t ImageListID) {
  TPDFImageList* list = ImageListFromID(ImageListID);
  // Being a known ID is not enough: the list must be held by the selected document, or the removal
  // below would search the wrong document.
  if (list == nullptr || !IsImageList(*FSelDoc, list)) return 0;
  // The ID goes first, so that it can't resolve to a list that has been removed.
  FIntCasts.Release(list);
  return pdf::ReleaseImageList(*FSelDoc, list) ? 1 : 0;
}

}  // namespace pdf

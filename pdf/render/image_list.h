// TPDFImageList: the images found on one page by an interpretation with the
// image-list destination, each with its encoded data and its four corners in
// the page's default user space.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/document/object_list.h"
#include "pdf/graphics/matrix.h"
#include "pdf/images/image_decoder.h"

namespace pdf {

enum class TPDFImageListItemCorner { icTopLeft, icTopRight, icBottomLeft, icBottomRight };

struct TPDFImageListItem {
  TPDFImageListItemType ImageType = TPDFImageListItemType::nitUnknown;
  int32_t PixelWidth = 0;
  int32_t PixelHeight = 0;
  // Bits per component times 1, 3 or 4 for grey, RGB, CMYK; -1 otherwise.
  int32_t BitsPerPixel = 0;
  // 1 grey, 2 RGB, 3 CMYK, -1 other.
  int32_t ColorSpaceType = 0;
  // A JPEG, BMP or TIFF file.
  std::string ImageData;
  // Indexed by TPDFImageListItemCorner.
  std::array<TPDFDoublePoint, 4> Corners{};
};

class TPDFImageList : public TListedObject {
 public:
  void AddImage(const TPDFImageListItem& Item) { FImages.push_back(Item); }

  // Every getter takes a 1-based index and answers 0 (or nothing) outside 1..ImageCount.
  int32_t ImageCount() const { return static_cast<int32_t>(FImages.size()); }
  TPDFImageListItemType ImageType(int32_t ImageIndex) const;
  int32_t ImagePixelWidth(int32_t ImageIndex) const;
  int32_t ImagePixelHeight(int32_t ImageIndex) const;
  int32_t ImageBitsPerPixel(int32_t ImageIndex) const;
  int32_t ImageColorSpaceType(int32_t ImageIndex) const;
  // The x (Horizontal) or y of that corner.
  double ImageCorner(int32_t ImageIndex, TPDFImageListItemCorner Corner, bool Horizontal) const;
  // The item's data; a BMP gets the resolution of its placed size written
  // into its header (the stored item is not changed).
  std::string ImageData(int32_t ImageIndex) const;

 private:
  const TPDFImageListItem* Item(int32_t ImageIndex) const {
    return ImageIndex >= 1 && ImageIndex <= ImageCount() ? &FImages[static_cast<size_t>(ImageIndex - 1)] : nullptr;
  }

  std::vector<TPDFImageListItem> FImages;
};

}  // namespace pdf

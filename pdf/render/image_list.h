// TPDFImageList: the images found on one page by an interpretation with the
// image-list destination, each with its encoded data and its four corners in
// the page's default user space; and the upright rectangles the page fills
// with one opaque colour, which converters draw behind text that stands on them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/document/object_list.h"
#include "pdf/graphics/matrix.h"
#include "pdf/images/image_decoder.h"
#include "platform/codecs/bitmap.h"
#include "platform/codecs/packed_picture.h"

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
  // A JPEG, BMP or TIFF file; null for a picture made here (see Picture).
  // Items of one image shown many times share it: a page that shows a
  // picture a hundred thousand times holds its file once.
  std::shared_ptr<const std::string> ImageData;
  // A picture made here (turned, masked, cut, tiled), with the resolution of
  // its placed size. Its BMP file is made only when asked for: the converter
  // takes the pixels themselves, and a page's picture is megabytes, held
  // packed while it waits.
  std::shared_ptr<const platform::PackedPicture> Picture;
  // Indexed by TPDFImageListItemCorner.
  std::array<TPDFDoublePoint, 4> Corners{};
};

// What an item's file (TPDFImageList::ImageData) is made of, found without
// making it: items of equal keys give the same bytes, so a writer that has
// turned one of them into a file of its own can take that for the others
// rather than decode and encode the picture once per showing. Data holds the
// file shared by the items of one image; it is null for a picture made here,
// whose key tells nothing.
struct TPDFImageDataKey {
  std::shared_ptr<const std::string> Data;
  TPDFImageListItemType ImageType = TPDFImageListItemType::nitUnknown;
  // The resolution of the placed size that a BMP file gets; 0 otherwise.
  int32_t XPelsPerMeter = 0;
  int32_t YPelsPerMeter = 0;

  auto operator<=>(const TPDFImageDataKey&) const = default;
  bool operator==(const TPDFImageDataKey&) const = default;
};

// Makes Item the BMP picture Picture placed at Corners; the picture gets the
// resolution of its placed size, as a listed BMP file does.
void SetMadePicture(TPDFImageListItem& Item, platform::Bitmap Picture, const std::array<TPDFDoublePoint, 4>& Corners);

// An upright rectangle filled with one opaque colour, in page order.
struct TPDFListedFill {
  // Indexed by TPDFImageListItemCorner, in default user space.
  std::array<TPDFDoublePoint, 4> Corners{};
  // Red in the low byte.
  uint32_t Color = 0;
};

class TPDFImageList : public TListedObject {
 public:
  // Taken by value: a listed picture's data can be megabytes, and callers hand it over.
  void AddImage(TPDFImageListItem Item) { FImages.push_back(std::move(Item)); }
  void AddFill(const TPDFListedFill& Fill) { FFills.push_back(Fill); }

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
  // What that file is made of; an empty key for a picture made here.
  TPDFImageDataKey ImageDataKey(int32_t ImageIndex) const;
  // The picture made here of a BMP item, as its file would give it (one of
  // palette indexes stands for the colours its file holds); null for an item
  // that holds its file's bytes.
  std::shared_ptr<const platform::Bitmap> ImagePicture(int32_t ImageIndex) const;
  // That picture, handed over: the list holds it no longer, so that a page's
  // pictures need not all be held until its last one is written. The item
  // has no data left afterwards.
  std::shared_ptr<const platform::PackedPicture> TakeImagePicture(int32_t ImageIndex);

  // The filled rectangles, by 1-based index; 0 outside 1..FillCount.
  int32_t FillCount() const { return static_cast<int32_t>(FFills.size()); }
  double FillCorner(int32_t FillIndex, TPDFImageListItemCorner Corner, bool Horizontal) const;
  uint32_t FillColor(int32_t FillIndex) const;

 private:
  const TPDFImageListItem* Item(int32_t ImageIndex) const {
    return ImageIndex >= 1 && ImageIndex <= ImageCount() ? &FImages[static_cast<size_t>(ImageIndex - 1)] : nullptr;
  }

  const TPDFListedFill* Fill(int32_t FillIndex) const {
    return FillIndex >= 1 && FillIndex <= FillCount() ? &FFills[static_cast<size_t>(FillIndex - 1)] : nullptr;
  }

  std::vector<TPDFImageListItem> FImages;
  std::vector<TPDFListedFill> FFills;
};

}  // namespace pdf

/*
 * Answers questions about listed images and fills by index, and prepares image bytes or bitmaps
 * for the caller. An image carries either encoded bytes or a packed picture, and the picture comes
 * first when both are present. ImageData builds on the other two accessors: it saves the bitmap
 * from ImagePicture as a BMP, or copies the bytes from ImageDataKey and writes the placed
 * resolution into them. That resolution comes from the pixel size and the corners on the page, and
 * SetMadePicture stores it in a bitmap before packing it.
 */
#include "pdf/render/image_list.h"

#include <cmath>
#include <utility>

#include "platform/codecs/palette_widening.h"
#include "platform/runtime/byte_order.h"

namespace pdf {

namespace {

double Distance(const TPDFDoublePoint& A, const TPDFDoublePoint& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

// Pixels per metre of Pixels samples over Points points; 0 when not finite or out of range.
int32_t PelsPerMeter(int32_t Pixels, double Points) {
  // With 72 points to the inch, 300 pixels over 72 points are 300 per inch, or 300 * 1000 / 25.4,
  // rounded to 11811 per metre.
  const double v = std::nearbyint(Pixels / (Points / 72) * 1000 / 25.4);
  // The range test has to come before the cast, which is undefined for values that int32_t cannot
  // hold.
  return std::isfinite(v) && std::fabs(v) < 2147483647.0 ? static_cast<int32_t>(v) : 0;
}

// The resolution of a picture of Width x Height pixels placed at Corners;
// false when either side has none.
bool PlacedResolution(int32_t Width, int32_t Height, const std::array<TPDFDoublePoint, 4>& Corners, int32_t& X,
                      int32_t& Y) {
  const size_t tl = static_cast<size_t>(TPDFImageListItemCorner::icTopLeft);
  // Sides are measured from corner to corner, not along the axes, so rotating a picture does not
  // change its resolution.
  const double w = Distance(Corners[tl], Corners[static_cast<size_t>(TPDFImageListItemCorner::icTopRight)]);
  const double h = Distance(Corners[tl], Corners[static_cast<size_t>(TPDFImageListItemCorner::icBottomLeft)]);
  if (w == 0 || h == 0) return false;
  X = PelsPerMeter(Width, w);
  Y = PelsPerMeter(Height, h);
  // A side that rounds to 0 counts as having no resolution. X and Y may be set even when the
  // answer is false, so callers must not rely on them then.
  return X != 0 && Y != 0;
}

}  // namespace

// Like the getters after it, this gives a neutral value when the lookup finds no item: nitUnknown
// here, otherwise zero.
TPDFImageListItemType TPDFImageList::ImageType(int32_t ImageIndex) const {
  const TPDFImageListItem* item = Item(ImageIndex);
  return item != nullptr ? item->ImageType : TPDFImageListItemType::nitUnknown;
}

int32_t TPDFImageList::ImagePixelWidth(int32_t ImageIndex) const {
  const TPDFImageListItem* item = Item(ImageIndex);
  return item != nullptr ? item->PixelWidth : 0;
}

int32_t TPDFImageList::ImagePixelHeight(int32_t ImageIndex) const {
  const TPDFImageListItem* item = Item(ImageIndex);
  return item != nullptr ? item->PixelHeight : 0;
}

int32_t TPDFImageList::ImageBitsPerPixel(int32_t ImageIndex) const {
  const TPDFImageListItem* item = Item(ImageIndex);
  return item != nullptr ? item->BitsPerPixel : 0;
}

int32_t TPDFImageList::ImageColorSpaceType(int32_t ImageIndex) const {
  const TPDFImageListItem* item = Item(ImageIndex);
  return item != nullptr ? item->ColorSpaceType : 0;
}

double TPDFImageList::ImageCorner(int32_t ImageIndex, TPDFImageListItemCorner Corner, bool Horizontal) const {
  const TPDFImageListItem* item = Item(ImageIndex);
  if (item == nullptr) return 0.0;
  const TPDFDoublePoint& p = item->Corners[static_cast<size_t>(Corner)];
  return Horizontal ? p.X : p.Y;
}

double TPDFImageList::FillCorner(int32_t FillIndex, TPDFImageListItemCorner Corner, bool Horizontal) const {
  const TPDFListedFill* fill = Fill(FillIndex);
  if (fill == nullptr) return 0.0;
  const TPDFDoublePoint& p = fill->Corners[static_cast<size_t>(Corner)];
  return Horizontal ? p.X : p.Y;
}

uint32_t TPDFImageList::FillColor(int32_t FillIndex) const {
  const TPDFListedFill* fill = Fill(FillIndex);
  return fill != nullptr ? fill->Color : 0;
}

std::string TPDFImageList::ImageData(int32_t ImageIndex) const {
  const TPDFImageListItem* item = Item(ImageIndex);
  if (item == nullptr) return {};
  if (item->Picture != nullptr) {
    const std::shared_ptr<const platform::Bitmap> picture = ImagePicture(ImageIndex);
    return picture != nullptr ? platform::SaveToColourBMP(*picture) : std::string();
  }
  const TPDFImageDataKey key = ImageDataKey(ImageIndex);
  // A copy is made because the resolution is patched in below and must not reach the listed bytes.
  std::string data = key.Data != nullptr ? *key.Data : std::string();
  if (key.XPelsPerMeter != 0) {
    // Offsets 38 and 42 hold the BMP header's horizontal and vertical pixels per metre. A nonzero
    // value means that ImageDataKey found at least 46 bytes, so both four-byte writes fit.
    platform::WriteLE32(data, 38, key.XPelsPerMeter);
    platform::WriteLE32(data, 42, key.YPelsPerMeter);
  }
  return data;
}

TPDFImageDataKey TPDFImageList::ImageDataKey(int32_t ImageIndex) const {
  const TPDFImageListItem* item = Item(ImageIndex);
  if (item == nullptr || item->Picture != nullptr || item->ImageData == nullptr) return {};
  TPDFImageDataKey key{item->ImageData, item->ImageType};
  const std::string& data = *item->ImageData;
  if (item->ImageType == TPDFImageListItemType::nitBMP && data.size() >= 46 && data.compare(0, 2, "BM") == 0 &&
      !PlacedResolution(item->PixelWidth, item->PixelHeight, item->Corners, key.XPelsPerMeter, key.YPelsPerMeter)) {
    key.XPelsPerMeter = key.YPelsPerMeter = 0;
  }
  return key;
}

std::shared_ptr<const platform::Bitmap> TPDFImageList::ImagePicture(int32_t ImageIndex) const {
  const TPDFImageListItem* item = Item(ImageIndex);
  if (item == nullptr || item->Picture == nullptr) return nullptr;
  // A kept bitmap is shared as it is; otherwise each call unpacks a new one, and a failed
  // unpacking gives null.
  if (item->Picture->Kept() != nullptr) return item->Picture->Kept();
  auto unpacked = std::make_shared<platform::Bitmap>();
  return item->Picture->Unpack(*unpacked) ? std::move(unpacked) : nullptr;
}

std::shared_ptr<const platform::PackedPicture> TPDFImageList::TakeImagePicture(int32_t ImageIndex) {
  if (ImageIndex < 1 || ImageIndex > ImageCount()) return nullptr;
  // Indexes start at 1, so index 1 takes element 0. The move leaves Picture null while type, size
  // and corners stay, so a second call returns null.
  return std::move(FImages[static_cast<size_t>(ImageIndex - 1)].Picture);
}

void SetMadePicture(TPDFImageListItem& Item, platform::Bitmap Picture, const std::array<TPDFDoublePoint, 4>& Corners) {
  Item.ImageType = TPDFImageListItemType::nitBMP;
  // The old bytes go, so the item does not fall back to them once its picture has been taken.
  Item.ImageData.reset();
  Item.PixelWidth = Picture.Width();
  Item.PixelHeight = Picture.Height();
  Item.Corners = Corners;
  int32_t x = 0, y = 0;
  // Without a placed resolution the bitmap keeps the one it came with.
  if (PlacedResolution(Item.PixelWidth, Item.PixelHeight, Corners, x, y)) {
    Picture.XPelsPerMeter = x;
    Picture.YPelsPerMeter = y;
  }
  // Picture is moved from here, so its size has to be read and its resolution set before this.
  Item.Picture = platform::PackedPicture::Hold(std::move(Picture));
}

}  // namespace pdf

#include "pdf/render/image_list.h"

#include <cmath>

#include "platform/byte_order.h"

namespace pdf {

namespace {

double Distance(const TPDFDoublePoint& A, const TPDFDoublePoint& B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

// Pixels per metre of Pixels samples over Points points; 0 when not finite or out of range.
int32_t PelsPerMeter(int32_t Pixels, double Points) {
  const double v = std::nearbyint(Pixels / (Points / 72) * 1000 / 25.4);
  return std::isfinite(v) && std::fabs(v) < 2147483647.0 ? static_cast<int32_t>(v) : 0;
}

}  // namespace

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
  std::string data = item->ImageData;
  if (item->ImageType != TPDFImageListItemType::nitBMP || data.size() < 46 || data.compare(0, 2, "BM") != 0) {
    return data;
  }
  const auto& c = item->Corners;
  const size_t tl = static_cast<size_t>(TPDFImageListItemCorner::icTopLeft);
  const double w = Distance(c[tl], c[static_cast<size_t>(TPDFImageListItemCorner::icTopRight)]);
  const double h = Distance(c[tl], c[static_cast<size_t>(TPDFImageListItemCorner::icBottomLeft)]);
  if (w == 0 || h == 0) return data;
  const int32_t x = PelsPerMeter(item->PixelWidth, w);
  const int32_t y = PelsPerMeter(item->PixelHeight, h);
  if (x != 0 && y != 0) {
    platform::WriteLE32(data, 38, x);
    platform::WriteLE32(data, 42, y);
  }
  return data;
}

}  // namespace pdf

/*
 * Holds one found image and works out its resolution lazily from its bytes, keeping the answer
 * until SetImage replaces them.
 */
#include "pdf/api/pdf_image.h"

#include <cmath>

#include "platform/drawing/gdiplus.h"
#include "platform/runtime/stream.h"

namespace pdf {

void TPDFImage::Populate(int32_t ObjNum, int32_t GenNum, int32_t Width, int32_t Height) {
  FObjNum = ObjNum;
  FGenNum = GenNum;
  FWidth = Width;
  FHeight = Height;
}

void TPDFImage::SetImage(TPDFImageType Type, std::string Data) {
  FImageType = Type;
  FData = std::move(Data);
  // The cached resolution belongs to the old bytes.
  FResolution.reset();
}

std::pair<int32_t, int32_t> TPDFImage::Resolution() const {
  if (FResolution) return *FResolution;
  // Stored before the attempt, so that empty or unreadable bytes answer 0 by 0 without being
  // loaded again.
  FResolution = std::make_pair(0, 0);
  platform::TMemoryStream stream;
  stream.LoadFromString(FData);
  platform::GdiPlusImage* image = nullptr;
  if (FData.empty() || platform::GdipLoadImageFromStream(&stream, &image) != platform::GdipStatus::Ok)
    return *FResolution;
  float x = 0, y = 0;
  platform::GdipGetImageHorizontalResolution(image, &x);
  platform::GdipGetImageVerticalResolution(image, &y);
  // The image goes before the local stream it was loaded from.
  platform::GdipDisposeImage(image);
  FResolution = std::make_pair(static_cast<int32_t>(std::nearbyint(x)), static_cast<int32_t>(std::nearbyint(y)));
  return *FResolution;
}

}  // namespace pdf

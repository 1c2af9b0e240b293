// TPDFImage: one image found by the document image search, kept in the
// engine document's image list: a name, the image bytes in one of four
// formats, the colour at its centre, the object it came from and its size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pdf/document/object_list.h"
#include "platform/codecs/bitmap.h"

namespace pdf {

enum class TPDFImageType { itUnknown, itJPEG, itBMP, itTIFF, itPNG, itWMF, itEMF, itGIF };

class TPDFImage : public TListedObject {
 public:
  explicit TPDFImage(std::string Name) : FName(std::move(Name)) {}

  void Populate(int32_t ObjNum, int32_t GenNum, int32_t Width, int32_t Height);
  void SetImage(TPDFImageType Type, std::string Data);
  void SetFillColor(platform::TColor Color) { FFillColor = Color; }

  const std::string& Name() const { return FName; }
  TPDFImageType ImageType() const { return FImageType; }
  const std::string& Data() const { return FData; }
  platform::TColor FillColor() const { return FFillColor; }
  int32_t ObjNum() const { return FObjNum; }
  int32_t GenNum() const { return FGenNum; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  // The resolution the image's bytes record, in dots per inch (the graphics
  // layer's 96 when they record none); 0 for bytes it cannot read.
  int32_t HorizontalResolution() const { return Resolution().first; }
  int32_t VerticalResolution() const { return Resolution().second; }
  // 2: the resolutions are per inch.
  static constexpr int32_t ResolutionUnits() { return 2; }

 private:
  // Read from the bytes on first request.
  std::pair<int32_t, int32_t> Resolution() const;

  std::string FName;
  TPDFImageType FImageType = TPDFImageType::itUnknown;
  std::string FData;
  platform::TColor FFillColor = 0;
  int32_t FObjNum = 0;
  int32_t FGenNum = 0;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  mutable std::optional<std::pair<int32_t, int32_t>> FResolution;
};

}  // namespace pdf

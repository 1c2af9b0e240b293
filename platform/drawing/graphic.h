// An encoded picture kept as its file bytes, with the format and pixel size
// read from them. Copies share the bytes, which never change once loaded: a
// page's picture is megabytes and is handed on more than once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Bitmap;
class PackedPicture;

enum class TGraphicFormat { gfUnknown, gfBMP, gfJPEG, gfPNG, gfGIF, gfTIFF, gfEMF };

// The format named by the data's first bytes.
TGraphicFormat SniffGraphicFormat(std::string_view Data);

class Graphic {
 public:
  // Takes the bytes, sniffs the format and reads the pixel size from the
  // headers. On failure the graphic is left empty with Error set.
  bool LoadFromBytes(std::string Data, std::string& Error);
  // Holds Picture's pixels as a BMP picture: a picture made in memory goes to
  // what draws it without a file made and decoded again. Its file bytes are
  // made the first time one asks for them. False, left empty, for an empty
  // or missing bitmap.
  bool LoadFromBitmap(std::shared_ptr<const Bitmap> Picture, std::string& Error);
  // The same for a picture held packed: a kept bitmap is held as
  // LoadFromBitmap holds it; packed rows stay packed until the picture
  // is drawn (or its file bytes are asked for).
  bool LoadFromPacked(std::shared_ptr<const PackedPicture> Picture, std::string& Error);

  bool Empty() const { return !FPicture && !FPacked && (!FBytes || FBytes->empty()); }
  TGraphicFormat Format() const { return FFormat; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  const std::string& Bytes() const;
  // The bytes for a holder of its own that shares them; null when empty.
  std::shared_ptr<const std::string> SharedBytes() const;
  // The pixels of a graphic loaded from a bitmap; null for one loaded from bytes.
  const std::shared_ptr<const Bitmap>& Picture() const { return FPicture; }
  // The packed picture of a graphic loaded from one; null otherwise.
  const std::shared_ptr<const PackedPicture>& Packed() const { return FPacked; }

 private:
  TGraphicFormat FFormat = TGraphicFormat::gfUnknown;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  // Made from FPicture or FPacked when first asked for; the pixels stay the same.
  mutable std::shared_ptr<const std::string> FBytes;
  std::shared_ptr<const Bitmap> FPicture;
  std::shared_ptr<const PackedPicture> FPacked;
};

}  // namespace platform

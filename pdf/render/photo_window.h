// The rows of a photograph that the band being drawn shows. A page drawn in
// bands goes down the page, and so down the picture: its JPEG data is read
// on from one band to the next, and only the rows about the band are held,
// never the whole picture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/codecs/bitmap.h"
#include "platform/codecs/jpeg_codec.h"

namespace pdf {

class TPDFPhotoWindow {
 public:
  // Jpeg: the photograph's JPEG bytes, as OpenDCTRows reads them. The
  // window keeps its own copy: the image's decoder may be let go between
  // bands.
  explicit TPDFPhotoWindow(std::string Jpeg) : FJpeg(std::move(Jpeg)) {}

  // Rows First up to Last (not included), as a 32-bit bitmap of their own;
  // rows above First are let go. A band above the last one starts the data
  // again. Null, with Error set, when the data fails: Failed() then stays
  // true and no row is given again.
  std::shared_ptr<const platform::Bitmap> Rows(int32_t First, int32_t Last, std::string& Error);
  bool Failed() const { return FFailed; }

 private:
  bool ReadTo(int32_t Row, uint8_t* Into, std::string& Error);

  const std::string FJpeg;
  platform::TJPEGRowReader FReader;
  bool FOpened = false;
  bool FFailed = false;
  std::shared_ptr<const platform::Bitmap> FHeld;
  int32_t FHeldFirst = 0;
};

}  // namespace pdf

// A photograph decoded band by band. A page drawn in bands goes down the
// page, and so down the picture: its JPEG data is read on from one band to
// the next into a bitmap of the picture's full size whose memory is taken a
// page at a time as rows are written, and the rows above the band are given
// back. The drawing maps that bitmap as it would the whole picture, so its
// pixels are the whole picture's, while only the rows about the band hold
// memory.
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

  // The picture (32 bits, every alpha 255) with rows First up to Last (not
  // included) decoded; the rows above First are given back. A band above
  // the last one starts the data again. Null, with Error set, when the data
  // fails: Failed() then stays true and no row is given again.
  std::shared_ptr<const platform::Bitmap> Rows(int32_t First, int32_t Last, std::string& Error);
  bool Failed() const { return FFailed; }

 private:
  bool Start(std::string& Error);
  bool ReadTo(int32_t Row, uint8_t* Into, std::string& Error);

  const std::string FJpeg;
  platform::TJPEGRowReader FReader;
  bool FOpened = false;
  bool FFailed = false;
  std::shared_ptr<platform::Bitmap> FPicture;
  // The rows that hold decoded pixels.
  int32_t FLiveFirst = 0;
  int32_t FLiveLast = 0;
};

}  // namespace pdf

// A picture made in memory and held until it is drawn. Held as it is, a
// page's pictures would take megabytes each while they wait for their turn,
// and most of them are flat colour (images laid over white, turned or cut).
// One of 24 bits is held as runs of equal pixels and stretches of others,
// row by row, which takes a pass over its pixels each way where deflating
// would take several times as long; rows are unpacked one at a time into
// whatever the drawing needs. A picture whose runs would not save half its
// bytes, and any other bitmap, is held as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/codecs/bitmap.h"

namespace platform {

class PackedPicture {
 public:
  // Source held: a 24-bit bitmap without palette or transparency packed
  // when that halves its bytes at least, any other kept as it is. Null for
  // an empty bitmap.
  static std::shared_ptr<const PackedPicture> Hold(Bitmap Source);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int32_t XPelsPerMeter() const { return FXPelsPerMeter; }
  int32_t YPelsPerMeter() const { return FYPelsPerMeter; }
  // The bitmap held as it is; null for a packed picture.
  const std::shared_ptr<const Bitmap>& Kept() const { return FKept; }
  // Bytes the packed rows take; 0 for a kept bitmap.
  size_t PackedSize() const { return FPacked.size(); }

  // The bitmap as it was handed to Hold. False, Out left as it was, without
  // memory.
  bool Unpack(Bitmap& Out) const;
  // Each row of a packed picture in turn, top first, as its B, G, R bytes
  // (and the zero bytes padding a BMP row); only one row is unpacked at a
  // time. False for a kept bitmap.
  bool ForEachRow(const std::function<void(int32_t Y, const uint8_t* Row)>& Row) const;

 private:
  // Source's rows packed; false when they would not take half its bytes.
  bool Pack(const Bitmap& Source);
  // The packed row starting at At into Out, which holds the row's pixels;
  // the position after it.
  size_t UnpackRow(size_t At, uint8_t* Out) const;

  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FXPelsPerMeter = 0;
  int32_t FYPelsPerMeter = 0;
  // Every row as pieces, each a count byte and its pixels: below 128, that
  // count plus one pixels follow as they are; from 128 up, one pixel follows
  // that stands for the count less 126 equal pixels.
  std::string FPacked;
  std::shared_ptr<const Bitmap> FKept;
};

}  // namespace platform

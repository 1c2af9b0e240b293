// A picture made in memory and held until it is drawn. Held as it is, a
// page's pictures would take megabytes each while they wait for their turn,
// and most of them are flat colour (images laid over white, turned or cut):
// one of 24 bits is held as its rows deflated at the fastest level and
// inflated again, row by row, into whatever the drawing needs; any other is
// held as its bitmap.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/codecs/bitmap.h"

namespace platform {

class PackedPicture {
 public:
  // Source held: a 24-bit bitmap without palette or transparency deflated,
  // any other (or one that cannot be deflated) kept as it is. Null for an
  // empty bitmap.
  static std::shared_ptr<const PackedPicture> Hold(Bitmap Source);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  int32_t XPelsPerMeter() const { return FXPelsPerMeter; }
  int32_t YPelsPerMeter() const { return FYPelsPerMeter; }
  // The bitmap held as it is; null for a deflated picture.
  const std::shared_ptr<const Bitmap>& Kept() const { return FKept; }
  // Bytes the deflated rows take; 0 for a kept bitmap.
  size_t PackedSize() const { return FPacked.size(); }

  // The bitmap as it was handed to Hold. False, Out left as it was, without
  // memory or with damaged rows.
  bool Unpack(Bitmap& Out) const;
  // Each row of a deflated picture in turn, top first, as its B, G, R bytes;
  // only one row is inflated at a time. False for a kept bitmap, without
  // memory, or when the rows end early (Row may have seen some of them).
  bool ForEachRow(const std::function<void(int32_t Y, const uint8_t* Row)>& Row) const;

 private:
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  int32_t FXPelsPerMeter = 0;
  int32_t FYPelsPerMeter = 0;
  // The rows, padding included, as one zlib stream.
  std::string FPacked;
  std::shared_ptr<const Bitmap> FKept;
};

}  // namespace platform

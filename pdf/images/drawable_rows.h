// Where the rows of an image's drawable pixels go, one at a time, for a
// caller that keeps them in a form of its own: the whole 32-bit bitmap of a
// page-sized picture need not be held beside what is made of it.
#pragma once

#include <cstdint>

namespace pdf {

class TPDFDrawableRowSink {
 public:
  virtual ~TPDFDrawableRowSink() = default;
  // The drawable bitmap's size, told before any row; false ends the drawing.
  virtual bool Start(int32_t Width, int32_t Height) = 0;
  // Where row Y's Width pixels go, 4 bytes each (blue, green, red, alpha).
  virtual uint8_t* Row(int32_t Y) = 0;
  // Row Y is written in full.
  virtual void RowDone(int32_t Y) = 0;
};

}  // namespace pdf

// A printer as a page is placed on it: its paper and the printable part of
// it, in device units. No printer driver exists on this platform, so
// nothing draws on one; the renderer's printer destination says so.
#pragma once

#include <cstdint>

namespace platform {

struct Printer {
  // The physical page.
  int32_t PageWidth = 0;
  int32_t PageHeight = 0;
  // The printable area, whose top-left corner lies OffsetX, OffsetY from
  // the physical page's: a printer's drawing starts there.
  int32_t PrintableWidth = 0;
  int32_t PrintableHeight = 0;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
};

}  // namespace platform

// A picture of grey palette indexes (a scanned page, mostly) painted without
// widening it to four bytes a pixel: its grey levels travel as coverage in
// surfaces of one byte a pixel, which the drawing layer filters exactly as
// it filters each channel of a colour picture, and are laid over the
// background afterwards as the opaque colour picture is. A page scanned at
// 300 dpi is 17 MB as a colour surface and a quarter of that as levels.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/codecs/bitmap.h"
#include "platform/drawing/gdiplus.h"

namespace platform {

// Whether Source holds palette indexes of 1 or 8 bits a pixel whose colours
// are all grey (an index past the palette's end reads as black).
bool HoldsGrayIndexes(const Bitmap& Source);

// Paints a picture with a graphics object: given the object and the image.
using TPictureDraw = std::function<GdipStatus(GdiPlusGraphics*, GdiPlusImage*)>;

// What the caller knows of a drawing: the rectangle of whole pixels Draw
// paints the picture over, how many times smaller than the picture, at
// most, it paints it along either axis (1 when it is not made smaller), and
// whether Draw does nothing but stretch the whole picture over the whole
// bitmap as pictures are placed (smoothly, pixel centres at the halves),
// which is then computed without it where it can be.
struct TGrayDrawExtent {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  double Shrink = 1;
  bool Stretched = false;
};

// The 24-bit bitmap of Width x Height that clearing a bitmap to the opaque
// Background and letting Draw paint the picture Source widens to on it would
// give, for a Source of grey indexes. Draw is called with graphics objects
// and images of one-byte and one-bit surfaces: once for the grey levels and,
// for a picture made many times smaller, once more for the coverage (see
// the source). False, Out untouched, for any other Source or when a drawing
// fails.
bool PaintGrayPicture(const Bitmap& Source, int32_t Width, int32_t Height, TColor Background, const TPictureDraw& Draw,
                      const TGrayDrawExtent& Extent, Bitmap& Out);

}  // namespace platform

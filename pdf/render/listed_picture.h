// The picture an image-list item hands out, as the page shows it. Converters
// place the item's data upright in the rectangle of its top-left and
// bottom-right corners, so an image drawn mirrored or turned is turned back
// into the orientation a viewer shows the page in (its /Rotate included), a
// stencil mask becomes its fill colour on transparency, an image with a soft
// mask, an explicit mask or a colour key is laid over white, and an image
// reaching past the page keeps the part on it.
#pragma once

#include "pdf/graphics/matrix.h"
#include "pdf/images/image_decoder.h"
#include "pdf/render/image_list.h"
#include "platform/codecs/bitmap.h"

namespace pdf {

// One of the eight ways of laying the unit square onto itself: the axes
// exchanged, then either reversed. A point (u', v') of the turned picture is
// the point (u, v) of the image.
struct TPDFImageTurn {
  bool Swap = false;
  bool FlipX = false;
  bool FlipY = false;
  bool Identity() const { return !Swap && !FlipX && !FlipY; }
  // The map from the turned picture's unit square to the image's.
  TPDFXForm Matrix() const;
};

// The turn whose picture, placed by Turn.Matrix() × M, runs left to right and
// bottom to top on the page (the nearest such for an image drawn at an angle).
TPDFImageTurn UprightTurn(const TPDFXForm& M);

// Source laid out by Turn: Out's first row is the turned picture's top.
bool TurnBitmap(const platform::Bitmap& Source, TPDFImageTurn Turn, platform::Bitmap& Out);

// The visible area of the page, in default user space.
struct TPDFPageArea {
  double Left = 0.0;
  double Bottom = 0.0;
  double Right = 0.0;
  double Top = 0.0;
};

// Cuts an upright Picture (24 or 32 bits) placed by Placement (no turn, no skew) to the part
// inside Area; Placement becomes that part's. Nothing changes for a picture
// wholly inside or wholly outside the area. False when nothing was cut.
bool CropToArea(platform::Bitmap& Picture, TPDFXForm& Placement, const TPDFPageArea& Area);

// Makes Item's data, pixel size and corners the picture as the page shows it
// when the decoder's native data would show it otherwise: a stencil painted in
// Fill, a masked picture over white, a picture turned upright on the page
// turned by Turn (its quarter turn, 0 to 270), a picture cut to Area. The
// corners stay in the page's own user space. False, with Item untouched, when
// the native data already show it. A stencil or masked picture is made no
// finer than ShownWidth x ShownHeight pixels allow (0 keeps its full size).
bool PlacePictureAsShown(const TPDFImageDecoder& Decoder, const TPDFXForm& Placement, platform::TColor Fill,
                         const TPDFPageArea& Area, int32_t Turn, TPDFImageListItem& Item, double ShownWidth = 0,
                         double ShownHeight = 0);

}  // namespace pdf

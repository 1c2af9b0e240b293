// The filled rectangles a page's text stands on. The conversion writes a
// page's text runs and pictures but not its drawings, so light text on a
// dark band would come out on white; the bands under the text come along,
// drawn behind it, and other drawings stay out.
#pragma once

#include "app/pdf_document.h"

namespace app {

// Fills (filled rectangles in page order, where a viewer shows them) cut
// down to those the text runs of Objects need to show as on the page: a
// fill that is not (near) white and covers a stretch of some run at least
// half the run's height high and long, and a (near) white one that paints
// over a fill kept before it. Each run's FillColor becomes the colour of the
// last fill kept under its middle, unless a picture of Objects lies there.
void KeepGroundFills(TPDFObjectList& Fills, TPDFObjectList& Objects);

}  // namespace app

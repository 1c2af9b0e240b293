// Drawing for the font fuzz targets, on a canvas that stops the run on a
// coordinate that is not a finite number.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/counting_canvas.h"

namespace fuzzsupport {

// Draws every glyph of the decoder by name and a few by glyph number.
template <class Decoder>
int64_t DrawEveryGlyph(Decoder& D) {
  testsupport::CountingCanvas canvas;
  const pdf::TPDFXForm identity{1, 0, 0, 1, 0, 0};
  double x = 0, y = 0;
  for (int i = 0; i < D.CharStringCount(); ++i) D.RenderToCanvas(x, y, canvas, identity, D.GetCharStringName(i));
  for (int i = 0; i < 4; ++i) D.RenderToCanvas(x, y, canvas, identity, "GID:" + std::to_string(i));
  // A second pass replays the cached shapes.
  for (int i = 0; i < D.CharStringCount() && i < 8; ++i)
    D.RenderToCanvas(x, y, canvas, identity, D.GetCharStringName(i));
  return canvas.Calls;
}

}  // namespace fuzzsupport

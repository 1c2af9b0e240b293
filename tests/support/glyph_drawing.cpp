/*
 * Renders one glyph into a fresh canvas and returns that canvas even when the rasterizer reports
 * failure.
 */
#include "tests/support/glyph_drawing.h"

namespace testsupport {

RecordingCanvas DrawGlyph(pdf::TPDFFontRasterizer& R, const std::string& CharName, bool* Drawn, double RX) {
  RecordingCanvas canvas;
  double y = 0;
  const bool drawn = R.RenderToCanvas(RX, y, canvas, kIdentity, CharName);
  if (Drawn != nullptr) *Drawn = drawn;
  return canvas;
}

}  // namespace testsupport

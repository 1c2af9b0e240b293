// The page's geometry as its destinations set it up: the box drawn and its
// quarter turn.
#include <utility>

#include "pdf/render/page_turn.h"
#include "pdf/render/renderer_run.h"

namespace pdf {

int32_t TPDFRenderer::PageTurn() const { return QuarterTurn(FindInheritedValue(FPageDict, "Rotate")); }

TPDFRenderer::TPageFrame TPDFRenderer::PageFrame(const TPageBox& Box) const {
  TPageFrame frame;
  frame.Box = Box;
  // A page box that misses the MediaBox leaves nothing: the MediaBox is drawn instead.
  if (frame.Box.Right < frame.Box.Left || frame.Box.Top < frame.Box.Bottom) {
    frame.Box = TPageBox();
    GetPageBox("MediaBox", frame.Box.Left, frame.Box.Bottom, frame.Box.Right, frame.Box.Top);
  }
  frame.Width = frame.Box.Right - frame.Box.Left;
  frame.Height = frame.Box.Bottom == frame.Box.Top ? 1 : frame.Box.Top - frame.Box.Bottom;
  if (frame.Width == 0) frame.Width = 1;
  frame.Turn = PageTurn();
  if (frame.Turn == 90 || frame.Turn == 270) std::swap(frame.Width, frame.Height);
  return frame;
}

}  // namespace pdf

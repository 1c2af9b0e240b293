// The EPS destination: the page is drawn by the same canvas as the page
// bitmap, on the EPS writer's page (a cairo target) instead of pixels.
#include <cmath>
#include <string>
#include <utility>

#include "pdf/render/canvas_destination.h"
#include "pdf/render/renderer_run.h"

namespace pdf {

void TPDFRenderer::SetCairoTarget(std::u16string CairoFileName, platform::DeviceContext* Target, bool ErasePage,
                                  int32_t OffsetX, int32_t OffsetY) {
  FCairoFileName = std::move(CairoFileName);
  FCairoTarget = Target;
  FCairoErasePage = ErasePage;
  FCairoOffsetX = OffsetX;
  FCairoOffsetY = OffsetY;
}

void TPDFRenderer::RenderToEPS(const TPageBox& Box) {
  const TPageFrame frame = PageFrame(Box);
  if (!std::isfinite(FDPI) || FDPI < 0) FDPI = 1;
  FDPI = FittingResolution(frame.Width, frame.Height, FDPI);
  const double scale = FDPI / 72;
  std::string error;
  if (!FEPS.StartDocument(frame.Width, frame.Height, scale, error)) {
    FErrorDesc = error;
    return;
  }
  FMaxX = static_cast<int32_t>(std::ceil(frame.Width * scale));
  FMaxY = static_cast<int32_t>(std::ceil(frame.Height * scale));
  // The page fills the document exactly: its bottom lies on the last device unit.
  CanvasMat = {scale, 0, 0, -scale, 0, frame.Height * scale};
  MultiplyXForm(CanvasMat, RotationMatrix(frame.Turn, frame.Width, frame.Height), CanvasMat);
  MultiplyXForm(CanvasMat, TPDFXForm{1, 0, 0, 1, -frame.Box.Left, -frame.Box.Bottom}, CanvasMat);
  // The white page also gives the document its bounding box: the page's,
  // not only where something was drawn.
  SetCairoTarget(u"", FEPS.Handle(), true, 0, 0);
  DrawOnCairoTarget(frame.Height);
  FCairoTarget = nullptr;
  if (!FEPS.FinishDocument(error) && FErrorDesc.empty()) FErrorDesc = error;
}

void TPDFRenderer::DrawOnCairoTarget(double PageHeight) {
  TPDFCanvasTarget target;
  target.Kind = TPDFCanvasKind::ckVectorTarget;
  target.Settings = FGDIPlusSettings;
  target.Width = FMaxX;
  target.Height = FMaxY;
  target.PageHeight = PageHeight;
  target.Context = FCairoTarget;
  target.ErasePage = FCairoErasePage;
  target.Left = FCairoOffsetX;
  target.Top = FCairoOffsetY;
  ++FCanvasCount;
  TPDFCanvasDestination canvas(target, nullptr, nullptr);
  MultiplyXForm(CanvasMat, CanvasMat,
                TPDFXForm{1, 0, 0, 1, static_cast<double>(target.Left), static_cast<double>(target.Top)});
  StartMatrix = CanvasMat;
  InterpretContent(canvas.Sink(), FPageDict, nullptr, nullptr);
}

}  // namespace pdf

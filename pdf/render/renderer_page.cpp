// Page set-up of the drawing destinations: the page's size in device units,
// its device matrix and rotation, then its interpretation on the canvas its
// destination sets up; and the placement of a page on a printer.
#include <algorithm>
#include <cmath>

#include "pdf/render/canvas_destination.h"
#include "pdf/render/page_turn.h"
#include "pdf/render/renderer_run.h"
#include "platform/drawing/gdi.h"
#include "platform/drawing/metafile.h"

namespace pdf {

double CoveringPixels(double Points, double DPI) {
  const double exact = Points * DPI / 72;
  double pixels = std::nearbyint(exact);
  if (pixels < exact) pixels += 1;
  return pixels;
}

double FittingResolution(double W, double H, double DPI) {
  const double longest = std::max(W, H);
  if (CoveringPixels(longest, DPI) > kMaxSurfaceSide) DPI = (kMaxSurfaceSide - 1) * 72.0 / longest;
  const double pixels = CoveringPixels(W, DPI) * CoveringPixels(H, DPI);
  const double cap = static_cast<double>(platform::kMaxBitmapPixels);
  if (pixels > cap) DPI *= std::sqrt(cap / pixels) * 0.999;
  return DPI;
}

namespace {

bool IsMetafile(TPDFRenderDest Dest) { return Dest == TPDFRenderDest::rdWMF || Dest == TPDFRenderDest::rdEMF; }

bool OnBitmap(TPDFRenderDest Dest) {
  return Dest == TPDFRenderDest::rdBitmap || Dest == TPDFRenderDest::rdCairoBitmap;
}

// Pixels of a metafile side: rounded, not widened to cover the page.
int32_t RoundedPixels(double Points, double DPI) {
  return std::max(static_cast<int32_t>(std::nearbyint(Points * DPI / 72)), 1);
}

}  // namespace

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

TPDFXForm TPDFRenderer::PageToDevice(const TPageFrame& Frame, double Scale, double Top, const TPDFXForm& Device) {
  TPDFXForm m = {Scale, 0, 0, -Scale, 0, Top};
  MultiplyXForm(m, m, Device);
  MultiplyXForm(m, RotationMatrix(Frame.Turn, Frame.Width, Frame.Height), m);
  MultiplyXForm(m, TPDFXForm{1, 0, 0, 1, -Frame.Box.Left, -Frame.Box.Bottom}, m);
  return m;
}

TPDFRenderer::TBitmapPlan TPDFRenderer::PlanBitmap(const TPageBox& Box) const {
  TBitmapPlan plan;
  plan.Frame = PageFrame(Box);
  const double w = plan.Frame.Width, h = plan.Frame.Height;
  plan.DPI = !std::isfinite(FDPI) || FDPI < 0 ? 1 : FDPI;
  // Metafiles hold pictures of their pixel size too, and devices have sides
  // of 16 bits at most: every destination keeps within one surface's size.
  plan.DPI = FittingResolution(w, h, plan.DPI);
  const bool metafile = IsMetafile(FDestination);
  plan.Width = metafile ? RoundedPixels(w, plan.DPI) : static_cast<int32_t>(CoveringPixels(w, plan.DPI));
  plan.Height = metafile ? RoundedPixels(h, plan.DPI) : static_cast<int32_t>(CoveringPixels(h, plan.DPI));
  return plan;
}

std::pair<int32_t, int32_t> TPDFRenderer::BitmapSize() const {
  if (FPageDict == nullptr) return {0, 0};
  const TBitmapPlan plan = PlanBitmap(RenderBox());
  return {plan.Width, plan.Height};
}

void TPDFRenderer::SetBand(int32_t Top, int32_t Rows) {
  FBandTop = std::max(Top, 0);
  FBandRows = std::max(Rows, 0);
  if (FBandRows == 0) FBandImages = TPDFBandImages();
}

void TPDFRenderer::RenderToSurface(const TPageBox& Box) {
  const TBitmapPlan plan = PlanBitmap(Box);
  const TPageFrame& frame = plan.Frame;
  FDPI = plan.DPI;
  const int32_t width = plan.Width, height = plan.Height;
  FPageSurface.Reset(platform::TPixelFormat::pf24bit);
  const bool band = OnBitmap(FDestination) && FBandRows > 0;
  if (OnBitmap(FDestination)) {
    std::string error;
    const int32_t rows = band ? std::clamp(height - FBandTop, 1, FBandRows) : height;
    if (!FPageSurface.Make(width, rows, true, error)) {
      FErrorDesc = error;
      return;
    }
    // The band's rows are drawn where they lie on the page, in the page's
    // device space: paths, glyphs, clips and shadings move by whole device
    // pixels and give the whole page's pixels. A scaled image's samples are
    // placed in fixed point from the middle of the area drawn, which a band
    // cuts: a device pixel within a hair of a sample's edge may take the
    // neighbouring sample.
    if (band) {
      FPageSurface.StartAtRow(FBandTop);
      FBandImages.StartBand(FBandTop, FBandTop + rows, height);
    }
  }
  FMaxX = width;
  FMaxY = height;
  TPDFXForm device = IdentityXForm;
  if (FDestination == TPDFRenderDest::rdDeviceContext) {
    device = {1, 0, 0, 1, static_cast<double>(FTargetOffsetX), static_cast<double>(FTargetOffsetY)};
  }
  CanvasMat = PageToDevice(frame, FDPI / 72, static_cast<double>(FMaxY), device);
  StartMatrix = CanvasMat;
  DrawOnSurface(FPageDict, nullptr, frame.Height, FDestination, band ? &FBandImages : nullptr);
}

void TPDFRenderer::RenderToPrinter(const TPageBox& Box) {
  if (FPDFPrinter == nullptr) return;
  const TPageFrame frame = PageFrame(Box);
  if (!std::isfinite(FDPI) || FDPI <= 0) FDPI = 1;
  const double scale = FDPI / 72;
  FMaxX = FPDFPrinter->PageWidth;
  FMaxY = FPDFPrinter->PageHeight;
  // The turned page upright in device units, then placed on the paper.
  CanvasMat = PageToDevice(frame, scale, frame.Height * scale,
                           PrinterPlacement(*FPDFPrinter, FPrintOptions, frame.Width * scale, frame.Height * scale));
  StartMatrix = CanvasMat;
}

TPDFCanvasTarget TPDFRenderer::CanvasTarget(TPDFRenderDest Destination, double PageHeight) {
  TPDFCanvasTarget target;
  target.Settings = FGDIPlusSettings;
  target.Width = FMaxX;
  target.Height = FMaxY;
  target.PageHeight = PageHeight;
  switch (Destination) {
    case TPDFRenderDest::rdHTML5:
      target.Kind = TPDFCanvasKind::ckHTML5;
      target.Stream = FHTML5Target;
      break;
    case TPDFRenderDest::rdWMF:
    case TPDFRenderDest::rdEMF:
      target.Kind = TPDFCanvasKind::ckMetafile;
      target.Metafile = &FMetafile;
      target.Enhanced = Destination == TPDFRenderDest::rdEMF;
      break;
    case TPDFRenderDest::rdEMFPlus:
      target.Kind = TPDFCanvasKind::ckEMFPlus;
      target.Stream = FEMFPlusTarget;
      break;
    case TPDFRenderDest::rdDeviceContext:
      target.Kind = TPDFCanvasKind::ckDeviceContext;
      target.Context = FTargetDC;
      target.ErasePage = FTargetErasePage;
      target.Left = FTargetOffsetX;
      target.Top = FTargetOffsetY;
      break;
    default: target.Surface = FPageSurface.Surface(); break;
  }
  return target;
}

void TPDFRenderer::DrawOnSurface(TPDFObject* Source, TPDFIndRef* ContainerIR, double PageHeight,
                                 TPDFRenderDest Destination, TPDFBandImages* BandImages) {
  ++FCanvasCount;
  TPDFGlyphMaskCache* masks = FFontCol != nullptr && FFontCol->Store != nullptr ? &FFontCol->Store->GlyphMasks()
                                                                                : nullptr;
  TPDFCanvasDestination canvas(CanvasTarget(Destination, PageHeight), masks, BandImages);
  InterpretContent(canvas.Sink(), Source, nullptr, ContainerIR);
  canvas.Finish();
}

void TPDFRenderer::RenderSource(TPDFObject* Source, TPDFIndRef* ContainerIR, double PageLeft, double PageBottom,
                                double PageWidth, double PageHeight) {
  FUseInitialState = false;
  if (FFontCol != nullptr) FFontCol->UsingTextFunnel = false;
  if (!std::isfinite(FDPI) || FDPI <= 0) FDPI = 1;
  CanvasMat = IdentityXForm;
  FPageSurface.Reset(platform::TPixelFormat::pf32bit);
  if (!(PageWidth > 0) || !(PageHeight > 0)) return;
  FDPI = FittingResolution(PageWidth, PageHeight, FDPI);
  std::string error;
  if (!FPageSurface.Make(static_cast<int32_t>(CoveringPixels(PageWidth, FDPI)),
                         static_cast<int32_t>(CoveringPixels(PageHeight, FDPI)), false, error)) {
    FErrorDesc = error;
    return;
  }
  FMaxX = cairo_image_surface_get_width(FPageSurface.Surface());
  FMaxY = cairo_image_surface_get_height(FPageSurface.Surface());
  CanvasMat = {FMaxX / PageWidth, 0, 0, -FMaxY / PageHeight, 0, static_cast<double>(FMaxY)};
  MultiplyXForm(CanvasMat, TPDFXForm{1, 0, 0, 1, -PageLeft, -PageBottom}, CanvasMat);
  StartMatrix = CanvasMat;
  // A cell is drawn on its own bitmap whatever the destination.
  DrawOnSurface(Source, ContainerIR, PageHeight, TPDFRenderDest::rdBitmap);
}

}  // namespace pdf

#include "pdf/render/page_drawing.h"

#include <algorithm>
#include <cmath>

#include "pdf/render/page_turn.h"
#include "pdf/render/renderer.h"
#include "platform/drawing/gdi.h"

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

bool OnBitmap(TPDFRenderDest Dest) { return Dest == TPDFRenderDest::rdBitmap || Dest == TPDFRenderDest::rdCairoBitmap; }

// Pixels of a metafile side: rounded, not widened to cover the page.
int32_t RoundedPixels(double Points, double DPI) {
  return std::max(static_cast<int32_t>(std::nearbyint(Points * DPI / 72)), 1);
}

// The page's default user space on a device of Scale units per point:
// upright with its top at Top, then through Device.
TPDFXForm PageToDevice(const TPDFRenderer::TPageFrame& Frame, double Scale, double Top, const TPDFXForm& Device) {
  TPDFXForm m = {Scale, 0, 0, -Scale, 0, Top};
  MultiplyXForm(m, m, Device);
  MultiplyXForm(m, RotationMatrix(Frame.Turn, Frame.Width, Frame.Height), m);
  MultiplyXForm(m, TPDFXForm{1, 0, 0, 1, -Frame.Box.Left, -Frame.Box.Bottom}, m);
  return m;
}

// A target that draws on Context with the page's top-left corner at (Left,
// Top), painted white first with ErasePage.
void DrawOnContext(TPDFCanvasTarget& Target, platform::DeviceContext* Context, bool ErasePage, int32_t Left,
                   int32_t Top) {
  Target.Kind = TPDFCanvasKind::ckDeviceContext;
  Target.Context = Context;
  Target.ErasePage = ErasePage;
  Target.Left = Left;
  Target.Top = Top;
}

}  // namespace

// The page frame and fitted resolution the bitmap destination draws with,
// and its pixel size.
struct TPDFPageDrawing::TBitmapPlan {
  TPDFRenderer::TPageFrame Frame;
  double DPI = 1;
  int32_t Width = 0, Height = 0;
};

TPDFPageDrawing::TPDFPageDrawing(TPDFRenderer& Renderer, TPDFRenderDest Destination)
    : FRenderer(Renderer), FDestination(Destination) {}

const std::string& TPDFPageDrawing::ErrorDesc() const {
  return FErrorDesc.empty() ? FRenderer.ErrorDesc() : FErrorDesc;
}

void TPDFPageDrawing::SetDeviceContextTarget(platform::DeviceContext* Target, bool ErasePage, int32_t OffsetX,
                                             int32_t OffsetY) {
  FTargetDC = Target;
  FTargetErasePage = ErasePage;
  FTargetOffsetX = OffsetX;
  FTargetOffsetY = OffsetY;
}

void TPDFPageDrawing::SetCairoTarget(std::u16string CairoFileName, platform::DeviceContext* Target, bool ErasePage,
                                     int32_t OffsetX, int32_t OffsetY) {
  FCairoFileName = std::move(CairoFileName);
  FCairoTarget = Target;
  FCairoErasePage = ErasePage;
  FCairoOffsetX = OffsetX;
  FCairoOffsetY = OffsetY;
}

void TPDFPageDrawing::Render() {
  FErrorDesc.clear();
  FRenderer.StartPage(false);
  switch (FDestination) {
    case TPDFRenderDest::rdBitmap:
    case TPDFRenderDest::rdCairoBitmap:
    case TPDFRenderDest::rdHTML5:
    case TPDFRenderDest::rdWMF:
    case TPDFRenderDest::rdEMF:
    case TPDFRenderDest::rdEMFPlus:
    case TPDFRenderDest::rdDeviceContext: RenderToSurface(); return;
    case TPDFRenderDest::rdEPS: RenderToEPS(); return;
    case TPDFRenderDest::rdCairo:
      if (FCairoTarget != nullptr) {
        RenderToSurface();
        return;
      }
      break;
    case TPDFRenderDest::rdPrinter: RenderToPrinter(); break;
    default: break;
  }
  // Nothing on this platform draws a page on a printer, nor on a cairo
  // context that the caller did not give; the text and the images have
  // sinks of their own.
  FErrorDesc = "This rendering destination is not available";
}

TPDFPageDrawing::TBitmapPlan TPDFPageDrawing::PlanBitmap() const {
  TBitmapPlan plan;
  plan.Frame = FRenderer.PageFrame(FRenderer.RenderBox());
  const double w = plan.Frame.Width, h = plan.Frame.Height;
  const double dpi = FRenderer.DPI();
  plan.DPI = !std::isfinite(dpi) || dpi < 0 ? 1 : dpi;
  // Metafiles hold pictures of their pixel size too, and devices have sides
  // of 16 bits at most: every destination keeps within one surface's size.
  plan.DPI = FittingResolution(w, h, plan.DPI);
  const bool metafile = IsMetafile(FDestination);
  plan.Width = metafile ? RoundedPixels(w, plan.DPI) : static_cast<int32_t>(CoveringPixels(w, plan.DPI));
  plan.Height = metafile ? RoundedPixels(h, plan.DPI) : static_cast<int32_t>(CoveringPixels(h, plan.DPI));
  return plan;
}

std::pair<int32_t, int32_t> TPDFPageDrawing::BitmapSize() const {
  if (FRenderer.PageDict() == nullptr) return {0, 0};
  const TBitmapPlan plan = PlanBitmap();
  return {plan.Width, plan.Height};
}

void TPDFPageDrawing::SetBand(int32_t Top, int32_t Rows) {
  FBandTop = std::max(Top, 0);
  FBandRows = std::max(Rows, 0);
  if (FBandRows == 0) FBandImages = TPDFBandImages();
}

void TPDFPageDrawing::RenderToSurface() {
  const TBitmapPlan plan = PlanBitmap();
  const TPDFRenderer::TPageFrame& frame = plan.Frame;
  FRenderer.SetDPI(plan.DPI);
  const int32_t width = plan.Width, height = plan.Height;
  FPageSurface.Reset(platform::TPixelFormat::pf24bit);
  const bool band = OnBitmap(FDestination) && FBandRows > 0;
  if (OnBitmap(FDestination)) {
    const int32_t rows = band ? std::clamp(height - FBandTop, 1, FBandRows) : height;
    std::string error;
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
  } else if (FDestination == TPDFRenderDest::rdCairo) {
    device = {1, 0, 0, 1, static_cast<double>(FCairoOffsetX), static_cast<double>(FCairoOffsetY)};
  }
  FDevice = PageToDevice(frame, plan.DPI / 72, static_cast<double>(FMaxY), device);
  // Bands replay the content the first decoded, and so does the page drawn
  // whole after them; another page starts afresh.
  const TPDFDictionary* page = FRenderer.PageDict();
  const TPDFKeptContent::TObjectKey pageKey = page != nullptr
                                                  ? TPDFKeptContent::TObjectKey{page->IndObjNum(), page->IndGenNum()}
                                                  : TPDFKeptContent::TObjectKey{};
  if (band) {
    FKeptContent.KeepFor(pageKey);
  } else if (!(FKeptContent.Page() == pageKey)) {
    FKeptContent.KeepFor({});
  }
  FRenderer.SetKeptContent(FKeptContent.Page().ObjNum > 0 ? &FKeptContent : nullptr);
  Draw(CanvasTarget(FDestination, frame.Height), FRenderer.GlyphMasks(), FRenderer.PageDict(), nullptr,
       band ? &FBandImages : nullptr);
  // The renderer may outlive this drawing.
  FRenderer.SetKeptContent(nullptr);
}

void TPDFPageDrawing::RenderToEPS() {
  const TPDFRenderer::TPageFrame frame = FRenderer.PageFrame(FRenderer.RenderBox());
  double dpi = FRenderer.DPI();
  if (!std::isfinite(dpi) || dpi < 0) dpi = 1;
  dpi = FittingResolution(frame.Width, frame.Height, dpi);
  FRenderer.SetDPI(dpi);
  const double scale = dpi / 72;
  std::string error;
  if (!FEPS.StartDocument(frame.Width, frame.Height, scale, error)) {
    FErrorDesc = error;
    return;
  }
  FMaxX = static_cast<int32_t>(std::ceil(frame.Width * scale));
  FMaxY = static_cast<int32_t>(std::ceil(frame.Height * scale));
  // The page fills the document exactly: its bottom lies on the last device unit.
  FDevice = {scale, 0, 0, -scale, 0, frame.Height * scale};
  MultiplyXForm(FDevice, RotationMatrix(frame.Turn, frame.Width, frame.Height), FDevice);
  MultiplyXForm(FDevice, TPDFXForm{1, 0, 0, 1, -frame.Box.Left, -frame.Box.Bottom}, FDevice);
  DrawOnVectorTarget(FEPS.Handle(), frame.Height);
  if (!FEPS.FinishDocument(error) && FRenderer.ErrorDesc().empty()) FErrorDesc = error;
}

void TPDFPageDrawing::DrawOnVectorTarget(platform::DeviceContext* Context, double PageHeight) {
  TPDFCanvasTarget target;
  target.Kind = TPDFCanvasKind::ckVectorTarget;
  target.Settings = FRenderer.GDIPlusSettings();
  target.Width = FMaxX;
  target.Height = FMaxY;
  target.PageHeight = PageHeight;
  target.Context = Context;
  // The white page also gives the document its bounding box: the page's,
  // not only where something was drawn.
  target.ErasePage = true;
  MultiplyXForm(FDevice, FDevice,
                TPDFXForm{1, 0, 0, 1, static_cast<double>(target.Left), static_cast<double>(target.Top)});
  // The vector target's glyphs keep masks of their own.
  Draw(target, nullptr, FRenderer.PageDict(), nullptr);
}

void TPDFPageDrawing::RenderToPrinter() {
  if (FPDFPrinter == nullptr) return;
  const TPDFRenderer::TPageFrame frame = FRenderer.PageFrame(FRenderer.RenderBox());
  double dpi = FRenderer.DPI();
  if (!std::isfinite(dpi) || dpi <= 0) {
    dpi = 1;
    FRenderer.SetDPI(dpi);
  }
  const double scale = dpi / 72;
  FMaxX = FPDFPrinter->PageWidth;
  FMaxY = FPDFPrinter->PageHeight;
  // The turned page upright in device units, then placed on the paper.
  FDevice = PageToDevice(frame, scale, frame.Height * scale,
                         PrinterPlacement(*FPDFPrinter, FPrintOptions, frame.Width * scale, frame.Height * scale));
}

TPDFCanvasTarget TPDFPageDrawing::CanvasTarget(TPDFRenderDest Destination, double PageHeight) {
  TPDFCanvasTarget target;
  target.Settings = FRenderer.GDIPlusSettings();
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
      DrawOnContext(target, FTargetDC, FTargetErasePage, FTargetOffsetX, FTargetOffsetY);
      break;
    case TPDFRenderDest::rdCairo:
      DrawOnContext(target, FCairoTarget, FCairoErasePage, FCairoOffsetX, FCairoOffsetY);
      target.CairoModel = true;
      break;
    case TPDFRenderDest::rdCairoBitmap:
      target.CairoModel = true;
      target.Surface = FPageSurface.Surface();
      break;
    default: target.Surface = FPageSurface.Surface(); break;
  }
  return target;
}

void TPDFPageDrawing::Draw(const TPDFCanvasTarget& Target, TPDFGlyphMaskCache* GlyphMasks, TPDFObject* Source,
                           TPDFIndRef* ContainerIR, TPDFBandImages* BandImages) {
  ++FCanvasCount;
  TPDFCanvasDestination canvas(Target, GlyphMasks, BandImages);
  FRenderer.InterpretFrom(canvas.Sink(), FDevice, Source, ContainerIR);
  canvas.Finish();
}

void TPDFPageDrawing::RenderSource(TPDFObject* Source, TPDFIndRef* ContainerIR, double PageLeft, double PageBottom,
                                   double PageWidth, double PageHeight) {
  FErrorDesc.clear();
  FRenderer.StartPage(false);
  double dpi = FRenderer.DPI();
  if (!std::isfinite(dpi) || dpi <= 0) dpi = 1;
  FRenderer.SetDPI(dpi);
  FPageSurface.Reset(platform::TPixelFormat::pf32bit);
  if (!(PageWidth > 0) || !(PageHeight > 0)) return;
  dpi = FittingResolution(PageWidth, PageHeight, dpi);
  FRenderer.SetDPI(dpi);
  std::string error;
  if (!FPageSurface.Make(static_cast<int32_t>(CoveringPixels(PageWidth, dpi)),
                         static_cast<int32_t>(CoveringPixels(PageHeight, dpi)), false, error)) {
    FErrorDesc = error;
    return;
  }
  FMaxX = cairo_image_surface_get_width(FPageSurface.Surface());
  FMaxY = cairo_image_surface_get_height(FPageSurface.Surface());
  FDevice = {FMaxX / PageWidth, 0, 0, -FMaxY / PageHeight, 0, static_cast<double>(FMaxY)};
  MultiplyXForm(FDevice, TPDFXForm{1, 0, 0, 1, -PageLeft, -PageBottom}, FDevice);
  // A cell is drawn on its own bitmap whatever the destination.
  Draw(CanvasTarget(TPDFRenderDest::rdBitmap, PageHeight), FRenderer.GlyphMasks(), Source, ContainerIR);
}

}  // namespace pdf

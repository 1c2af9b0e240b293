// Page set-up of the drawing destinations (the page bitmap and the HTML5
// canvas page): surface size, device matrix and rotation, then the page's
// interpretation on the canvas.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "pdf/core/object_cast.h"
#include "pdf/render/canvas_sink.h"
#include "pdf/render/renderer_run.h"
#include "platform/gdi.h"
#include "platform/metafile.h"

namespace pdf {

double CoveringPixels(double Points, double DPI) {
  const double exact = Points * DPI / 72;
  double pixels = std::nearbyint(exact);
  if (pixels < exact) pixels += 1;
  return pixels;
}

namespace {

// /Rotate as a quarter turn 0, 90, 180 or 270.
int32_t QuarterTurn(TPDFObject* Rotate) {
  TPDFNumeric* n = NumericOf(Rotate);
  if (n == nullptr || !std::isfinite(n->AsDouble())) return 0;
  const double rounded = std::nearbyint(std::clamp(n->AsDouble(), -1e9, 1e9));
  int32_t r = (static_cast<int32_t>(rounded) / 90 % 4) * 90;
  if (r < 0) r += 360;
  return r;
}

// Maps the page turned by R back onto the upright surface of width W and height H.
TPDFXForm RotationMatrix(int32_t R, double W, double H) {
  switch (R) {
    case 90: return {0, -1, 1, 0, 0, H};
    case 180: return {-1, 0, 0, -1, W, H};
    case 270: return {0, 1, -1, 0, W, 0};
    default: return IdentityXForm;
  }
}

// Lowers DPI until a W x H point page fits on one surface.
double FittingResolution(double W, double H, double DPI) {
  const double longest = std::max(W, H);
  if (CoveringPixels(longest, DPI) > kMaxSurfaceSide) DPI = (kMaxSurfaceSide - 1) * 72.0 / longest;
  const double pixels = CoveringPixels(W, DPI) * CoveringPixels(H, DPI);
  const double cap = static_cast<double>(platform::kMaxBitmapPixels);
  if (pixels > cap) DPI *= std::sqrt(cap / pixels) * 0.999;
  return DPI;
}

bool IsMetafile(TPDFRenderDest Dest) { return Dest == TPDFRenderDest::rdWMF || Dest == TPDFRenderDest::rdEMF; }

bool OnBitmap(TPDFRenderDest Dest) {
  return Dest == TPDFRenderDest::rdBitmap || Dest == TPDFRenderDest::rdCairoBitmap;
}

// Pixels of a metafile side: rounded, not widened to cover the page.
int32_t RoundedPixels(double Points, double DPI) {
  return std::max(static_cast<int32_t>(std::nearbyint(Points * DPI / 72)), 1);
}

}  // namespace

void TPDFRenderer::RenderToSurface(const TPageBox& Box) {
  TPageBox box = Box;
  // A page box that misses the MediaBox leaves nothing: the MediaBox is drawn instead.
  if (box.Right < box.Left || box.Top < box.Bottom) {
    box = TPageBox();
    GetPageBox("MediaBox", box.Left, box.Bottom, box.Right, box.Top);
  }
  double w = box.Right - box.Left;
  double h = box.Bottom == box.Top ? 1 : box.Top - box.Bottom;
  if (w == 0) w = 1;
  const int32_t turn = QuarterTurn(FindInheritedValue(FPageDict, "Rotate"));
  if (turn == 90 || turn == 270) std::swap(w, h);
  if (!std::isfinite(FDPI) || FDPI < 0) FDPI = 1;
  // Metafiles hold pictures of their pixel size too, and devices have sides
  // of 16 bits at most: every destination keeps within one surface's size.
  FDPI = FittingResolution(w, h, FDPI);
  const bool metafile = IsMetafile(FDestination);
  const int32_t width = metafile ? RoundedPixels(w, FDPI) : static_cast<int32_t>(CoveringPixels(w, FDPI));
  const int32_t height = metafile ? RoundedPixels(h, FDPI) : static_cast<int32_t>(CoveringPixels(h, FDPI));
  FBitmap = platform::Bitmap();
  if (OnBitmap(FDestination)) {
    std::string error;
    if (!FBitmap.SetSize(width, height, platform::TPixelFormat::pf24bit, error)) {
      FErrorDesc = error;
      return;
    }
    for (int32_t y = 0; y < FBitmap.Height(); ++y) std::memset(FBitmap.ScanLine(y), 0xFF, FBitmap.Stride());
  }
  if (metafile) {
    FMetafile.Clear();
    FMetafile.SetEnhanced(FDestination == TPDFRenderDest::rdEMF);
    FMetafile.SetWidth(width);
    FMetafile.SetHeight(height);
  }
  FMaxX = width;
  FMaxY = height;
  const double scale = FDPI / 72;
  CanvasMat = {scale, 0, 0, -scale, 0, static_cast<double>(FMaxY)};
  if (FDestination == TPDFRenderDest::rdDeviceContext) {
    if (FTargetErasePage) {
      platform::FillRect(FTargetDC, {FTargetOffsetX, FTargetOffsetY, FTargetOffsetX + width, FTargetOffsetY + height},
                         platform::clWhite);
    }
    MultiplyXForm(CanvasMat, CanvasMat,
                  TPDFXForm{1, 0, 0, 1, static_cast<double>(FTargetOffsetX), static_cast<double>(FTargetOffsetY)});
  }
  MultiplyXForm(CanvasMat, RotationMatrix(turn, w, h), CanvasMat);
  MultiplyXForm(CanvasMat, TPDFXForm{1, 0, 0, 1, -box.Left, -box.Bottom}, CanvasMat);
  StartMatrix = CanvasMat;
  DrawOnSurface(FPageDict, nullptr, h, FDestination);
}

void TPDFRenderer::UseModel(TPDFPicasso& Canvas, platform::TCanvas* Surface) {
  if (FGDIPlusSettings.UseGDIPlus) {
    Canvas.UseGDIPlusModel(Surface, FGDIPlusSettings);
  } else {
    Canvas.UseGDIModel(Surface);
  }
}

void TPDFRenderer::DrawOnSurface(TPDFObject* Source, TPDFIndRef* ContainerIR, double PageHeight,
                                 TPDFRenderDest Destination) {
  // The surface outlives the canvas, which draws on it until it is freed;
  // a metafile canvas completes its file when it goes.
  std::optional<platform::TCanvas> surface;
  std::optional<platform::TMetafileCanvas> metafile;
  TPDFPicasso canvas;
  ++FCanvasCount;
  canvas.SetPageHeight(PageHeight);
  switch (Destination) {
    case TPDFRenderDest::rdHTML5: canvas.UseHTML5Model(FHTML5Target); break;
    case TPDFRenderDest::rdWMF:
    case TPDFRenderDest::rdEMF:
      metafile.emplace(FMetafile);
      platform::FillRect(metafile->Handle(), {0, 0, FMaxX, FMaxY}, platform::clWhite);
      UseModel(canvas, &*metafile);
      break;
    case TPDFRenderDest::rdEMFPlus:
      // Only the drawing layer records EMF+: without it nothing would be
      // written at all.
      canvas.SetupMetafile(FMaxX, FMaxY, FEMFPlusTarget);
      canvas.UseGDIPlusModel(nullptr, FGDIPlusSettings);
      break;
    case TPDFRenderDest::rdDeviceContext:
      canvas.SetupDeviceContext(FMaxX, FMaxY, FTargetDC);
      UseModel(canvas, nullptr);
      break;
    default:
      surface.emplace(FBitmap);
      UseModel(canvas, &*surface);
      break;
  }
  TPDFCanvasSink sink(canvas);
  InterpretContent(sink, Source, nullptr, ContainerIR);
  if (Destination == TPDFRenderDest::rdHTML5) canvas.FinishHTML5(FMaxX, FMaxY);
}

void TPDFRenderer::RenderSource(TPDFObject* Source, TPDFIndRef* ContainerIR, double PageLeft, double PageBottom,
                                double PageWidth, double PageHeight) {
  FUseInitialState = false;
  if (FFontCol != nullptr) FFontCol->UsingTextFunnel = false;
  if (!std::isfinite(FDPI) || FDPI <= 0) FDPI = 1;
  CanvasMat = IdentityXForm;
  FBitmap = platform::Bitmap();
  if (!(PageWidth > 0) || !(PageHeight > 0)) return;
  FDPI = FittingResolution(PageWidth, PageHeight, FDPI);
  std::string error;
  if (!FBitmap.SetSize(static_cast<int32_t>(CoveringPixels(PageWidth, FDPI)),
                       static_cast<int32_t>(CoveringPixels(PageHeight, FDPI)), platform::TPixelFormat::pf32bit,
                       error)) {
    FErrorDesc = error;
    return;
  }
  FMaxX = FBitmap.Width();
  FMaxY = FBitmap.Height();
  CanvasMat = {FMaxX / PageWidth, 0, 0, -FMaxY / PageHeight, 0, static_cast<double>(FMaxY)};
  MultiplyXForm(CanvasMat, TPDFXForm{1, 0, 0, 1, -PageLeft, -PageBottom}, CanvasMat);
  StartMatrix = CanvasMat;
  // A cell is drawn on its own bitmap whatever the destination.
  DrawOnSurface(Source, ContainerIR, PageHeight, TPDFRenderDest::rdBitmap);
}

}  // namespace pdf

/*
 * Binds one drawing target to a canvas and to the sink that draws on it. The constructor switches
 * on the target's kind, prepares the target and gives the canvas its drawing model, so content can
 * go through Sink() as soon as it returns. Finish belongs after the last drawing and acts for
 * HTML5 alone.
 */
#include "pdf/render/canvas_destination.h"

namespace pdf {

TPDFCanvasDestination::TPDFCanvasDestination(const TPDFCanvasTarget& Target, TPDFGlyphMaskCache* GlyphMasks,
                                             TPDFBandImages* BandImages)
    : FTarget(Target), FSink(FCanvas, GlyphMasks, BandImages) {
  FCanvas.SetPageHeight(Target.PageHeight);
  switch (Target.Kind) {
    case TPDFCanvasKind::ckHTML5: FCanvas.UseHTML5Model(Target.Stream); break;
    case TPDFCanvasKind::ckMetafile:
      Target.Metafile->Clear();
      Target.Metafile->SetEnhanced(Target.Enhanced);
      Target.Metafile->SetWidth(Target.Width);
      Target.Metafile->SetHeight(Target.Height);
      FMetafile.emplace(*Target.Metafile);
      // The white goes straight to the metafile's handle before the canvas gets its model, so it
      // lies beneath all content, whatever ErasePage says.
      platform::FillRect(FMetafile->Handle(), {0, 0, Target.Width, Target.Height}, platform::clWhite);
      UseModel(&*FMetafile);
      break;
    case TPDFCanvasKind::ckEMFPlus:
      // Only the drawing layer records EMF+: without it nothing would be
      // written at all.
      FCanvas.SetupMetafile(Target.Width, Target.Height, Target.Stream);
      FCanvas.UseGDIPlusModel(nullptr, Target.Settings);
      break;
    case TPDFCanvasKind::ckDeviceContext:
      if (Target.ErasePage) {
        // The rectangle takes edges, not sizes: Left 10 and Width 200 give a right edge of 210.
        platform::FillRect(Target.Context,
                           {Target.Left, Target.Top, Target.Left + Target.Width, Target.Top + Target.Height},
                           platform::clWhite);
      }
      FCanvas.SetupDeviceContext(Target.Width, Target.Height, Target.Context);
      UseModel(nullptr);
      break;
    case TPDFCanvasKind::ckVectorTarget: {
      FCanvas.SetupDeviceContext(Target.Width, Target.Height, Target.Context);
      // A vector target has no integer model to fall back on.
      TGDIPlusSettings settings = Target.Settings;
      // Set on a copy, so FTarget keeps the caller's choice; UseModel is bypassed, and CairoModel
      // has no effect here.
      settings.UseGDIPlus = true;
      FCanvas.UseGDIPlusModel(nullptr, settings);
      // This erase draws through the canvas, so it has to follow the choice of model.
      if (Target.ErasePage) ErasePage();
      break;
    }
    case TPDFCanvasKind::ckSurface:
      FSurface.emplace(Target.Surface);
      // The canvas keeps drawing through this pointer into FSurface, which must not be emplaced
      // again while FCanvas lives.
      UseModel(&*FSurface);
      break;
  }
}

void TPDFCanvasDestination::UseModel(platform::TCanvas* Surface) {
  if (FTarget.CairoModel) {
    FCanvas.UseCairoModel(Surface, FTarget.Settings);
  } else if (FTarget.Settings.UseGDIPlus) {
    FCanvas.UseGDIPlusModel(Surface, FTarget.Settings);
  } else {
    FCanvas.UseGDIModel(Surface);
  }
}

void TPDFCanvasDestination::ErasePage() {
  const double left = FTarget.Left, top = FTarget.Top;
  // White stays the canvas's fill colour afterwards; the sink applies its own fill state before it
  // fills.
  FCanvas.SetFillColor(platform::clWhite);
  FCanvas.BeginPath();
  FCanvas.MoveTo(left, top);
  FCanvas.AddLineToPath(left + FTarget.Width, top);
  FCanvas.AddLineToPath(left + FTarget.Width, top + FTarget.Height);
  FCanvas.AddLineToPath(left, top + FTarget.Height);
  FCanvas.ClosePath();
  FCanvas.FillPath();
}

void TPDFCanvasDestination::Finish() {
  if (FTarget.Kind == TPDFCanvasKind::ckHTML5) FCanvas.FinishHTML5(FTarget.Width, FTarget.Height);
}

}  // namespace pdf

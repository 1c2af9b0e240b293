// The page set up for a drawing destination: the pixels of a bitmap (whole,
// or one band of its rows), a Windows or enhanced metafile, an EMF+ file, an
// HTML5 script, a device context, an EPS document, or a place on a
// printer's paper. The set-up sizes the device from the renderer's page box,
// resolution and rotation, gives the interpreter the device matrix and the
// canvas to draw on, and keeps what was drawn for the caller: the
// interpreter itself knows nothing of where its drawing goes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "pdf/core/pdf_objects.h"
#include "pdf/graphics/matrix.h"
#include "pdf/render/band_images.h"
#include "pdf/render/canvas_destination.h"
#include "pdf/render/kept_content.h"
#include "pdf/render/page_surface.h"
#include "pdf/render/print_options.h"
#include "platform/codecs/bitmap.h"
#include "platform/drawing/eps_writer.h"
#include "platform/drawing/metafile.h"
#include "platform/drawing/printer.h"
#include "platform/drawing/surface_buffer.h"
#include "platform/runtime/stream.h"

namespace pdf {

class TPDFRenderer;

// Where a page's interpretation goes. The text funnel's and the image
// list's readings are ReadPageText and ListPageImages; the others are drawn
// by a TPDFPageDrawing.
enum class TPDFRenderDest {
  rdBitmap,
  rdWMF,
  rdEMF,
  rdEPS,
  rdPrinter,
  rdTextFunnel,
  rdImageList,
  rdEMFPlus,
  rdDeviceContext,
  rdHTML5,
  rdCairo,
  rdCairoBitmap
};

// Longest side of a drawing surface in pixels; larger pages are drawn at a
// lower resolution.
inline constexpr int32_t kMaxSurfaceSide = 32767;

// The smallest number of pixels that covers Points at DPI.
double CoveringPixels(double Points, double DPI);
// DPI, lowered until a W x H point page fits on one surface.
double FittingResolution(double W, double H, double DPI);

class TPDFPageDrawing {
 public:
  // Draws the page of Renderer, which outlives this, for Destination.
  TPDFPageDrawing(TPDFRenderer& Renderer, TPDFRenderDest Destination);
  TPDFPageDrawing(const TPDFPageDrawing&) = delete;
  TPDFPageDrawing& operator=(const TPDFPageDrawing&) = delete;

  TPDFRenderDest Destination() const { return FDestination; }
  // Interprets the renderer's page for the destination. For the bitmap: the
  // page box of the renderer's CropType (within the MediaBox), turned by
  // /Rotate, is drawn on a white bitmap of the renderer's DPI; a surface
  // that would exceed kMaxSurfaceSide or the bitmap pixel cap is drawn at
  // the highest resolution that fits, and the renderer's DPI then tells that
  // resolution. For EPS: the same page, turned the same way, as a document
  // of the box's size in points, drawn in device units of DPI per inch.
  // The cairo destinations draw as the bitmap and the device context do,
  // keeping the canvas's drawing state from q to Q; the cairo destination
  // without a target, like the printer, is not drawn on this platform (the
  // printer's placement is set up) and the error tells so.
  void Render();
  // Draws one content source (a pattern cell) over the rectangle PageLeft,
  // PageBottom, PageWidth x PageHeight (points) on a transparent 32-bit
  // bitmap of the renderer's DPI, whatever the destination.
  void RenderSource(TPDFObject* Source, TPDFIndRef* ContainerIR, double PageLeft, double PageBottom, double PageWidth,
                    double PageHeight);
  // The error of the last drawing: its set-up's own, else the interpreter's.
  const std::string& ErrorDesc() const;

  // The pixels drawn by the last bitmap rendering, in the one surface they
  // were drawn on from the first fill: a page is opaque, a content source
  // has a transparent background. Null when nothing was drawn, and once
  // Bitmap() took the pixels.
  cairo_surface_t* Surface() const { return FPageSurface.Surface(); }
  // Memory the page's surface is drawn in, kept by the caller for the next
  // page (not owned; the surface must be let go before the buffer's next
  // use). Without one, every page gets memory of its own.
  void SetSurfaceBuffer(platform::TSurfaceBuffer* Buffer) { FPageSurface.SetBuffer(Buffer); }
  // The same pixels as a bitmap, 24 bits for a page and 32 for a content
  // source, made at the first call after the rendering. The surface is let
  // go then: a page's pixels are never held twice for longer than the copy.
  const platform::Bitmap& Bitmap() const { return FPageSurface.Bitmap(); }
  // The pixel size (width, height) of the bitmap Render draws the page on at
  // the renderer's resolution; (0, 0) before a page is set.
  std::pair<int32_t, int32_t> BitmapSize() const;
  // Makes Render draw only the device rows Top up to Top + Rows of the page
  // bitmap, on a surface of those rows (fewer at the page's foot): every
  // pixel is the one the whole page has there, the content being drawn in
  // the whole page's device space. Images shown in several bands are made
  // ready once, and the content streams decoded once: the page drawn whole
  // after its bands replays them too. Rows 0 draws the whole page again.
  void SetBand(int32_t Top, int32_t Rows);
  // The document written by the last EPS rendering.
  const platform::EPSWriter& EPS() const { return FEPS; }
  // The page recorded by the last Windows or enhanced metafile rendering.
  const platform::TMetafile& Metafile() const { return FMetafile; }
  // Where the HTML5 destination writes its script; not owned.
  void SetHTML5Target(platform::TStream* Target) { FHTML5Target = Target; }
  // Where the EMF+ destination writes its metafile; not owned.
  void SetEMFPlusTarget(platform::TStream* Target) { FEMFPlusTarget = Target; }
  // The device context the device-context destination draws on (not
  // owned), with the page's top-left corner at (OffsetX, OffsetY); with
  // ErasePage the page's rectangle is painted white first.
  void SetDeviceContextTarget(platform::DeviceContext* Target, bool ErasePage, int32_t OffsetX, int32_t OffsetY);
  // The device context the cairo destination draws on (not owned; a
  // platform::TCairoTarget's over the caller's cairo context), placed and
  // erased as the device-context destination's. CairoFileName is kept for
  // the caller; no destination writes a file of it.
  void SetCairoTarget(std::u16string CairoFileName, platform::DeviceContext* Target, bool ErasePage, int32_t OffsetX,
                      int32_t OffsetY);
  const std::u16string& CairoFileName() const { return FCairoFileName; }
  platform::DeviceContext* CairoTarget() const { return FCairoTarget; }
  bool CairoErasePage() const { return FCairoErasePage; }
  int32_t CairoOffsetX() const { return FCairoOffsetX; }
  int32_t CairoOffsetY() const { return FCairoOffsetY; }
  // How the printer destination places the page on VUZPrinter's paper.
  const TPDFPrintOptions& PrintOptions() const { return FPrintOptions; }
  void SetPrintOptions(const TPDFPrintOptions& Value) { FPrintOptions = Value; }
  // The printer of the printer destination (not owned); null when none.
  platform::Printer* VUZPrinter() const { return FPDFPrinter; }
  void SetVUZPrinter(platform::Printer* Value) { FPDFPrinter = Value; }
  // The device's size in device units, set up by the last rendering.
  int32_t MaxX() const { return FMaxX; }
  int32_t MaxY() const { return FMaxY; }
  // The page's default user space on the device, as the last set-up placed it.
  const TPDFXForm& Device() const { return FDevice; }
  // Raster canvases drawn on so far.
  int32_t CanvasCount() const { return FCanvasCount; }

 private:
  struct TBitmapPlan;
  TBitmapPlan PlanBitmap() const;
  // The drawing destinations: the bitmap, the metafiles, the HTML5 page and
  // a device context, or a caller's cairo context.
  void RenderToSurface();
  // The page as an EPS document at DPI (the grid paths are aligned to and
  // the resolution of what PostScript cannot draw), on the writer's page.
  void RenderToEPS();
  // Draws the page from FDevice on Context, a vector target of FMaxX x FMaxY
  // device units painted white first.
  void DrawOnVectorTarget(platform::DeviceContext* Context, double PageHeight);
  // The printer destination's set-up: the page placed on VUZPrinter's paper
  // by PrintOptions, at DPI device units per inch.
  void RenderToPrinter();
  // What the canvas of Destination draws on, FMaxX x FMaxY device units.
  TPDFCanvasTarget CanvasTarget(TPDFRenderDest Destination, double PageHeight);
  // Interprets Source from FDevice on a canvas set up for Target, with
  // GlyphMasks when given; a band of a page keeps its images in BandImages.
  void Draw(const TPDFCanvasTarget& Target, TPDFGlyphMaskCache* GlyphMasks, TPDFObject* Source, TPDFIndRef* ContainerIR,
            TPDFBandImages* BandImages = nullptr);

  TPDFRenderer& FRenderer;
  TPDFRenderDest FDestination;
  std::string FErrorDesc;
  int32_t FMaxX = 0;
  int32_t FMaxY = 0;
  TPDFXForm FDevice = IdentityXForm;
  int32_t FCanvasCount = 0;
  // The bitmap destination's pixels; its bitmap is made when first asked for.
  mutable TPDFPageSurface FPageSurface;
  // The band of rows the bitmap destination draws; no rows: the whole page.
  int32_t FBandTop = 0;
  int32_t FBandRows = 0;
  TPDFBandImages FBandImages;
  // The content the bands of the page decoded.
  TPDFKeptContent FKeptContent;
  platform::EPSWriter FEPS;
  platform::TMetafile FMetafile;
  platform::TStream* FHTML5Target = nullptr;
  platform::TStream* FEMFPlusTarget = nullptr;
  platform::DeviceContext* FTargetDC = nullptr;
  bool FTargetErasePage = false;
  int32_t FTargetOffsetX = 0;
  int32_t FTargetOffsetY = 0;
  std::u16string FCairoFileName;
  platform::DeviceContext* FCairoTarget = nullptr;
  bool FCairoErasePage = false;
  int32_t FCairoOffsetX = 0;
  int32_t FCairoOffsetY = 0;
  TPDFPrintOptions FPrintOptions;
  platform::Printer* FPDFPrinter = nullptr;
};

}  // namespace pdf

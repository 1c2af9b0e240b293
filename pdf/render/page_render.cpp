#include "pdf/render/page_render.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stop_token>
#include <utility>

#include "pdf/fonts/font_collection.h"
#include "pdf/images/jpeg_image.h"
#include "pdf/images/tiff_output.h"
#include "pdf/render/page_drawing.h"
#include "pdf/render/renderer.h"
#include "platform/codecs/area_average.h"
#include "platform/codecs/gif_writer.h"
#include "platform/codecs/png_file.h"

namespace pdf {

namespace {

enum class TOutput : int32_t {
  BMP = 0,
  JPEG = 1,
  WMF = 2,
  EMF = 3,
  EPS = 4,
  PNG = 5,
  GIF = 6,
  TIFF = 7,
  EMFPlus = 8,
  HTML5 = 9,
  TIFFG4 = 10
};

TPDFRenderDest Destination(int32_t Options) {
  switch (static_cast<TOutput>(Options)) {
    case TOutput::WMF: return TPDFRenderDest::rdWMF;
    case TOutput::EMF: return TPDFRenderDest::rdEMF;
    case TOutput::EMFPlus: return TPDFRenderDest::rdEMFPlus;
    case TOutput::EPS: return TPDFRenderDest::rdEPS;
    case TOutput::HTML5: return TPDFRenderDest::rdHTML5;
    default: return TPDFRenderDest::rdBitmap;
  }
}

void Write(platform::TStream& Target, std::string Bytes) {
  if (Bytes.empty()) return;
  // A page is megabytes: an empty memory stream takes them over instead of copying.
  auto* memory = dynamic_cast<platform::TMemoryStream*>(&Target);
  if (memory != nullptr && memory->GetSize() == 0) {
    memory->LoadFromString(std::move(Bytes));
    memory->Seek(0, platform::TSeekOrigin::soEnd);
    return;
  }
  Target.WriteString(Bytes);
}

int32_t RoundedDPI(double DPI) {
  return std::isfinite(DPI) && std::fabs(DPI) < 1e9 ? static_cast<int32_t>(std::nearbyint(DPI)) : 0;
}

void WriteJPEG(const platform::Bitmap& Page, double DPI, int32_t Quality, platform::TStream& Target,
               std::string& Error) {
  TPDFJPEGImage jpeg;
  jpeg.LoadFromBitmap(Page);
  jpeg.SetCompressionQuality(Quality);
  jpeg.SetDPI(RoundedDPI(DPI));
  std::string bytes;
  if (jpeg.SaveToStream(bytes, Error)) Write(Target, std::move(bytes));
}

void WriteGIF(const platform::Bitmap& Page, platform::TStream& Target, std::string& Error) {
  std::string bytes;
  if (platform::EncodeGIF(Page, bytes, Error)) Write(Target, std::move(bytes));
}

void WritePNG(cairo_surface_t* Page, double DPI, platform::TStream& Target) {
  // Rows go from the surface the page was drawn on straight into the file.
  platform::TPNGWriter writer(Page);
  writer.SetDPI(RoundedDPI(DPI));
  writer.SaveToStream(Target);
}

// A page drawn whole for its picture is drawn a band of rows at a time into
// one surface of about this many bytes, and each band shrunk as it comes:
// the page at its drawing resolution (40 MB for a letter page) is never
// held, and a band small enough to stay in the processor's cache is
// cleared, drawn and read back there. Each band runs the page's content
// again (replaying the streams the first band decoded), so a page is cut
// into this many bands at most, larger ones when the page is large.
constexpr size_t kBandBytes = size_t{1} << 20;
constexpr int32_t kMaxBands = 32;

int32_t BandRows(int32_t Width, int32_t Height) {
  const size_t rowBytes = static_cast<size_t>(std::max(Width, 1)) * 4;
  const auto byBytes = static_cast<int32_t>(std::max<size_t>(kBandBytes / rowBytes, 1));
  return std::max(byBytes, (Height + kMaxBands - 1) / kMaxBands);
}

// Draws the page of Drawing's renderer band by band into Shrink, which is
// started for the page's size. False when it must be drawn whole instead: a band could not be
// drawn, or the page's content was cut by its budget (the cut is told for
// the page as a whole). A stop request ends it between bands with Target
// left empty.
bool DrawInBands(TPDFRenderer& Renderer, TPDFPageDrawing& Drawing, const std::stop_token& Stop, int32_t Height,
                 int32_t Rows, platform::TAreaAverager& Shrink, platform::Bitmap& Target, std::string& RenderError) {
  // Each band fits the resolution to the page anew, from the same start.
  const double dpi = Renderer.DPI();
  for (int32_t top = 0; top < Height; top += Rows) {
    if (Stop.stop_requested()) return true;
    Renderer.SetDPI(dpi);
    Drawing.SetBand(top, Rows);
    Drawing.Render();
    // Every band runs the same content: the first tells its errors.
    if (top == 0) RenderError = Drawing.ErrorDesc();
    if (Renderer.WorkBudget().Stopped()) return true;
    if (Renderer.WorkBudget().Spent() || !Shrink.AddSurface(Drawing.Surface())) return false;
  }
  Target = Shrink.TakeResult();
  return true;
}

// A page's renderer draws with the document's settings and ends with the run.
void SetUp(TPDFRenderer& Renderer, TPDFPageTree& Tree, double DPI, const TGDIPlusSettings& Settings,
           int32_t RenderCropType, const TPDFOCGStateList& OCGStateList) {
  Renderer.SetStop(Tree.Stop());
  Renderer.SetGDIPlusSettings(Settings);
  Renderer.SetDPI(DPI);
  Renderer.SetCropType(RenderCropType);
  Renderer.SetOCGStateList(OCGStateList);
}

}  // namespace

bool RenderPageToStream(TPDFPageTree& Tree, double DPI, int32_t Page, int32_t Options, int32_t JPEGQuality,
                        const TGDIPlusSettings& Settings, platform::TStream& Target, std::string& RenderError,
                        int32_t RenderCropType, const TPDFOCGStateList& OCGStateList,
                        TPDFInstalledFontCache* InstalledFonts, TPDFFontStore* Fonts) {
  TPDFFontCollection fonts;
  fonts.UseDocumentFonts(InstalledFonts, Fonts);
  TPDFRenderer renderer(&fonts);
  SetUp(renderer, Tree, DPI, Settings, RenderCropType, OCGStateList);
  const auto output = static_cast<TOutput>(Options);
  TPDFPageDrawing drawing(renderer, Destination(Options));
  // These two write while the page is drawn.
  drawing.SetHTML5Target(&Target);
  drawing.SetEMFPlusTarget(&Target);
  renderer.SetPageDict(Tree.GetPage(Page));
  drawing.Render();
  RenderError = drawing.ErrorDesc();
  if (output == TOutput::EPS) {
    Write(Target, drawing.EPS().Document());
    return true;
  }
  if (output == TOutput::WMF || output == TOutput::EMF) {
    Write(Target, drawing.Metafile().Data());
    return true;
  }
  if (drawing.Surface() == nullptr) return true;
  std::string error;
  try {
    switch (output) {
      case TOutput::BMP:
        // The page's rows go from its surface into the file, with no bitmap between.
        Write(Target, BMPWithResolution(drawing.Surface(), renderer.DPI()));
        break;
      case TOutput::JPEG: WriteJPEG(drawing.Bitmap(), renderer.DPI(), JPEGQuality, Target, error); break;
      case TOutput::PNG: WritePNG(drawing.Surface(), renderer.DPI(), Target); break;
      case TOutput::GIF: WriteGIF(drawing.Bitmap(), Target, error); break;
      case TOutput::TIFF: RenderBitmapToTiff(drawing.Bitmap(), Target, Settings, renderer.DPI()); break;
      case TOutput::TIFFG4: RenderBitmapToTiffG4(drawing.Bitmap(), Target, Settings, renderer.DPI()); break;
      default: break;
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (RenderError.empty()) RenderError = error;
  return true;
}

void RenderPageToBitmap(TPDFPageTree& Tree, double DPI, int32_t Page, const TPictureFit& Fit,
                        const TGDIPlusSettings& Settings, platform::TSurfaceBuffer* Buffer, platform::Bitmap& Target,
                        std::string& RenderError, int32_t RenderCropType, const TPDFOCGStateList& OCGStateList,
                        TPDFInstalledFontCache* InstalledFonts, TPDFFontStore* Fonts) {
  Target = platform::Bitmap();
  TPDFFontCollection fonts;
  fonts.UseDocumentFonts(InstalledFonts, Fonts);
  TPDFRenderer renderer(&fonts);
  SetUp(renderer, Tree, DPI, Settings, RenderCropType, OCGStateList);
  TPDFPageDrawing drawing(renderer, TPDFRenderDest::rdBitmap);
  drawing.SetSurfaceBuffer(Buffer);
  renderer.SetPageDict(Tree.GetPage(Page));
  const auto [pageWidth, pageHeight] = drawing.BitmapSize();
  const int32_t rows = BandRows(pageWidth, pageHeight);
  if (rows < pageHeight) {
    const auto [width, height] = Fit(pageWidth, pageHeight);
    platform::TAreaAverager shrink;
    // A picture no smaller than the drawing takes the page whole.
    if (shrink.Start(pageWidth, pageHeight, 4, width, height) &&
        DrawInBands(renderer, drawing, Tree.Stop(), pageHeight, rows, shrink, Target, RenderError))
      return;
    drawing.SetBand(0, 0);
    renderer.SetDPI(DPI);
  }
  drawing.Render();
  RenderError = drawing.ErrorDesc();
  cairo_surface_t* surface = drawing.Surface();
  if (surface == nullptr) return;
  const auto [width, height] = Fit(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
  if (platform::ShrinkByAreaAverage(surface, width, height, Target)) return;
  Target = drawing.Bitmap();
}

}  // namespace pdf

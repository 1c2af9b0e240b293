#include "pdf/render/page_render.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <stop_token>
#include <utility>

#include "pdf/core/numbers.h"
#include "pdf/core/pdf_warnings.h"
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

// How drawing a page band by band ended.
enum class TBandsEnd {
  Drawn,
  // A stop request ended it between bands.
  Stopped,
  // The page must be drawn whole instead: a band could not be drawn or
  // taken, or the page's content was cut by its budget (the cut is told for
  // the page as a whole).
  DrawWhole
};

// Draws the page of Drawing's renderer band by band, Height rows in bands of
// Rows, handing each band's surface to Take.
TBandsEnd DrawInBands(TPDFRenderer& Renderer, TPDFPageDrawing& Drawing, const std::stop_token& Stop, int32_t Height,
                      int32_t Rows, const std::function<bool(cairo_surface_t*)>& Take, std::string& RenderError) {
  // Each band fits the resolution to the page anew, from the same start.
  const double dpi = Renderer.DPI();
  for (int32_t top = 0; top < Height; top += Rows) {
    if (Stop.stop_requested()) return TBandsEnd::Stopped;
    Renderer.SetDPI(dpi);
    Drawing.SetBand(top, Rows);
    Drawing.Render();
    // Every band runs the same content: the first tells its errors.
    if (top == 0) RenderError = Drawing.ErrorDesc();
    if (Renderer.WorkBudget().Stopped()) return TBandsEnd::Stopped;
    if (Renderer.WorkBudget().Spent() || Drawing.Surface() == nullptr || !Take(Drawing.Surface()))
      return TBandsEnd::DrawWhole;
  }
  return TBandsEnd::Drawn;
}

// A page picture of more pixels than this is not held whole for a PNG: 256
// MiB of surface, with its rows and their deflated copy, is about as much as
// a page should take. A letter page is held whole up to some 800 dpi, and
// drawn as before: the samples of a scaled image may fall a pixel apart in
// bands.
constexpr uint64_t kWholePagePixels = uint64_t{1} << 26;

// The PNG of a page larger than kWholePagePixels, drawn in bands whose rows
// are deflated as they come, so that only the file is held. False, with
// nothing written, when the page is small enough to draw whole or must be
// drawn whole after all.
bool WritePNGInBands(TPDFRenderer& Renderer, TPDFPageDrawing& Drawing, const std::stop_token& Stop,
                     platform::TStream& Target, std::string& RenderError) {
  const auto size = Drawing.BitmapSize();
  // Named apart, not bound: a lambda below takes them.
  const auto width = size.first, height = size.second;
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= kWholePagePixels) return false;
  // The resolution the page is drawn at is known once the first band is.
  std::optional<platform::TPNGBandWriter> png;
  const auto take = [&](cairo_surface_t* Band) {
    if (!png) png.emplace(width, height, RoundedDPI(Renderer.DPI()));
    return png->AddSurface(Band);
  };
  switch (DrawInBands(Renderer, Drawing, Stop, height, BandRows(width, height), take, RenderError)) {
    case TBandsEnd::Drawn: Write(Target, png->Finish()); return true;
    case TBandsEnd::Stopped: return true;
    case TBandsEnd::DrawWhole: break;
  }
  // Drawn whole, the page keeps within what a page picture may take.
  Drawing.SetBand(0, 0);
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  Renderer.SetDPI(Renderer.DPI() * std::sqrt(static_cast<double>(kWholePagePixels) / pixels) * 0.999);
  return false;
}

// Tells that the page's picture came out at a lower resolution than Asked.
void WarnLoweredResolution(const TPDFRenderer& Renderer, const TPDFPageDrawing& Drawing, double Asked) {
  if (!(Renderer.DPI() < Asked * (1 - 1e-9))) return;
  AddWarning(Renderer.PageDict(), TPDFWarningKind::wkResolutionLowered,
             "Resolution lowered: the page is drawn at " + PDFFloatToStr(Renderer.DPI(), Renderer.DPI() < 1 ? 6 : 2) +
                 " dpi, not the " + PDFFloatToStr(Asked, 2) + " asked, in " + std::to_string(Drawing.MaxX()) + " x " +
                 std::to_string(Drawing.MaxY()) + " pixels: a finer picture of it would take more than a page may");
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
  if (output == TOutput::PNG && WritePNGInBands(renderer, drawing, Tree.Stop(), Target, RenderError)) {
    WarnLoweredResolution(renderer, drawing, DPI);
    return true;
  }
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
  WarnLoweredResolution(renderer, drawing, DPI);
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
    const TBandsEnd end = shrink.Start(pageWidth, pageHeight, 4, width, height)
                              ? DrawInBands(
                                    renderer, drawing, Tree.Stop(), pageHeight, rows,
                                    [&shrink](cairo_surface_t* Band) { return shrink.AddSurface(Band); }, RenderError)
                              : TBandsEnd::DrawWhole;
    if (end == TBandsEnd::Drawn) Target = shrink.TakeResult();
    if (end != TBandsEnd::DrawWhole) return;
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

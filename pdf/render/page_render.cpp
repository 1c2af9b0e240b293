#include "pdf/render/page_render.h"

#include <cmath>
#include <exception>
#include <utility>

#include "pdf/core/png.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/images/jpeg_image.h"
#include "pdf/images/tiff_output.h"
#include "pdf/render/renderer.h"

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

bool Unavailable(int32_t Options) {
  switch (static_cast<TOutput>(Options)) {
    case TOutput::EPS:
    case TOutput::GIF:
      return true;
    default:
      return false;
  }
}

TPDFRenderDest Destination(int32_t Options) {
  switch (static_cast<TOutput>(Options)) {
    case TOutput::WMF: return TPDFRenderDest::rdWMF;
    case TOutput::EMF: return TPDFRenderDest::rdEMF;
    case TOutput::EMFPlus: return TPDFRenderDest::rdEMFPlus;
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

void WritePNG(const platform::Bitmap& Page, double DPI, platform::TStream& Target) {
  TPNGWriter writer(Page);
  writer.SetDPI(RoundedDPI(DPI));
  writer.SaveToStream(Target);
}

}  // namespace

bool RenderPageToStream(TPDFPageTree& Tree, double DPI, int32_t Page, int32_t Options, int32_t JPEGQuality,
                        const TGDIPlusSettings& Settings, platform::TStream& Target, std::string& RenderError,
                        int32_t RenderCropType, const TPDFOCGStateList& OCGStateList,
                        TPDFInstalledFontCache* InstalledFonts, TPDFFontStore* Fonts) {
  if (Unavailable(Options)) {
    RenderError = "This output format is not available";
    return true;
  }
  TPDFFontCollection fonts;
  fonts.UseDocumentFonts(InstalledFonts, Fonts);
  TPDFRenderer renderer(&fonts);
  renderer.SetGDIPlusSettings(Settings);
  renderer.SetDPI(DPI);
  renderer.SetCropType(RenderCropType);
  renderer.SetOCGStateList(OCGStateList);
  renderer.SetDestination(Destination(Options));
  // These two write while the page is drawn.
  renderer.SetHTML5Target(&Target);
  renderer.SetEMFPlusTarget(&Target);
  renderer.SetPageDict(Tree.GetPage(Page));
  renderer.Render();
  RenderError = renderer.ErrorDesc();
  const TOutput output = static_cast<TOutput>(Options);
  if (output == TOutput::WMF || output == TOutput::EMF) {
    Write(Target, renderer.Metafile().Data());
    return true;
  }
  const platform::Bitmap& bitmap = renderer.Bitmap();
  if (bitmap.Empty()) return true;
  std::string error;
  try {
    switch (static_cast<TOutput>(Options)) {
      case TOutput::BMP:
        Write(Target, BMPWithResolution(bitmap, renderer.DPI()));
        break;
      case TOutput::JPEG:
        WriteJPEG(bitmap, renderer.DPI(), JPEGQuality, Target, error);
        break;
      case TOutput::PNG:
        WritePNG(bitmap, renderer.DPI(), Target);
        break;
      case TOutput::TIFF:
        RenderBitmapToTiff(bitmap, Target, Settings, renderer.DPI());
        break;
      case TOutput::TIFFG4:
        RenderBitmapToTiffG4(bitmap, Target, Settings, renderer.DPI());
        break;
      default:
        break;
    }
  } catch (const std::exception& E) {
    error = E.what();
  }
  if (RenderError.empty()) RenderError = error;
  return true;
}

}  // namespace pdf

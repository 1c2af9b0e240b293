/*
 * Turns a bitmap into TIFF by way of a BMP file held in memory, whose resolution fields are
 * patched before the drawing layer's canvas encodes it. Both render functions end in the same
 * conversion, which takes the Group 4 path or looks up the TIFF encoder. For Group 4, dark pixels
 * may first be forced to black on a copy of the bitmap.
 */
#include "pdf/images/tiff_output.h"

#include <cmath>
#include <cstdint>

#include "platform/codecs/cairo_pixels.h"
#include "platform/drawing/gdi.h"
#include "platform/drawing/gdiplus.h"
#include "platform/runtime/byte_order.h"

namespace pdf {

namespace {

enum class TTiffKind { Colour, Group4 };

bool Convert(const platform::Bitmap& Bitmap, platform::TStream& OutputStream, const TGDIPlusSettings& Settings,
             double DPI, TTiffKind Kind) {
  platform::TMemoryStream bmp;
  bmp.LoadFromString(BMPWithResolution(Bitmap, DPI));
  // The encoders work on the drawing layer, which a canvas starts.
  platform::Bitmap surfaceBitmap;
  std::string error;
  // One pixel is enough: the surface only gives the canvas something to start on, while the
  // picture itself comes from the BMP stream.
  if (!surfaceBitmap.SetSize(1, 1, platform::TPixelFormat::pf24bit, error)) return false;
  platform::TCanvas surface(surfaceBitmap);
  TPDFPicasso canvas;
  canvas.UseGDIPlusModel(&surface, Settings);
  if (Kind == TTiffKind::Group4) return canvas.ConvertStreamToG4(bmp, OutputStream);
  platform::GdipGuid encoder;
  if (!platform::GetGDIPlusEncoderClsid(u"image/tiff", encoder)) return false;
  return canvas.ConvertStream(bmp, OutputStream, encoder);
}

// Writes DPI, in pixels per metre, into the resolution fields of a BMP file.
void SetResolution(std::string& bmp, double DPI) {
  // For example, 96 DPI gives 3779.53 and is stored as 3779.
  const double ppm = DPI * 1000 / 25.4;
  // The negated test also turns away a DPI that is not a number, and the upper bound keeps the
  // value within a signed 32-bit field.
  if (bmp.size() < 48 || !(ppm > 0) || ppm >= 2147483647.0) return;
  const uint32_t value = static_cast<uint32_t>(ppm);
  for (size_t field : {size_t{38}, size_t{42}}) platform::WriteLE32(bmp, field, value);
}

}  // namespace

std::string BMPWithResolution(const platform::Bitmap& Bitmap, double DPI) {
  std::string bmp = Bitmap.SaveToBMP();
  SetResolution(bmp, DPI);
  return bmp;
}

std::string BMPWithResolution(cairo_surface_t* Surface, double DPI) {
  std::string bmp = platform::SurfaceToBMP24(Surface, 0, 0);
  SetResolution(bmp, DPI);
  return bmp;
}

bool RenderBitmapToTiff(const platform::Bitmap& Bitmap, platform::TStream& OutputStream,
                        const TGDIPlusSettings& Settings, double DPI) {
  return Convert(Bitmap, OutputStream, Settings, DPI, TTiffKind::Colour);
}

bool RenderBitmapToTiffG4(const platform::Bitmap& Bitmap, platform::TStream& OutputStream,
                          const TGDIPlusSettings& Settings, double DPI) {
  if (Settings.MonoThreshold <= 0 || Bitmap.BitsPerPixel() != 24) {
    return Convert(Bitmap, OutputStream, Settings, DPI, TTiffKind::Group4);
  }
  platform::Bitmap dark = Bitmap;
  // A threshold of 128 gives 384: a pixel of 100, 120 and 150 sums to 370 and turns black, one
  // summing to exactly 384 stays. The 64-bit product cannot overflow for a large threshold.
  const int64_t limit = int64_t{Settings.MonoThreshold} * 3;
  for (int32_t y = 0; y < dark.Height(); ++y) {
    uint8_t* row = dark.ScanLine(y);
    for (int32_t x = 0; x < dark.Width(); ++x) {
      uint8_t* p = row + size_t{3} * static_cast<size_t>(x);
      if (int64_t{p[0]} + p[1] + p[2] < limit) p[0] = p[1] = p[2] = 0;
    }
  }
  return Convert(dark, OutputStream, Settings, DPI, TTiffKind::Group4);
}

}  // namespace pdf

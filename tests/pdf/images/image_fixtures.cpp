/*
 * Builds test images in memory, throwing std::runtime_error when a bitmap cannot be sized or a
 * TIFF cannot be opened. The fax sample alone goes through a file on disk, because its coded strip
 * is read back with libtiff.
 */
#include "image_fixtures.h"

#include <filesystem>
#include <stdexcept>

#include <tiffio.h>
#include <unistd.h>

namespace image_fixtures {

std::string FlatCMYKJPEG(int32_t Width, int32_t Height, const uint8_t (&CMYK)[4]) {
  std::string samples(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4, '\0');
  // Samples are interleaved by pixel, so a 2 x 1 image gets eight bytes: C M Y K C M Y K.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>(CMYK[i % 4]);
  return testsupport::WriteJPEG(Width, Height, 4, samples, 100, false);
}

platform::Bitmap FlatBitmap(int32_t Width, int32_t Height, platform::TColor Color) {
  platform::Bitmap b;
  std::string error;
  if (!b.SetSize(Width, Height, platform::TPixelFormat::pf24bit, error)) throw std::runtime_error(error);
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x) b.SetPixel(x, y, Color);
  return b;
}

FaxSample MakeFax(int32_t Width, int32_t Height, FaxCoding Coding, bool MinIsBlack) {
  // The process id keeps test processes running at once from overwriting each other's file; calls
  // within one process share the path.
  const auto path = std::filesystem::temp_directory_path() / ("docovia_wrapfax_" + std::to_string(getpid()) + ".tif");
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) throw std::runtime_error("cannot write a TIFF");
  testsupport::FaxPage page;
  page.Coding = Coding;
  page.MinIsBlack = MinIsBlack;
  testsupport::WriteFaxPage(t, Width, Height, page);
  // Closing writes out the directory, which the reopening below depends on.
  TIFFClose(t);
  FaxSample out;
  t = TIFFOpen(path.c_str(), "r");
  if (!t) throw std::runtime_error("cannot read the TIFF back");
  const tmsize_t size = TIFFRawStripSize(t, 0);
  out.Strip.resize(static_cast<size_t>(size));
  // The raw read skips decoding, so Strip holds the coded fax bytes; only strip 0 is fetched.
  TIFFReadRawStrip(t, 0, out.Strip.data(), size);
  TIFFClose(t);
  out.TIFF = testsupport::TakeTemporaryFile(path);
  return out;
}

}  // namespace image_fixtures

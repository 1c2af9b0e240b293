#include "image_fixtures.h"

#include <filesystem>
#include <stdexcept>

#include <tiffio.h>
#include <unistd.h>

namespace image_fixtures {

std::string FlatCMYKJPEG(int32_t Width, int32_t Height, const uint8_t (&CMYK)[4]) {
  std::string Samples(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4, '\0');
  for (size_t I = 0; I < Samples.size(); ++I) Samples[I] = static_cast<char>(CMYK[I % 4]);
  return testsupport::WriteJPEG(Width, Height, 4, Samples, 100, false);
}

platform::Bitmap FlatBitmap(int32_t Width, int32_t Height, platform::TColor Color) {
  platform::Bitmap B;
  std::string Error;
  if (!B.SetSize(Width, Height, platform::TPixelFormat::pf24bit, Error)) throw std::runtime_error(Error);
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X) B.SetPixel(X, Y, Color);
  return B;
}

FaxSample MakeFax(int32_t Width, int32_t Height, FaxCoding Coding, bool MinIsBlack) {
  const auto Path = std::filesystem::temp_directory_path() / ("docovia_wrapfax_" + std::to_string(getpid()) + ".tif");
  TIFF* T = TIFFOpen(Path.c_str(), "w");
  if (!T) throw std::runtime_error("cannot write a TIFF");
  testsupport::FaxPage Page;
  Page.Coding = Coding;
  Page.MinIsBlack = MinIsBlack;
  testsupport::WriteFaxPage(T, Width, Height, Page);
  TIFFClose(T);
  FaxSample Out;
  T = TIFFOpen(Path.c_str(), "r");
  if (!T) throw std::runtime_error("cannot read the TIFF back");
  const tmsize_t Size = TIFFRawStripSize(T, 0);
  Out.Strip.resize(static_cast<size_t>(Size));
  TIFFReadRawStrip(T, 0, Out.Strip.data(), Size);
  TIFFClose(T);
  Out.TIFF = testsupport::TakeTemporaryFile(Path);
  return Out;
}

}  // namespace image_fixtures

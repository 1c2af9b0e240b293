#include "image_fixtures.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>
#include <unistd.h>

namespace image_fixtures {

std::string FlatCMYKJPEG(int32_t Width, int32_t Height, const uint8_t (&CMYK)[4]) {
  jpeg_compress_struct Info{};
  jpeg_error_mgr Err{};
  Info.err = jpeg_std_error(&Err);
  jpeg_create_compress(&Info);
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  jpeg_mem_dest(&Info, &Buffer, &Size);
  Info.image_width = static_cast<JDIMENSION>(Width);
  Info.image_height = static_cast<JDIMENSION>(Height);
  Info.input_components = 4;
  Info.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&Info);
  jpeg_set_colorspace(&Info, JCS_CMYK);
  jpeg_set_quality(&Info, 100, TRUE);
  jpeg_start_compress(&Info, TRUE);
  std::vector<JSAMPLE> Row(static_cast<size_t>(Width) * 4);
  for (size_t I = 0; I < Row.size(); ++I) Row[I] = CMYK[I % 4];
  while (Info.next_scanline < Info.image_height) {
    JSAMPROW Rows[1] = {Row.data()};
    jpeg_write_scanlines(&Info, Rows, 1);
  }
  jpeg_finish_compress(&Info);
  jpeg_destroy_compress(&Info);
  std::string Out(reinterpret_cast<const char*>(Buffer), Size);
  free(Buffer);
  return Out;
}

platform::Bitmap FlatBitmap(int32_t Width, int32_t Height, platform::TColor Color) {
  platform::Bitmap B;
  std::string Error;
  if (!B.SetSize(Width, Height, platform::TPixelFormat::pf24bit, Error)) throw std::runtime_error(Error);
  for (int32_t Y = 0; Y < Height; ++Y)
    for (int32_t X = 0; X < Width; ++X) B.SetPixel(X, Y, Color);
  return B;
}

bool FaxBlack(int32_t X, int32_t Y) { return (X / 3 + Y / 2) % 3 == 0 || X == Y; }

namespace {

std::string ReadFile(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Bytes;
  Bytes << In.rdbuf();
  return Bytes.str();
}

void WriteFax(TIFF* T, int32_t Width, int32_t Height, FaxCoding Coding, bool MinIsBlack) {
  TIFFSetField(T, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(Width));
  TIFFSetField(T, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(Height));
  TIFFSetField(T, TIFFTAG_BITSPERSAMPLE, uint16_t{1});
  TIFFSetField(T, TIFFTAG_SAMPLESPERPIXEL, uint16_t{1});
  TIFFSetField(T, TIFFTAG_COMPRESSION, Coding == FaxCoding::G4 ? COMPRESSION_CCITTFAX4 : COMPRESSION_CCITTFAX3);
  if (Coding == FaxCoding::G3TwoD) TIFFSetField(T, TIFFTAG_GROUP3OPTIONS, uint32_t{GROUP3OPT_2DENCODING});
  if (Coding == FaxCoding::G3OneDFillBits) TIFFSetField(T, TIFFTAG_GROUP3OPTIONS, uint32_t{GROUP3OPT_FILLBITS});
  TIFFSetField(T, TIFFTAG_PHOTOMETRIC, MinIsBlack ? uint16_t{PHOTOMETRIC_MINISBLACK} : uint16_t{PHOTOMETRIC_MINISWHITE});
  TIFFSetField(T, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(Height));
  std::vector<uint8_t> Row(static_cast<size_t>((Width + 7) / 8));
  for (int32_t Y = 0; Y < Height; ++Y) {
    std::fill(Row.begin(), Row.end(), 0);
    // Set bits are the coded black runs whatever the photometric says.
    for (int32_t X = 0; X < Width; ++X)
      if (FaxBlack(X, Y)) Row[static_cast<size_t>(X / 8)] |= static_cast<uint8_t>(0x80 >> (X % 8));
    TIFFWriteScanline(T, Row.data(), static_cast<uint32_t>(Y), 0);
  }
}

}  // namespace

FaxSample MakeFax(int32_t Width, int32_t Height, FaxCoding Coding, bool MinIsBlack) {
  const auto Path = std::filesystem::temp_directory_path() / ("docovia_wrapfax_" + std::to_string(getpid()) + ".tif");
  TIFF* T = TIFFOpen(Path.c_str(), "w");
  if (!T) throw std::runtime_error("cannot write a TIFF");
  WriteFax(T, Width, Height, Coding, MinIsBlack);
  TIFFClose(T);
  FaxSample Out;
  Out.TIFF = ReadFile(Path);
  T = TIFFOpen(Path.c_str(), "r");
  if (!T) throw std::runtime_error("cannot read the TIFF back");
  const tmsize_t Size = TIFFRawStripSize(T, 0);
  Out.Strip.resize(static_cast<size_t>(Size));
  TIFFReadRawStrip(T, 0, Out.Strip.data(), Size);
  TIFFClose(T);
  std::filesystem::remove(Path);
  return Out;
}

}  // namespace image_fixtures
